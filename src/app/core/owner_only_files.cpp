/*
 * Strips group and other permissions from existing paths and creates missing folders already
 * closed.
 */
#include "core/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;

}  // namespace

void closeToOthers(const QString& path) {
  const QFileDevice::Permissions permissions = QFile::permissions(path);
  // 0755 becomes 0700 and 0644 becomes 0600; a path already closed is not written to.
  if (permissions & kGroupOrOthers) QFile::setPermissions(path, permissions & ~kGroupOrOthers);
}

bool ensureOwnerOnlyFolder(const QString& path) {
  if (QFileInfo(path).isDir()) {
    closeToOthers(path);
    return true;
  }
  const QString parent = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(parent)) return false;
  // The mode goes in with the creation, so the folder is not open to others in between.
  return QDir().mkdir(path, kOwnerOnlyFolder);
}
