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

// The bound of a hostile input's work: it catches work that grows without limit, not a constant
// factor, and the sanitizers' own checks make everything several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kHostileBoundMs = 15000;
#else
inline constexpr qint64 kHostileBoundMs = 5000;
#endif

}  // namespace test
