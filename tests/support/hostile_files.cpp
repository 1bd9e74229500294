/*
 * Each function joins the name to the directory, makes the file and returns its full path, or
 * throws std::runtime_error when a system call fails.
 */
#include "hostile_files.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/types.h>

#include <stdexcept>

namespace test {

QString makeFifo(const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  // Fails when the name is already taken.
  if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return path;
}

QString makeLinkToDevZero(const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  if (!QFile::link(QStringLiteral("/dev/zero"), path)) throw std::runtime_error("link failed");
  return path;
}

QString makeSparseFile(const QString& dir, const QString& name, qint64 size) {
  const QString path = QDir(dir).filePath(name);
  QFile file(path);
  // WriteOnly empties an existing file, so resize extends it from zero bytes.
  if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) throw std::runtime_error("truncate failed");
  return path;
}

}  // namespace test
