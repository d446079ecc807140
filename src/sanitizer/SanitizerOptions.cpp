// SPDX-License-Identifier: Apache-2.0
// Run-time options that every program of the sanitizer build starts with.
// ASAN_OPTIONS and LSAN_OPTIONS from the environment still add to them.
//
// intercept_tls_get_addr=0: the runtime's __tls_get_addr hook takes a block of
// thread-local data that malloc placed 16 bytes into a page for the layout of
// glibc 2.19 to 2.24 and reads the allocator's chunk header in front of it as
// the block's bounds. The leak check at exit then scans that made-up range and
// dies ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal
// error"). Where the block lands depends on the heap, so it struck at random,
// e.g. with the thread-local data of the MDBTools driver. Without the hook the
// leak check does not look into the thread-local data of libraries loaded at
// run time: what only they hold would be reported as a leak, never hidden.
#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_options() {
  return "intercept_tls_get_addr=0";
}
