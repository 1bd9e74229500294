#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The bytes of a file that the user picked could not be read (gone, unreadable, no permission).
class PlatformFileReadException : public std::exception {
 public:
  explicit PlatformFileReadException(QString message) : message(std::move(message)) {}

  QString message;

  // "PlatformFileReadException: " + message
  QString toString() const;
  const char* what() const noexcept override;

 private:
  mutable QByteArray _what;
};

// A file the user chose holds more bytes than the place it goes to takes: it was refused before it was
// read (or as soon as it passed the limit), so that a huge file costs neither the time nor the memory.
// Shown as the common message for too much data.
class PickedFileTooLargeException : public PlatformFileReadException {
 public:
  // `size` is what the file was seen to hold at least.
  PickedFileTooLargeException(qint64 size, qint64 limit);

  qint64 size;
  qint64 limit;
};

// Whether the failure is a PickedFileTooLargeException.
bool isPickedFileTooLarge(const std::exception_ptr& error);
