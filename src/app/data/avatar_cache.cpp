#include "data/avatar_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "core/owner_only_files.h"

namespace {

bool isLowerHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

}  // namespace

// --- FileAvatarDiskStore ---

FileAvatarDiskStore::FileAvatarDiskStore(qint64 maxBytes) : _maxBytes(maxBytes) {}

QString FileAvatarDiskStore::filePath(const QString& id) {
  // Only a content id may name a file, so no id can reach outside the cache directory.
  if (!AvatarCache::isValidId(id)) return {};
  if (!_resolved) {
    _resolved = true;
    const QString support = AppPaths::supportDirectory();
    if (!support.isEmpty()) {
      const QString dir = QDir(support).filePath(directoryName);
      if (ensureOwnerOnlyFolder(dir)) {
        _directory = QDir(dir).absolutePath();
        countKept();
      } else {
        qCWarning(lcData) << "Avatar cache directory unavailable; avatars are kept in memory only";
      }
    }
  }
  if (_directory.isEmpty()) return {};
  return _directory + u'/' + id;
}

void FileAvatarDiskStore::countKept() {
  // Oldest first by the time each was written; the name orders those of one moment.
  QFileInfoList files = QDir(_directory).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime aTime = a.lastModified();
    const QDateTime bTime = b.lastModified();
    return aTime != bTime ? aTime < bTime : a.fileName() < b.fileName();
  });
  for (const QFileInfo& info : files) {
    if (!AvatarCache::isValidId(info.fileName())) continue;  // not the store's (a write left aside)
    closeToOthers(info.filePath());
    _kept.push_back({info.fileName(), info.size()});
    _keptBytes += info.size();
  }
  keepWithinBound();
}

void FileAvatarDiskStore::keepWithinBound() {
  if (_keptBytes <= _maxBytes) return;
  const qint64 target = _maxBytes / 4 * 3;
  while (_keptBytes > target && !_kept.empty()) {
    const Kept oldest = _kept.front();
    // A file that will not go stays counted, and the next oldest goes in its place.
    if (!QFile::remove(_directory + u'/' + oldest.id) && QFile::exists(_directory + u'/' + oldest.id)) {
      qCWarning(lcData) << "Avatar cache: an old picture could not be removed";
      return;
    }
    _kept.pop_front();
    _keptBytes -= oldest.bytes;
  }
}

std::optional<QByteArray> FileAvatarDiskStore::read(const QString& id) {
  const QString path = filePath(id);
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

void FileAvatarDiskStore::write(const QString& id, const QByteArray& bytes) {
  const QString path = filePath(id);
  if (path.isEmpty()) return;
  // Written aside and renamed into place: an interrupted write never leaves a truncated image that
  // later runs would take for the avatar. The file is the owner's alone before a byte is in it.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.setPermissions(kOwnerOnlyFile);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return;
  }
  if (!file.commit()) return;
  closeToOthers(path);
  // The newest now, whether it replaced a picture of its id or not.
  const auto same =
      std::find_if(_kept.begin(), _kept.end(), [&id](const Kept& kept) { return kept.id == id; });
  if (same != _kept.end()) {
    _keptBytes -= same->bytes;
    _kept.erase(same);
  }
  _kept.push_back({id, bytes.size()});
  _keptBytes += bytes.size();
  keepWithinBound();
}

std::shared_ptr<AvatarDiskStore> createAvatarDiskStore() {
  return std::make_shared<FileAvatarDiskStore>();
}

// --- AvatarCache ---

AvatarCache::AvatarCache(std::shared_ptr<AvatarDiskStore> disk) : _state(std::make_shared<State>()) {
  _state->disk = disk ? std::move(disk) : createAvatarDiskStore();
}

QString AvatarCache::contentId(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString AvatarCache::normalizeId(const QString& id) {
  return id.trimmed().toLower();
}

bool AvatarCache::isValidId(const QString& normalizedId) {
  return normalizedId.size() == 64 && std::all_of(normalizedId.begin(), normalizedId.end(), isLowerHex);
}

std::optional<QByteArray> AvatarCache::peek(const QString& id) const {
  const QByteArray* held = _state->memory.object(normalizeId(id));
  if (!held) return std::nullopt;
  return *held;
}

void AvatarCache::State::remember(const QString& normalizedId, const QByteArray& bytes) {
  // Over the bound on its own: not kept (QCache drops it).
  memory.insert(normalizedId, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size()));
}

std::optional<QByteArray> AvatarCache::State::get(const QString& normalizedId) {
  if (!isValidId(normalizedId)) return std::nullopt;
  if (const QByteArray* held = memory.object(normalizedId)) return *held;
  std::optional<QByteArray> stored = disk->read(normalizedId);
  if (!stored || stored->isEmpty()) return std::nullopt;
  remember(normalizedId, *stored);
  return stored;
}

void AvatarCache::State::put(const QString& id, const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  const QString normalized = normalizeId(id);
  const QString key = isValidId(normalized) ? normalized : contentId(bytes);
  remember(key, bytes);
  disk->write(key, bytes);
}

QCoro::Task<std::optional<QByteArray>> AvatarCache::get(QString id) {
  co_return _state->get(normalizeId(id));
}

QCoro::Task<> AvatarCache::put(QString id, QByteArray bytes) {
  _state->put(id, bytes);
  co_return;
}

QCoro::Task<QByteArray> AvatarCache::getOrFetch(QString id, Fetch fetch) {
  const QString normalized = normalizeId(id);
  // Calls without an id share the empty key, which no id can normalise to.
  return _fetches.run(normalized, [state = _state, normalized, fetch = std::move(fetch)] {
    return fetchOnce(state, normalized, fetch);
  });
}

QCoro::Task<QByteArray> AvatarCache::fetchOnce(std::shared_ptr<State> state, QString normalizedId,
                                               Fetch fetch) {
  if (!normalizedId.isEmpty()) {
    if (std::optional<QByteArray> cached = state->get(normalizedId)) co_return *cached;
  }
  QByteArray bytes = co_await fetch();
  state->put(normalizedId, bytes);
  co_return bytes;
}
