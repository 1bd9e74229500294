#pragma once

// Files a user may pick or drop that no reader should take whole: a FIFO nobody writes to, a link to an
// endless device, a sparse file far larger than the disk space it takes. Made in a directory the test
// owns.

#include <QString>

#include <sys/resource.h>

namespace test {

// A FIFO without a writer: opening it for reading in the usual way waits for good.
QString makeFifo(const QString& dir, const QString& name);

// A symbolic link to /dev/zero, which reads as zeros without end.
QString makeLinkToDevZero(const QString& dir, const QString& name);

// A file of `size` bytes made with truncate: instant, and it takes no disk space.
QString makeSparseFile(const QString& dir, const QString& name, qint64 size);

// The process's peak resident memory so far, in KiB.
inline long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace test
