#pragma once

// The most the heap held over a stretch of a test, above what it held when the stretch began: read by a
// thread of its own every millisecond, so that a peak held for an instant while an answer is decoded
// counts too. The heap is the process's: the in-process fake service's copies of what it sends count
// with the program's.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "heap_in_use.h"

namespace test {

class HeapPeakWatch {
 public:
  HeapPeakWatch() : _start(heapInUse()), _peak(_start), _thread([this] { watch(); }) {}
  ~HeapPeakWatch() { stop(); }
  HeapPeakWatch(const HeapPeakWatch&) = delete;
  HeapPeakWatch& operator=(const HeapPeakWatch&) = delete;

  // The peak above the start, in bytes, once the watch has stopped.
  qint64 stop() {
    if (_thread.joinable()) {
      _done = true;
      _thread.join();
    }
    return std::max<qint64>(0, _peak - _start);
  }

 private:
  void watch() {
    while (!_done) {
      _peak = std::max(_peak, heapInUse());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  const qint64 _start;
  qint64 _peak;
  std::atomic<bool> _done{false};
  std::thread _thread;
};

}  // namespace test
