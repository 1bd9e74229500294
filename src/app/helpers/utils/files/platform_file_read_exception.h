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
