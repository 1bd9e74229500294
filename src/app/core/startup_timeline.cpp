/*
 * Collects start-up spans in one fixed array under a mutex, so keeping a span allocates nothing.
 */
#include "core/startup_timeline.h"

#include <array>
#include <ctime>
#include <mutex>

namespace startup_timeline {

namespace {
struct Kept {
  std::mutex mutex;
  std::array<Span, kCapacity> spans;
  int count = 0;
};

Kept& kept() {
  // Built on the first call, whichever thread makes it.
  static Kept instance;
  return instance;
}
}  // namespace

qint64 nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void record(const char* stage, qint64 beginNs, qint64 endNs) {
  Kept& k = kept();
  const std::lock_guard lock(k.mutex);
  if (k.count >= kCapacity) return;
  k.spans[size_t(k.count++)] = {stage, beginNs, endNs};
}

std::vector<Span> spans() {
  Kept& k = kept();
  const std::lock_guard lock(k.mutex);
  // A copy made under the lock: the caller can read it while other threads go on recording.
  return {k.spans.begin(), k.spans.begin() + k.count};
}

}  // namespace startup_timeline
