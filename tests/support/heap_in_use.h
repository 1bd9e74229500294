#pragma once

// Bytes the program's allocator holds in use right now: the address sanitizer's count in the sanitized
// test tree (it replaces malloc), malloc's own count otherwise. For tests that repeat a step many times
// and check that it leaves nothing behind: through heapLeftByABatch, never over one moment.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <limits>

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

// What a step repeated many times leaves behind, apart from what the rest of the process allocates
// meanwhile (the in-process fake service, Qt's other threads): the heap in use over a moment holds both.
// The step runs once in `rounds` to settle, then in `batches` batches of `rounds`, and the heap is read
// after each batch. What the step leaves grows the heap by the same amount in every batch; the others'
// blocks come and go, or come once. The answer is the least growth of one batch over the one before:
// a step that leaves nothing answers about zero however many batches run, and one that leaves L bytes
// a round answers at least `rounds` × L.
template <typename Step>
qint64 heapLeftByABatch(int batches, int rounds, Step step) {
  for (int i = 0; i < rounds; ++i) step();
  qint64 previous = heapInUse();
  qint64 least = std::numeric_limits<qint64>::max();
  for (int batch = 0; batch < batches; ++batch) {
    for (int i = 0; i < rounds; ++i) step();
    const qint64 now = heapInUse();
    least = std::min(least, now - previous);
    previous = now;
  }
  return least;
}

}  // namespace test
