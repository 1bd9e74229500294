#include "helpers/services/messages/app_message_resolver.h"

#include "api/pb/grpc_error.h"
#include "data/api_exception_grpc.h"

#include "core/dev_log.h"
#include "data/api_exception.h"
#include "data/api_exception_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/image_to_pdf.h"
#include "helpers/utils/platform_call_exception.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

const QString kUnknownErrorKey = QStringLiteral("common.unknown_error");
const QString kFileAccessErrorKey = QStringLiteral("common.file_access_error");
const QString kPayloadTooLargeKey = QStringLiteral("common.payload_too_large");
const QString kPictureTooLargeKey = QStringLiteral("common.picture_too_large");
const QString kPictureFormatKey = QStringLiteral("common.picture_format_refused");
const QString kPlatformErrorKey = QStringLiteral("common.platform_error");
const QString kPickerFailedKey = QStringLiteral("documents.picker.failed");
const QString kOAuthNotConfiguredKey = QStringLiteral("auth.oauth.android_not_configured");
const QString kOAuthEmailRequiredKey = QStringLiteral("auth.oauth.email_required");

// The service signals these conditions as something the user can act on, not as a failure.
constexpr std::array kWarningCodes = {11000, 11001, 11002, 20007, 40000, 40001, 40002, 50000, 70000, 70001};
constexpr int kEmailRequiredCode = 20013;

const AppMessageCatalog& catalog() {
  return AppMessageCatalog::instance();
}

// The catalog text of the key, else that of the unknown-error key, else the built-in text.
QString localizedFallback(const QString& key) {
  if (auto text = catalog().textByErrorKey(key)) return *text;
  if (auto text = catalog().textByErrorKey(kUnknownErrorKey)) return *text;
  return AppMessageResolver::builtInFallbackText();
}

QString orNull(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

QString orNull(const std::optional<QString>& value) {
  return value.value_or(QStringLiteral("null"));
}

// The failure in its text form, for the resolution trace.
QString describe(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("null");
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.toString();
  } catch (const SessionExpiredException& e) {
    return e.toString();
  } catch (const PlatformFileReadException& e) {
    return e.toString();
  } catch (const PlatformCallException& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("unknown exception");
}

// The developer-log line and the support-log entry that explain which rule produced a message.
void logResolution(const std::exception_ptr& error, const ApiException* api, const QString& rule,
                   const QString& source, const QString& display) {
  QString trace;
  trace += QStringLiteral("rule:      ") + rule + QStringLiteral("  [") + source + QStringLiteral("]\n");
  trace += QStringLiteral("display:   ") + display + u'\n';
  if (api) {
    QString messages = QStringLiteral("null");
    if (api->texts) {
      QStringList parts;
      for (const AppErrorText& text : *api->texts) parts.append(text.toString());
      messages = u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    trace += QStringLiteral("code:      ") + orNull(api->code) + u'\n';
    trace += QStringLiteral("http:      ") + QString::number(api->http) + u'\n';
    trace += QStringLiteral("grpc:      ") + orNull(api->grpc) + u'\n';
    trace += QStringLiteral("clientKey: ") + orNull(api->clientKey) + u'\n';
    trace += QStringLiteral("detail:    ") + orNull(api->detail) + u'\n';
    trace += QStringLiteral("messages:  ") + messages + u'\n';
  } else {
    trace += QStringLiteral("raw:       ") + describe(error) + u'\n';
  }

  const QString headline = u'[' + source + QStringLiteral("] ") + rule;
  qCInfo(lcAppMsg).noquote() << headline + QStringLiteral("  →  ") + display;
  UiMessageLog::write(QStringLiteral("resolveError"), headline, trace);
}

// A client-side failure: the catalog text of its key, else the fallback text.
ResolvedAppMessage resolveClientKey(const QString& key, const QString& fallbackTextKey,
                                    const std::exception_ptr& error, const ApiException* api) {
  QString text;
  if (auto catalogText = catalog().textByErrorKey(key)) {
    text = *catalogText;
  } else {
    text = localizedFallback(fallbackTextKey);
  }
  logResolution(error, api, key, QStringLiteral("CLIENT"), text);
  return {AppMessageStatus::error, text, key};
}

ResolvedAppMessage resolveApiException(const ApiException& e, const QString& fallbackKey,
                                       const std::exception_ptr& error) {
  ApiExceptionLogOptions logOptions;
  logOptions.name = QStringLiteral("AppMsg");
  logApiException(e, logOptions);

  const QString fallbackTextKey = e.code == kEmailRequiredCode ? kOAuthEmailRequiredKey : fallbackKey;

  // Without an application code the failure happened on the way (timeout, no network, empty token):
  // its client key says what, and it is an error whatever the HTTP status.
  if (!e.code) {
    const QString key = e.clientKey && !e.clientKey->isEmpty() ? *e.clientKey : fallbackTextKey;
    return resolveClientKey(key, fallbackTextKey, error, &e);
  }

  // The service's text in the language shown now: a failure told again after a switch of language (one
  // that stands under a field) reads in the new one. Until a switch it is the message itself.
  QString message = e.message;
  if (e.texts) {
    const QString now = pickLocalizedText(*e.texts, defaultAppErrorLocale());
    if (!now.isEmpty()) message = now;
  }
  const QString text = message.trimmed().isEmpty() ? localizedFallback(fallbackTextKey) : message;
  const bool warning =
      std::find(kWarningCodes.begin(), kWarningCodes.end(), *e.code) != kWarningCodes.end() ||
      e.http == 402 || e.http == 429;
  const QString key = QStringLiteral("server.") + QString::number(*e.code);
  logResolution(error, &e, key, QStringLiteral("SERVER"), text);
  return {warning ? AppMessageStatus::warn : AppMessageStatus::error, text, key};
}

QString platformCallKey(const PlatformCallException& e, const QString& fallbackKey) {
  if (e.code == u"picker_failed" || e.code == u"already_active") return kPickerFailedKey;
  if (e.code == u"not_configured") return kOAuthNotConfiguredKey;
  return fallbackKey == kUnknownErrorKey ? kPlatformErrorKey : fallbackKey;
}

}  // namespace

AppMessageResolver& AppMessageResolver::instance() {
  static AppMessageResolver resolver;
  return resolver;
}

QString AppMessageResolver::builtInFallbackText() {
  // The last resort when the catalogs have no text: the translations' text, and English before any
  // translation is loaded.
  const QString key = QStringLiteral("msg_something_went_wrong");
  if (Translator::hasText(key)) return tr_(QStringLiteral("msg_something_went_wrong"));
  return QStringLiteral("Something went wrong. Please try again later.");
}

ResolvedAppMessage AppMessageResolver::resolveError(std::exception_ptr error,
                                                    const QString& fallbackKey) const {
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const PickedFileTooLargeException&) {
      // A chosen file over the limit of where it goes: the same words as the service's refusal of too
      // much data, whichever screen read it.
      return resolveClientKey(kPayloadTooLargeKey, fallbackKey, error, nullptr);
    } catch (const PlatformFileReadException&) {
      const QString key = fallbackKey == kUnknownErrorKey ? kFileAccessErrorKey : fallbackKey;
      return resolveClientKey(key, fallbackKey, error, nullptr);
    } catch (const PictureTooLargeException&) {
      // A chosen picture refused as outside pictures past their bounds are: the reason, not "unreadable".
      return resolveClientKey(kPictureTooLargeKey, fallbackKey, error, nullptr);
    } catch (const ImageFormatRefusedException&) {
      return resolveClientKey(kPictureFormatKey, fallbackKey, error, nullptr);
    } catch (const ApiException& e) {
      return resolveApiException(e, fallbackKey, error);
    } catch (const GrpcError& e) {
      // A raw gRPC failure that no client converted yet: convert it the way the transport would.
      const ApiException converted = apiExceptionFromGrpc(e);
      return resolveApiException(converted, fallbackKey, std::make_exception_ptr(converted));
    } catch (const PlatformCallException& e) {
      return resolveClientKey(platformCallKey(e, fallbackKey), fallbackKey, error, nullptr);
    } catch (...) {
      // Any other failure, an expired session included, is told by the screen's own key.
    }
  }
  return resolveClientKey(fallbackKey, kUnknownErrorKey, error, nullptr);
}

std::optional<ResolvedAppMessage> AppMessageResolver::resolveEvent(const QString& key) const {
  const auto event = catalog().eventByKey(key);
  if (!event || !event->view) return std::nullopt;
  return ResolvedAppMessage{event->status, event->text, key};
}
