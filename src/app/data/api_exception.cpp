/*
 * Turns the error types into text and chooses the language of that text. A language reader,
 * installed once through setAppErrorLanguageSource, is kept in a function-local static and
 * consulted at each request for the default locale, so a later language change is picked up.
 */
#include "data/api_exception.h"

namespace {
std::function<QString()>& languageSource() {
  static std::function<QString()> source;
  return source;
}
}  // namespace

QString AppErrorText::toString() const {
  return locale + QStringLiteral(": ") + text;
}

QString ApiException::toString() const {
  QString s = QStringLiteral("ApiException(http: ") + QString::number(http);
  if (code) s += QStringLiteral(", code: ") + QString::number(*code);
  if (grpc) s += QStringLiteral(", grpc: ") + QString::number(*grpc);
  if (clientKey) s += QStringLiteral(", clientKey: ") + *clientKey;
  s += QStringLiteral("): ") + message;
  if (detail && !detail->isEmpty()) s += QStringLiteral(" [") + *detail + u']';
  return s;
}

// The returned pointer refers to _what, so it stays valid until the next what() on this object or
// the object's end.
const char* ApiException::what() const noexcept {
  _what = toString().toUtf8();
  return _what.constData();
}

QString SessionExpiredException::toString() const {
  return QStringLiteral("SessionExpiredException: ") + message;
}

const char* SessionExpiredException::what() const noexcept {
  _what = toString().toUtf8();
  return _what.constData();
}

QString normalizeAppErrorLocale(const QString& languageCode) {
  return languageCode.toLower().startsWith(QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("ru");
}

QString defaultAppErrorLocale() {
  // A reader that throws must not disturb the error being handled, so its exception ends here and
  // gives "ru"; a reader that was never set gives "en".
  try {
    const std::function<QString()>& source = languageSource();
    return normalizeAppErrorLocale(source ? source() : QStringLiteral("en"));
  } catch (...) {
    return QStringLiteral("ru");
  }
}

void setAppErrorLanguageSource(std::function<QString()> languageCode) {
  languageSource() = std::move(languageCode);
}

QString pickLocalizedText(const QList<AppErrorText>& texts, const QString& locale) {
  const auto firstOf = [&texts](const QString& wanted) -> QString {
    for (const AppErrorText& entry : texts) {
      // Just the entry's locale is lower-cased, so the wanted one must already be in lower case:
      // "EN" would match nothing.
      if (entry.locale.toLower() == wanted && !entry.text.isEmpty()) return entry.text;
    }
    return {};
  };
  for (const QString& wanted : {locale, QStringLiteral("en"), QStringLiteral("ru")}) {
    if (QString text = firstOf(wanted); !text.isEmpty()) return text;
  }
  return texts.isEmpty() ? QString() : texts.first().text;
}

std::optional<QString> refusalOf(const std::exception_ptr& failure, const QString& field) {
  if (!failure) return std::nullopt;
  try {
    // Rethrowing is how the type behind an exception_ptr is found out.
    std::rethrow_exception(failure);
  } catch (const ApiException& error) {
    if (error.refuses(field)) return error.message;
  } catch (...) {
  }
  return std::nullopt;
}
