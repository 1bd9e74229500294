#pragma once

#include <QtGlobal>

#include <ctime>

namespace test {

// The CPU time the calling thread has used, in milliseconds: the work of the UI thread itself, not the
// time it spent waiting on the service or on other programs sharing the machine.
inline qint64 threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace test
