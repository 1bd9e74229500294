#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/single_flight.h"

// Where AvatarCache keeps images between runs. Ids reaching a store are content ids (64 lower-case
// hex characters); a store refuses anything else.
class AvatarDiskStore {
 public:
  virtual ~AvatarDiskStore() = default;
  // The stored bytes, or none.
  virtual std::optional<QByteArray> read(const QString& id) = 0;
  // Stores the bytes; failures are not reported.
  virtual void write(const QString& id, const QByteArray& bytes) = 0;
};

// One file per id, named by the id, in "avatar_cache" under the application support directory. The
// directory is resolved and created on first use; when that fails the store stays empty for the
// rest of the process. The pictures are colleagues' faces: the folder is the owner's alone (0700), as
// are its files (0600). All of them together hold at most maxBytes: past it the oldest written go
// first, down to three quarters of it, so that a trim is one pass over the folder now and then and not
// one at every write. The files found at first use count by their times, oldest first.
class FileAvatarDiskStore : public AvatarDiskStore {
 public:
  static inline const QString directoryName = QStringLiteral("avatar_cache");
  // An avatar goes up as a JPEG of at most 1024 pixels a side, 50 to 250 KB for a photo: the members of
  // the workspaces one works in and the pages of users an administrator goes through, some hundreds of
  // pictures, take a few tens of megabytes. 64 MiB keep them all, twice what memory keeps, and four of
  // the largest pictures an answer may bring (16 MiB).
  static constexpr qint64 defaultMaxBytes = 64 * 1024 * 1024;

  explicit FileAvatarDiskStore(qint64 maxBytes = defaultMaxBytes);

  std::optional<QByteArray> read(const QString& id) override;
  void write(const QString& id, const QByteArray& bytes) override;

 private:
  struct Kept {
    QString id;
    qint64 bytes = 0;
  };
  // The file of a valid id in a usable directory, else empty.
  QString filePath(const QString& id);
  // The files there at first use, oldest first, closed to others as they are counted.
  void countKept();
  void keepWithinBound();

  qint64 _maxBytes;
  bool _resolved = false;
  QString _directory;      // empty when unusable
  std::deque<Kept> _kept;  // oldest first
  qint64 _keptBytes = 0;
};

std::shared_ptr<AvatarDiskStore> createAvatarDiskStore();

// User avatars by content id (the SHA-256 of the image bytes, 64 lower-case hex characters), in
// memory and on disk, so that each image is downloaded at most once while it is kept. Downloads of one
// id are merged. Process-wide; the disk keeps the newest within its bound. Memory holds at most
// kMaxMemoryBytes of images, the least recently used going first (they stay on disk); an image larger than
// that is kept on disk only.
class AvatarCache {
 public:
  using Fetch = std::function<QCoro::Task<QByteArray>()>;
  static constexpr qsizetype kMaxMemoryBytes = 32 * 1024 * 1024;

  // Without a store the platform's file store is used.
  explicit AvatarCache(std::shared_ptr<AvatarDiskStore> disk = nullptr);

  // SHA-256 of the bytes as 64 lower-case hex characters.
  static QString contentId(const QByteArray& bytes);
  // Trimmed and lower-cased.
  static QString normalizeId(const QString& id);
  // Whether a normalised id is a content id.
  static bool isValidId(const QString& normalizedId);

  // The image in memory for the id; never touches the disk.
  std::optional<QByteArray> peek(const QString& id) const;
  // The image from memory or disk; none for an id that is not a content id.
  QCoro::Task<std::optional<QByteArray>> get(QString id);
  // Stores non-empty bytes under the id, or under their content id when the id is not one.
  QCoro::Task<> put(QString id, QByteArray bytes);
  // The cached image, else the bytes of one run of `fetch` (stored when non-empty). Callers of the
  // same id while a fetch runs share it, its failure included; calls without an id share one.
  QCoro::Task<QByteArray> getOrFetch(QString id, Fetch fetch);

 private:
  struct State {
    std::shared_ptr<AvatarDiskStore> disk;
    QCache<QString, QByteArray> memory{kMaxMemoryBytes};  // cost: the bytes

    void remember(const QString& normalizedId, const QByteArray& bytes);

    std::optional<QByteArray> get(const QString& normalizedId);
    void put(const QString& id, const QByteArray& bytes);
  };
  static QCoro::Task<QByteArray> fetchOnce(std::shared_ptr<State> state, QString normalizedId, Fetch fetch);

  // Shared with running fetches, which may end after the cache is gone.
  std::shared_ptr<State> _state;
  KeyedSingleFlight<QString, QByteArray> _fetches;
};
