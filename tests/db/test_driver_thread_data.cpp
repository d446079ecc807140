// SPDX-License-Identifier: Apache-2.0
// Libraries loaded at run time, as the ODBC drivers are, keep thread-local
// data in blocks that glibc takes from malloc. Wherever such a block lands,
// the leak check that ends every program of the sanitizer build must run
// through: it died ("Tracer caught signal 11") when a block began 16 bytes
// into a page. What fails here is the program's exit, after the test passed.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::size_t kBlockSize = 32;  // the library's thread-local data
// From one such block to the next: 32 bytes and the allocator's chunk header.
constexpr std::uintptr_t kChunkStep = 48;

std::uintptr_t PageOffset(const void* Address) {
  return reinterpret_cast<std::uintptr_t>(Address) % kPage;
}

using Chunk = std::unique_ptr<void, decltype(&std::free)>;

// Takes blocks of the library's size until the next one the allocator hands
// out, which glibc takes for the library's data, begins 16 bytes into a page.
void PlaceNextBlockAtPageOffset16(std::vector<Chunk>& Taken) {
  while (Taken.size() < Taken.capacity()) {
    Taken.emplace_back(std::malloc(kBlockSize), &std::free);
    if (PageOffset(Taken.back().get()) == (16 + kPage - kChunkStep) % kPage) return;
  }
}

TEST(DriverThreadData, ABlockThatBeginsSixteenBytesIntoAPageLeavesTheLeakCheckWhole) {
  test_support::TempFolder folder;
  std::vector<Chunk> taken;
  taken.reserve(4096);  // no allocation of the vector's own between the blocks
  bool placed = false;
  // Each copy of the library is a module of its own with a block of its own in
  // this thread, so a placement the allocator foils can be tried again.
  for (int copy = 0; copy < 8 && !placed; ++copy) {
    const std::string path = folder / ("thread_data_" + std::to_string(copy) + ".so");
    std::filesystem::copy_file(THREAD_DATA_LIBRARY, path);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // stays loaded up to the exit
    ASSERT_NE(library, nullptr) << dlerror();
    auto* data = reinterpret_cast<char* (*)()>(dlsym(library, "sorvane_test_thread_data"));
    ASSERT_NE(data, nullptr) << dlerror();
    PlaceNextBlockAtPageOffset16(taken);
    char* block = data();
    block[0] = 'x';
    EXPECT_EQ(data()[0], 'x');
    placed = PageOffset(block) == 16;
  }
#ifdef __SANITIZE_ADDRESS__
  // Otherwise the allocator has changed how it lays out chunks and the test
  // no longer puts a block where the leak check once failed.
  EXPECT_TRUE(placed);
#endif
}

}  // namespace
