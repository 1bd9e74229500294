#pragma once

// Bytes the program's allocator holds in use right now: the address sanitizer's count in the sanitized
// test tree (it replaces malloc), malloc's own count otherwise. For tests that repeat a step many times
// and check that it leaves nothing behind.

#include <QtGlobal>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own interface; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace test {

inline qint64 heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
#endif
}

}  // namespace test
