#include "helpers/utils/platform_file_bytes_io.h"

#include <QFile>

std::optional<QByteArray> readFilePathBytes(const std::optional<QString>& path) {
  if (!path || path->isEmpty()) return std::nullopt;
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}
