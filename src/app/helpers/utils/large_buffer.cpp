/*
 * Computes the 2 MiB blocks that lie wholly inside a buffer and passes them to madvise on Linux.
 */
#include "helpers/utils/large_buffer.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseLargeBuffer(void* data, qint64 size) {
#ifdef __linux__
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  if (!data || size < qint64(4 * kHugePage)) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // The start is rounded up and the end down: a buffer from 1 to 11 MiB is advised from 2 to 10
  // MiB.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + std::uintptr_t(size)) & ~(kHugePage - 1);
  // The result is ignored because this is only a hint; if it fails, the buffer keeps its ordinary
  // pages.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}
