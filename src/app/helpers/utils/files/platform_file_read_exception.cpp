/*
 * Builds the message texts of file-read failures and recognises the too-large one behind an
 * exception pointer.
 */
#include "helpers/utils/files/platform_file_read_exception.h"

QString PlatformFileReadException::toString() const {
  return QStringLiteral("PlatformFileReadException: ") + message;
}

const char* PlatformFileReadException::what() const noexcept {
  // Kept in a member because the returned pointer must outlive this call; the next call to what()
  // replaces the buffer.
  _what = toString().toUtf8();
  return _what.constData();
}

PickedFileTooLargeException::PickedFileTooLargeException(qint64 size, qint64 limit)
    : PlatformFileReadException(
          QStringLiteral("The selected file is too large (%1 bytes, at most %2)").arg(size).arg(limit)),
      size(size),
      limit(limit) {}

bool isPickedFileTooLarge(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined behaviour, so it is answered first.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const PickedFileTooLargeException&) {
    return true;
  } catch (...) {
  }
  return false;
}
