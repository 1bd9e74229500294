#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Input that does not have the expected form (a CSV file with the wrong header, a JSON file that is no
// unit list). The message is a short code the caller turns into a text for the user.
class FormatException : public std::exception {
 public:
  explicit FormatException(QString message) : message(std::move(message)), _what(this->message.toUtf8()) {}

  QString message;

  const char* what() const noexcept override { return _what.constData(); }

 private:
  QByteArray _what;
};
