// SPDX-License-Identifier: Apache-2.0
// A library with 32 bytes of thread-local data, loaded at run time as the
// driver manager loads a driver. glibc takes each thread's block of it from
// malloc on the first access.
extern "C" __attribute__((visibility("default"))) char* sorvane_test_thread_data() {
  thread_local char data[32];
  return data;
}
