/*
 * Checks the avatar cache through its memory, disk and download paths against real files in a
 * temporary directory. The fixture points the application's support directory there before each
 * test, so caches and stores built in a test body write where allFiles() can list them. A second
 * AvatarCache over the same directory plays a later run: its memory starts empty, so what it
 * returns comes from disk or from the fetch function, and Fetcher's call count tells those two
 * apart. A shared gate keeps a fetch unfinished long enough for a second request to meet it.
 */
#include "data/avatar_cache.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <stdexcept>

#include "core/app_paths.h"
#include "support/run_task.h"
#include "support/task_gate.h"

namespace {

const QByteArray image = QByteArrayLiteral("\x89PNG\r\n\x1a\n avatar");
// Built from image, so it must stay below it: objects at namespace scope are initialised in the
// order they are defined in a file.
const QString imageId = AvatarCache::contentId(image);

// A fetch function that counts its runs and can be held at a gate.
struct Fetcher {
  // Raised before the gate and before any failure, so held and failed fetches count too.
  int calls = 0;
  QByteArray bytes = image;
  // Not owned; the gate must outlive the fetches waiting at it. Null means no waiting.
  test::TaskGate* gate = nullptr;
  bool fail = false;

  // The function holds a pointer to this Fetcher, which must stay in place until its fetches end.
  // bytes and fail are read after the gate, so a test can change them between calls. The lambda is
  // itself the coroutine, so its closure must also live until the task ends.
  AvatarCache::Fetch fn() {
    return [this]() -> QCoro::Task<QByteArray> {
      ++calls;
      if (gate) co_await gate->wait();
      if (fail) throw std::runtime_error("download failed");
      co_return QByteArray(bytes);  // a copy: QCoro moves from an lvalue given to co_return
    };
  }
};

class AvatarCacheTest : public ::testing::Test {
 protected:
  // The support directory is named but not created, so a test can begin with nothing there or put
  // a plain file in its place.
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    support = root.filePath(QStringLiteral("support"));
    AppPaths::setSupportDirectoryForTesting(support);
  }
  // The override does not belong to the fixture object, so it is undone here, before root deletes
  // the directory it points to.
  void TearDown() override { AppPaths::resetForTesting(); }

  QString cacheDir() const { return support + QStringLiteral("/avatar_cache"); }
  // Every file below the temporary root, relative to it.
  QStringList allFiles() const {
    QStringList files;
    // Hidden files are listed too, so a leftover dot file would break the exact comparisons.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root.path()).relativeFilePath(it.next());
    // QDirIterator promises no order.
    files.sort();
    return files;
  }

  QTemporaryDir root;
  QString support;
};

TEST_F(AvatarCacheTest, ContentIdsAndNormalisation) {
  EXPECT_EQ(AvatarCache::contentId(QByteArray()),
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  EXPECT_EQ(AvatarCache::normalizeId(QStringLiteral("  AbC \n")), QStringLiteral("abc"));
  EXPECT_EQ(AvatarCache::normalizeId(QString()), QString());
  EXPECT_TRUE(AvatarCache::isValidId(imageId));
  // A valid id is 64 lower-case hexadecimal digits: 63 or 65 characters, capitals and a g are
  // refused. isValidId does not normalise first, so capitals fail here although put and peek
  // accept them.
  EXPECT_FALSE(AvatarCache::isValidId(imageId.left(63)));
  EXPECT_FALSE(AvatarCache::isValidId(imageId + u'0'));
  EXPECT_FALSE(AvatarCache::isValidId(imageId.toUpper()));
  EXPECT_FALSE(AvatarCache::isValidId(imageId.left(63) + u'g'));
}

TEST_F(AvatarCacheTest, PutKeepsTheImageInMemoryAndOnDisk) {
  AvatarCache cache;
  // put normalises the id before using it, so padding and capitals lead to the one file named by
  // the plain digest.
  test::runTask(cache.put(QStringLiteral("  ") + imageId.toUpper() + QStringLiteral(" "), image));
  EXPECT_EQ(cache.peek(QStringLiteral(" ") + imageId.toUpper()), image);
  EXPECT_EQ(allFiles(), QStringList{QStringLiteral("support/avatar_cache/") + imageId});

  // A later run finds it on disk and copies it into memory.
  AvatarCache later;
  // peek looks in memory only: the file already exists, yet nothing is found until get has loaded
  // it.
  EXPECT_EQ(later.peek(imageId), std::nullopt);
  EXPECT_EQ(test::runTask(later.get(imageId)), image);
  EXPECT_EQ(later.peek(imageId), image);
}

TEST_F(AvatarCacheTest, PutUnderAnIdThatIsNoContentIdStoresUnderTheDigest) {
  AvatarCache cache;
  test::runTask(cache.put(QStringLiteral("not-a-digest"), image));
  EXPECT_EQ(cache.peek(QStringLiteral("not-a-digest")), std::nullopt);
  EXPECT_EQ(cache.peek(imageId), image);
  test::runTask(cache.put(imageId, QByteArray()));  // empty bytes are ignored
  EXPECT_EQ(cache.peek(imageId), image);
  EXPECT_EQ(allFiles(), QStringList{QStringLiteral("support/avatar_cache/") + imageId});
}

TEST_F(AvatarCacheTest, ConcurrentFetchesOfOneIdMakeOneCall) {
  AvatarCache cache;
  test::TaskGate gate;
  Fetcher fetcher{.gate = &gate};
  // A QCoro task starts running when it is called, not when it is awaited, so the first fetch is
  // already under way when the second request arrives with another spelling of the same id.
  auto first = cache.getOrFetch(imageId, fetcher.fn());
  auto second = cache.getOrFetch(QStringLiteral(" ") + imageId.toUpper(), fetcher.fn());
  // Must come before runTask, which would otherwise wait for a fetch that nothing lets through.
  gate.open();
  EXPECT_EQ(test::runTask(std::move(first)), image);
  EXPECT_EQ(test::runTask(std::move(second)), image);
  EXPECT_EQ(fetcher.calls, 1);

  // Known now: no further call.
  EXPECT_EQ(test::runTask(cache.getOrFetch(imageId, fetcher.fn())), image);
  EXPECT_EQ(fetcher.calls, 1);
}

TEST_F(AvatarCacheTest, AnImageOnDiskIsNotFetched) {
  // The temporary cache is gone after this statement, so only its file is left for the next one.
  test::runTask(AvatarCache().put(imageId, image));
  AvatarCache cache;
  Fetcher fetcher;
  EXPECT_EQ(test::runTask(cache.getOrFetch(imageId, fetcher.fn())), image);
  EXPECT_EQ(fetcher.calls, 0);
}

TEST_F(AvatarCacheTest, FetchOutcomesThatLeaveNothingBehind) {
  struct Case {
    const char* name;
    QString id;
    QByteArray bytes;
    bool fail;
  } cases[] = {
      {"empty bytes", imageId, QByteArray(), false},
      {"failed download", imageId, image, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AvatarCache cache;
    test::TaskGate gate;
    Fetcher fetcher{.bytes = c.bytes, .gate = &gate, .fail = c.fail};
    auto first = cache.getOrFetch(c.id, fetcher.fn());
    auto second = cache.getOrFetch(c.id, fetcher.fn());
    gate.open();
    // Both callers share the outcome of the one fetch, an exception included.
    if (c.fail) {
      EXPECT_THROW(test::runTask(std::move(first)), std::runtime_error);
      EXPECT_THROW(test::runTask(std::move(second)), std::runtime_error);
    } else {
      EXPECT_EQ(test::runTask(std::move(first)), QByteArray());
      EXPECT_EQ(test::runTask(std::move(second)), QByteArray());
    }
    EXPECT_EQ(fetcher.calls, 1);
    EXPECT_EQ(cache.peek(c.id), std::nullopt);
    EXPECT_TRUE(allFiles().isEmpty());

    // The next call fetches again.
    fetcher.fail = false;
    fetcher.bytes = image;
    EXPECT_EQ(test::runTask(cache.getOrFetch(c.id, fetcher.fn())), image);
    EXPECT_EQ(fetcher.calls, 2);
    // The repeated fetch stored a file; without this the next case would find the image on disk
    // and not fetch.
    QDir(cacheDir()).removeRecursively();
  }
}

TEST_F(AvatarCacheTest, FetchesWithoutAValidIdAreStoredUnderTheirDigest) {
  AvatarCache cache;
  Fetcher fetcher;
  for (const QString& id : {QString(), QStringLiteral("   "), QStringLiteral("legacy-avatar-name")}) {
    SCOPED_TRACE(id.toStdString());
    const int before = fetcher.calls;
    // None of these ids is a digest, so each result is stored under its own content id, and three
    // equal images end as one file.
    EXPECT_EQ(test::runTask(cache.getOrFetch(id, fetcher.fn())), image);
    EXPECT_EQ(fetcher.calls, before + 1);  // never found by its id, so fetched every time
  }
  EXPECT_EQ(cache.peek(imageId), image);
  EXPECT_EQ(allFiles(), QStringList{QStringLiteral("support/avatar_cache/") + imageId});
}

TEST_F(AvatarCacheTest, FetchesWithoutAnIdShareOneKeyThatNoIdCanTake) {
  AvatarCache cache;
  test::TaskGate gate;
  Fetcher noId{.gate = &gate};
  Fetcher named{.bytes = QByteArrayLiteral("other"), .gate = &gate};
  auto a = cache.getOrFetch(QString(), noId.fn());
  auto b = cache.getOrFetch(QStringLiteral(" "), noId.fn());
  // If an id could spell the key that fetches without an id share, this call would join them and
  // return image instead of its own bytes.
  auto c = cache.getOrFetch(QStringLiteral("__fetch__"), named.fn());
  gate.open();
  EXPECT_EQ(test::runTask(std::move(a)), image);
  EXPECT_EQ(test::runTask(std::move(b)), image);
  EXPECT_EQ(test::runTask(std::move(c)), QByteArrayLiteral("other"));
  EXPECT_EQ(noId.calls, 1);
  EXPECT_EQ(named.calls, 1);
}

// Several of these ids are exactly 64 characters long, such as 60 digits plus a four-character
// path, or 9 + 55 for the percent-encoded one, so a check of the length alone would not stop them.
TEST_F(AvatarCacheTest, AHostileIdNeverNamesAFile) {
  // Ids come from the service and from other users' profiles; none of these may reach the disk.
  const QString hostile[] = {
      QStringLiteral("../../escaped"),
      QStringLiteral("../") + imageId,
      imageId.left(60) + QStringLiteral("/../"),
      QStringLiteral("/tmp/") + imageId,
      root.filePath(QStringLiteral("outside")),
      imageId + QStringLiteral("/x"),
      imageId.left(63) + QStringLiteral("\\"),
      QStringLiteral("..") + QString(62, u'a'),
      QString(64, u'.'),
      QStringLiteral("%2e%2e%2f") + QString(55, u'a'),
      imageId + QChar(u'\0'),
  };
  AvatarCache cache;
  for (const QString& id : hostile) {
    SCOPED_TRACE(id.toStdString());
    // Different bytes for each id give different digests, which the file count at the end relies
    // on.
    Fetcher fetcher{.bytes = QByteArrayLiteral("hostile ") + id.toUtf8()};
    test::runTask(cache.getOrFetch(id, fetcher.fn()));
    EXPECT_EQ(fetcher.calls, 1);
    test::runTask(cache.put(id, fetcher.bytes));
    EXPECT_EQ(test::runTask(cache.get(id)), std::nullopt);
  }

  // Without the cache in front, the store has to refuse such ids by itself.
  FileAvatarDiskStore store;
  for (const QString& id : hostile) {
    SCOPED_TRACE(id.toStdString());
    store.write(id, QByteArrayLiteral("direct"));
    EXPECT_EQ(store.read(id), std::nullopt);
  }

  // Only content-addressed files inside the cache directory exist.
  const QStringList files = allFiles();
  // Eleven ids give eleven files: fetching and putting one id store the same bytes, and the direct
  // writes add none.
  EXPECT_EQ(files.size(), static_cast<qsizetype>(std::size(hostile)));
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(file.startsWith(QStringLiteral("support/avatar_cache/")));
    // Takes everything after the second slash, so a file in a deeper folder would keep a slash in
    // its name and fail.
    EXPECT_TRUE(AvatarCache::isValidId(file.section(u'/', 2)));
  }
}

TEST_F(AvatarCacheTest, WithoutAUsableDirectoryTheCacheWorksFromMemory) {
  // The support directory is a plain file, so the cache directory cannot be created.
  QFile blocker(support);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  AvatarCache cache;
  Fetcher fetcher;
  EXPECT_EQ(test::runTask(cache.getOrFetch(imageId, fetcher.fn())), image);
  EXPECT_EQ(test::runTask(cache.get(imageId)), image);
  EXPECT_EQ(fetcher.calls, 1);
  EXPECT_EQ(allFiles(), QStringList{QStringLiteral("support")});
}

// The pictures kept between runs are colleagues' faces, seen by the thousand over months: they take no
// more than the disk's bound, the oldest going first, and only their owner may read them, as the
// support log. A folder and files an older build made readable to others are closed at first use.
TEST_F(AvatarCacheTest, TheDiskKeepsTheNewestWithinItsBoundReadableByTheOwnerAlone) {
  // Gives -1 when stat fails, which equals no real mode.
  const auto modeOf = [](const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
  };
  // Made as an older build made them.
  ASSERT_TRUE(QDir().mkpath(cacheDir()));
  // Qt keeps one hexadecimal digit each for owner, current user, group and others, so 0x7755
  // becomes 0755 on disk.
  ASSERT_TRUE(QFile::setPermissions(cacheDir(), QFileDevice::Permissions(0x7755)));
  const QByteArray old = QByteArray("an older build's").leftJustified(64 * 1024, '.');
  {
    QFile file(cacheDir() + u'/' + AvatarCache::contentId(old));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  ASSERT_TRUE(QFile::setPermissions(cacheDir() + u'/' + AvatarCache::contentId(old),
                                    QFileDevice::Permissions(0x6644)));
  ASSERT_EQ(modeOf(cacheDir()), 0755);

  AvatarCache cache;
  // 2000 pictures of 64 KiB are 125 MiB; the bound must lie below that for the first picture to be
  // dropped.
  constexpr int kCount = 2000;
  QList<QByteArray> pictures;
  for (int i = 0; i < kCount; ++i) {
    pictures.append(QByteArray::number(i).leftJustified(64 * 1024, '.'));
    test::runTask(cache.put(QString(), pictures.last()));
  }
  qint64 total = 0;
  QStringList kept;
  for (const QFileInfo& info : QDir(cacheDir()).entryInfoList(QDir::Files | QDir::Hidden)) {
    total += info.size();
    kept << info.fileName();
    EXPECT_EQ(modeOf(info.filePath()), 0600) << info.fileName().toStdString();
  }
  std::cout << "  " << kCount << " avatars of 64 KB: " << total / 1024 / 1024 << " MiB in " << kept.size()
            << " files" << std::endl;
  EXPECT_LE(total, FileAvatarDiskStore::defaultMaxBytes);
  // Catches a store that throws away far more than it needs to.
  EXPECT_GE(total, FileAvatarDiskStore::defaultMaxBytes / 2) << "the bound is used";
  EXPECT_EQ(modeOf(cacheDir()), 0700);
  EXPECT_FALSE(kept.contains(AvatarCache::contentId(old))) << "the oldest went first";
  EXPECT_FALSE(kept.contains(AvatarCache::contentId(pictures.first())));
  // The last 300 pictures take 18.75 MiB. ASSERT stops at the first one missing.
  for (int i = kCount - 300; i < kCount; ++i)
    ASSERT_TRUE(kept.contains(AvatarCache::contentId(pictures.at(i)))) << "picture " << i;

  // A later run reads the newest from disk without a download.
  AvatarCache later;
  Fetcher fetcher;
  EXPECT_EQ(test::runTask(later.getOrFetch(AvatarCache::contentId(pictures.last()), fetcher.fn())),
            pictures.last());
  EXPECT_EQ(fetcher.calls, 0);
}

}  // namespace

// Memory keeps at most its bound of images, the least recently used going first; what leaves memory
// is still read from disk, and an image larger than the bound is kept on disk only.
TEST_F(AvatarCacheTest, MemoryHoldsNoMoreThanItsBoundOfBytes) {
  AvatarCache cache;
  const qsizetype megabyte = 1024 * 1024;
  // Twice as many one-megabyte images as fit in memory, so about half must leave.
  const int count = int(AvatarCache::kMaxMemoryBytes / megabyte) * 2;
  QStringList ids;
  for (int i = 0; i < count; ++i) {
    const QByteArray bytes = QByteArray::number(i).leftJustified(megabyte, '.');
    ids << AvatarCache::contentId(bytes);
    test::runTask(cache.put(QString(), bytes));
    // The first image is used all along, so it stays.
    EXPECT_TRUE(cache.peek(ids.first()).has_value()) << i;
  }
  qsizetype held = 0;
  for (const QString& id : ids)
    if (const std::optional<QByteArray> bytes = cache.peek(id)) held += bytes->size();
  EXPECT_LE(held, AvatarCache::kMaxMemoryBytes);
  // Two images of slack allow for a bound that is not a whole number of megabytes.
  EXPECT_GE(held, AvatarCache::kMaxMemoryBytes - 2 * megabyte) << "the bound is used";
  EXPECT_FALSE(cache.peek(ids.at(1)).has_value()) << "the least recently used went first";
  EXPECT_TRUE(cache.peek(ids.last()).has_value());
  EXPECT_EQ(test::runTask(cache.get(ids.at(1))), QByteArray::number(1).leftJustified(megabyte, '.'));

  // One byte over the bound, so even an emptied memory could not hold it.
  const QByteArray huge(AvatarCache::kMaxMemoryBytes + 1, 'x');
  test::runTask(cache.put(QString(), huge));
  EXPECT_FALSE(cache.peek(AvatarCache::contentId(huge)).has_value());
  EXPECT_EQ(test::runTask(cache.get(AvatarCache::contentId(huge))), huge);
  EXPECT_TRUE(cache.peek(ids.last()).has_value()) << "an image over the bound evicts nothing";
}
