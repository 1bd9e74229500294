#pragma once

#include <QString>

#include <optional>

class ApiException;

struct ApiExceptionLogOptions {
  std::optional<QString> transport;           // "gRPC"
  std::optional<QString> method;              // "/zenmor.UserService/GetMe"
  QString name = QStringLiteral("AppError");  // the developer-log channel
};

// One developer-log line for a failed call:
// [transport ][method ]code=… http=… grpc=… clientKey=… message=…  (absent values print as "null")
void logApiException(const ApiException& error, const ApiExceptionLogOptions& options = {});

// The text of that line, without the channel.
QString apiExceptionLogLine(const ApiException& error, const ApiExceptionLogOptions& options = {});
