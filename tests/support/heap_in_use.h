#pragma once

// Bytes the program's allocator holds in use right now: the address sanitizer's count in the sanitized
// test tree (it replaces malloc), malloc's own count otherwise. For tests that repeat a step many times
// and check that it leaves nothing behind.

#include <QtGlobal>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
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
