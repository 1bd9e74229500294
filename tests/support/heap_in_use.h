#pragma once

// Bytes the program's allocator holds in use right now: the address sanitizer's count in the sanitized
// test tree (it replaces malloc), malloc's own count otherwise. For tests that repeat a step many times
// and check that it leaves nothing behind: through heapLeftByABatch, never over one moment.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own interface; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>

#include <cstdlib>
#endif

namespace test {

#if !defined(__SANITIZE_ADDRESS__)
// glibc keeps a few freed blocks of each small size (to 1032 bytes, 7 of each unless tuned) in a cache
// of the thread that freed them, for its next allocation, and mallinfo2 counts those blocks as in use.
// The cache fills as a program first frees blocks of each size: over the first hundred rounds of a step
// its filling grew the count by up to 17 KB a batch of rounds that left nothing. The reading thread's
// cache (the interface thread's, where the steps run) filled to the brim before each reading holds the
// same blocks at every reading and adds nothing to a difference.
inline void fillThreadCache() {
  constexpr int kSizes = 64;    // 24, 40, ... 1032 bytes: one block size of the cache each
  constexpr int kPerSize = 16;  // more than the cache keeps of one size
  void* blocks[kPerSize];
  for (int i = 0; i < kSizes; ++i) {
    for (void*& block : blocks) {
      block = std::malloc(std::size_t(24 + 16 * i));
      // Kept from the optimiser, which drops a block allocated and freed unused.
      asm volatile("" : : "r"(block) : "memory");
    }
    for (void* block : blocks) std::free(block);
  }
}
#endif

inline qint64 heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  fillThreadCache();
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

// The most a reading (of the heap in use, of the resident memory) gives over a span, read by a thread of
// its own every `every` from its start to stop(): a probe on the interface thread would be part of what a
// test measures of that thread (a reading every 10 ms cost it up to half a second in ten seconds of the
// optimised build).
class PeakSampler {
 public:
  explicit PeakSampler(qint64 (*read)(), std::chrono::milliseconds every = std::chrono::milliseconds(10))
      : _read(read), _before(read()), _peak(_before), _thread([this, every] {
          std::unique_lock lock(_mutex);
          while (!_stopping) {
            lock.unlock();
            const qint64 now = _read();
            if (now > _peak) _peak = now;
            lock.lock();
            _wake.wait_for(lock, every, [this] { return _stopping; });
          }
        }) {}
  ~PeakSampler() { stop(); }
  PeakSampler(const PeakSampler&) = delete;
  PeakSampler& operator=(const PeakSampler&) = delete;

  // Ends the readings; the peak stays as it was then.
  void stop() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
  }
  // The reading at the start, and the most it gave since.
  qint64 before() const { return _before; }
  qint64 growth() const { return _peak - _before; }

 private:
  qint64 (*const _read)();
  const qint64 _before;
  std::atomic<qint64> _peak;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _stopping = false;
  std::thread _thread;  // last: it starts once everything it reads is there
};

// The most the heap holds over a span.
class HeapPeakSampler : public PeakSampler {
 public:
  explicit HeapPeakSampler(std::chrono::milliseconds every = std::chrono::milliseconds(10))
      : PeakSampler(heapInUse, every) {}
};

}  // namespace test
