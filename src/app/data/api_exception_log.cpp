#include "data/api_exception_log.h"

#include "core/dev_log.h"
#include "data/api_exception.h"

#include <QHash>

#include <memory>

namespace {
// The channel of a developer-log name: the known channels, else one made on first use and kept for
// the life of the process (a logging category must outlive every message written to it).
const QLoggingCategory& categoryNamed(const QString& name) {
  if (name == u"AppError") return lcAppError();
  if (name == u"AppMsg") return lcAppMsg();
  if (name == u"AppTooltip") return lcAppTooltip();
  if (name == u"App") return lcApp();
  struct Owned {
    QByteArray name;
    std::unique_ptr<QLoggingCategory> category;
  };
  static QHash<QString, std::shared_ptr<Owned>> others;
  auto& slot = others[name];
  if (!slot) {
    slot = std::make_shared<Owned>();
    slot->name = name.toUtf8();
    slot->category = std::make_unique<QLoggingCategory>(slot->name.constData());
  }
  return *slot->category;
}

QString orNull(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}
}  // namespace

QString apiExceptionLogLine(const ApiException& error, const ApiExceptionLogOptions& options) {
  QString line;
  for (const auto& part : {options.transport, options.method}) {
    if (part && !part->isEmpty()) line += *part + u' ';
  }
  line += QStringLiteral("code=") + orNull(error.code) + QStringLiteral(" http=") +
          QString::number(error.http) + QStringLiteral(" grpc=") + orNull(error.grpc) +
          QStringLiteral(" clientKey=") + error.clientKey.value_or(QStringLiteral("null")) +
          QStringLiteral(" message=") + error.message;
  return line;
}

void logApiException(const ApiException& error, const ApiExceptionLogOptions& options) {
  qCWarning(categoryNamed(options.name)).noquote() << apiExceptionLogLine(error, options);
}
