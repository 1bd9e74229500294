#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// A call into a platform facility (the host window channel, the file picker) failed with an error
// code of that facility, such as "picker_failed", "not_configured" or "oauth_busy".
class PlatformCallException : public std::exception {
 public:
  explicit PlatformCallException(QString code, std::optional<QString> message = std::nullopt,
                                 std::optional<QString> details = std::nullopt)
      : code(std::move(code)), message(std::move(message)), details(std::move(details)) {}

  QString code;
  std::optional<QString> message;
  std::optional<QString> details;

  // "PlatformCallException(code, message, details)", absent parts as "null"
  QString toString() const;
  const char* what() const noexcept override;

 private:
  mutable QByteArray _what;
};
