#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The text of shipped asset files ("assets/…" under AppPaths::assetBase()), each read once and then kept
// for the life of the process. Translation and message catalog files are read through it.
class AssetTextCache {
 public:
  using Reader = std::function<QCoro::Task<std::optional<QByteArray>>(QString absolutePath)>;

  // The file's text, or nothing when it cannot be read (missing, unreadable). Failures are not cached.
  static QCoro::Task<std::optional<QString>> loadString(QString assetRelativePath);

  // Test seam: replaces the file reader (for example with a slow one); an empty function restores it.
  static void setReaderForTesting(Reader reader);
  // Test seam: forgets every cached text.
  static void clearForTesting();
};
