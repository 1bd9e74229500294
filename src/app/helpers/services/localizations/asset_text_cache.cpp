#include "helpers/services/localizations/asset_text_cache.h"

#include <QFile>
#include <QHash>

#include "core/app_paths.h"

namespace {
struct Cache {
  QHash<QString, QString> texts;  // by absolute path, so that a changed asset base never reads stale text
  AssetTextCache::Reader reader;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::optional<QByteArray> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}
}  // namespace

QCoro::Task<std::optional<QString>> AssetTextCache::loadString(QString assetRelativePath) {
  const QString path = AppPaths::assetPath(assetRelativePath);
  if (const auto it = cache().texts.constFind(path); it != cache().texts.constEnd()) co_return *it;
  std::optional<QByteArray> bytes;
  if (cache().reader) {
    const Reader reader = cache().reader;  // a copy: the seam may be replaced while we wait
    bytes = co_await reader(path);
  } else {
    bytes = readFile(path);
  }
  if (!bytes) co_return std::nullopt;
  QString text = QString::fromUtf8(*bytes);
  cache().texts.insert(path, text);
  co_return text;
}

void AssetTextCache::setReaderForTesting(Reader reader) {
  cache().reader = std::move(reader);
}

void AssetTextCache::clearForTesting() {
  cache().texts.clear();
}
