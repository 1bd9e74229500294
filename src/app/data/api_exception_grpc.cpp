/*
 * Converts a failed gRPC call into an ApiException and into a JSON form for logging. The
 * conversion first looks in the rich status details for an ErrorInfo of the configured domain and
 * builds the exception from its metadata. If there is none, or it yields nothing usable, the
 * status code, the message wording and the trailers choose a client message key instead. The log
 * form uses the same lookup, so both agree on which detail belongs to the service.
 */
#include "data/api_exception_grpc.h"

#include "api/pb/google/rpc/error_details.pb.h"
#include "api/pb/google/rpc/status.pb.h"
#include "api/pb/grpc_error.h"
#include "core/config.h"
#include "core/log_redaction.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>

namespace {

// The whole trimmed text has to be a number: " 404 " gives 404, while "404x" and an empty text
// give no value, which lets callers apply their own fallback.
std::optional<int> parseInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// An absent key gives no value, whereas a key with an empty value gives an empty text.
std::optional<QString> metadataValue(const google::rpc::ErrorInfo& info, const char* key) {
  const auto it = info.metadata().find(key);
  if (it == info.metadata().end()) return std::nullopt;
  return QString::fromStdString(it->second);
}

std::optional<QString> messageOf(const GrpcError& error) {
  if (error.message().empty()) return std::nullopt;
  return QString::fromStdString(error.message());
}

// The error's text form, written where a message is needed and the status had none.
QString errorText(const GrpcError& error) {
  return QStringLiteral("gRPC status %1 %2").arg(error.code()).arg(grpcStatusCodeName(error.code()));
}

ApiException clientFailure(int http, int grpc, const QString& key, const QString& message) {
  ApiException e(http, message);
  e.grpc = grpc;
  e.clientKey = key;
  return e;
}

}  // namespace

std::optional<ApiException> apiExceptionFromErrorInfo(const google::rpc::ErrorInfo& info, int grpcStatus,
                                                      const std::optional<QString>& grpcMessage,
                                                      const QString& locale) {
  ApiException e;
  e.code = parseInt(QString::fromStdString(info.reason()));
  e.http = parseInt(metadataValue(info, "http").value_or(QString())).value_or(0);
  // A missing or non-numeric "grpc" entry falls back to the status of the call itself, while
  // "http" above falls back to 0.
  e.grpc = parseInt(metadataValue(info, "grpc").value_or(QString())).value_or(grpcStatus);
  QList<AppErrorText> texts;
  if (const auto en = metadataValue(info, "message_en"); en && !en->isEmpty())
    texts.append({QStringLiteral("en"), *en});
  if (const auto ru = metadataValue(info, "message_ru"); ru && !ru->isEmpty())
    texts.append({QStringLiteral("ru"), *ru});
  e.message = pickLocalizedText(texts, locale);
  if (e.message.isEmpty()) e.message = grpcMessage.value_or(QString());
  // Returning nothing sends apiExceptionFromGrpc on to its choice by status. A numeric reason
  // without text is still enough, so the message may be empty here.
  if (!e.code && e.message.isEmpty()) return std::nullopt;
  e.texts = std::move(texts);
  // Set even when the metadata has no detail; ApiException::toString leaves an empty one out.
  e.detail = metadataValue(info, "detail").value_or(QString());
  return e;
}

std::optional<google::rpc::ErrorInfo> findZenmorErrorInfo(const google::rpc::Status* details) {
  if (!details) return std::nullopt;
  const std::string domain = config::errorDomain().toStdString();
  for (const google::protobuf::Any& detail : details->details()) {
    google::rpc::ErrorInfo info;
    // The type is checked before unpacking, and details of another type or domain are passed over,
    // so their order does not matter.
    if (detail.Is<google::rpc::ErrorInfo>() && detail.UnpackTo(&info) && info.domain() == domain) return info;
  }
  return std::nullopt;
}

QStringList refusedFieldsOf(const google::rpc::Status* details) {
  // A handful of fields at most: a longer list is no form's and is not read further.
  constexpr int kMaxFields = 32;
  constexpr int kMaxFieldLength = 128;
  QStringList fields;
  if (!details) return fields;
  for (const google::protobuf::Any& detail : details->details()) {
    google::rpc::BadRequest request;
    if (!detail.Is<google::rpc::BadRequest>() || !detail.UnpackTo(&request)) continue;
    for (const auto& violation : request.field_violations()) {
      // The limit counts accepted names across all details; skipped ones do not use it up. With 32
      // names stored, the next violation ends the reading.
      if (fields.size() >= kMaxFields) return fields;
      // The length is measured in UTF-8 bytes, not characters.
      if (violation.field().empty() || violation.field().size() > kMaxFieldLength) continue;
      fields.append(QString::fromStdString(violation.field()));
    }
  }
  return fields;
}

std::optional<int> grpcErrorHttpStatus(const GrpcError& error) {
  for (const char* key : {":status", "status", "http-status"}) {
    // A trailer key may occur several times, so its whole range is tried: with "status" holding
    // "abc" and then "413", the result is 413.
    const auto [first, last] = error.trailers().equal_range(key);
    for (auto it = first; it != last; ++it) {
      if (const auto status = parseInt(QString::fromStdString(it->second))) return status;
    }
  }
  static const QRegularExpression pattern(
      QStringLiteral("HTTP connection completed with (\\d+) instead of 200"));
  const QRegularExpressionMatch match = pattern.match(QString::fromStdString(error.message()));
  if (match.hasMatch()) return parseInt(match.captured(1));
  return std::nullopt;
}

bool isRefusedServerCertificate(const std::string& message) {
  // gRPC's words when the TLS handshake fails in OpenSSL itself (SSL_ERROR_SSL: the certificate's
  // verification above all, whichever error of the chain OpenSSL names first, or a server that speaks no
  // TLS it accepts) and when the certificate names another host. A connection cut during the handshake
  // is SSL_ERROR_SYSCALL or a failed read: the network.
  static const QRegularExpression pattern(
      QStringLiteral(
          "Ssl handshake failed: SSL_ERROR_SSL|certificate verify failed|is not in peer certificate"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern.match(QString::fromStdString(message)).hasMatch();
}

namespace {

// "Received message larger than max (N vs. M)": the side that received N bytes over its limit M. When
// it is not the request the client sent, it is the service's answer to the client.
bool isAnswerOverTheLimit(const GrpcError& error, std::optional<qint64> sentBytes) {
  static const QRegularExpression pattern(
      QStringLiteral("Received message larger than max \\((\\d+) vs\\. (\\d+)\\)"));
  const QRegularExpressionMatch match = pattern.match(QString::fromStdString(error.message()));
  if (!match.hasMatch()) return false;
  // The first number is the size received. With sentBytes at 5000000, "(5000000 vs. 4194304)" is
  // the request itself and gives false, while "(70000000 vs. 67108864)" is the answer and gives
  // true.
  if (sentBytes) return match.captured(1).toLongLong() != *sentBytes;
  // With the request's size unknown, the limit decides: 64 * 1024 * 1024 is 67108864, so a message
  // naming that limit is taken as the client's own.
  return match.captured(2).toLongLong() == kMaxReceivedAnswerBytes;
}

}  // namespace

ApiException apiExceptionFromGrpc(const GrpcError& error, std::optional<qint64> sentBytes) {
  const QString locale = defaultAppErrorLocale();
  const std::optional<QString> message = messageOf(error);
  if (const auto info = findZenmorErrorInfo(error.details())) {
    if (auto converted = apiExceptionFromErrorInfo(*info, error.code(), message, locale)) {
      // Refused fields are filled in on this path alone; exceptions chosen by status leave the
      // list empty.
      converted->refusedFields = refusedFieldsOf(error.details());
      return std::move(*converted);
    }
  }
  const int status = error.code();
  if (status == 4)
    return clientFailure(408, status, QStringLiteral("common.timeout"), message.value_or(QString()));
  // Must stand before the plain status 14 test, which would otherwise report a refused certificate
  // as a network error.
  if (status == 14 && isRefusedServerCertificate(error.message()))
    return clientFailure(503, status, QStringLiteral("common.server_not_verified"),
                         message.value_or(QString()));
  if (status == 14)
    return clientFailure(503, status, QStringLiteral("common.network_error"), message.value_or(QString()));
  // Must stand before the next test, which takes every remaining status 8 as a request that is too
  // large.
  if (status == 8 && isAnswerOverTheLimit(error, sentBytes))
    return clientFailure(0, status, QStringLiteral("common.answer_too_large"), message.value_or(QString()));
  if (status == 8 || grpcErrorHttpStatus(error) == 413) {
    return clientFailure(413, status, QStringLiteral("common.payload_too_large"),
                         message.value_or(QString()));
  }
  // Here an empty status message is replaced by the code and its name, for example "gRPC status 13
  // INTERNAL"; the branches above leave it empty and rely on clientKey.
  return clientFailure(0, status, QStringLiteral("common.unknown_error"), message.value_or(errorText(error)));
}

QString grpcStatusCodeName(int code) {
  // The position in the table is the status code, 0 to 16, so entries must not be reordered.
  static const char* const names[] = {
      "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
      "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
      "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
      "DATA_LOSS", "UNAUTHENTICATED"};
  if (code < 0 || code >= static_cast<int>(std::size(names))) return QStringLiteral("UNKNOWN");
  return QString::fromLatin1(names[code]);
}

nlohmann::ordered_json rawGrpcErrorLogPayload(const GrpcError& error) {
  // The ordered JSON type keeps keys as inserted, so the order of the assignments is the order in
  // the log.
  nlohmann::ordered_json payload;
  payload["grpc_status"] = error.code();
  payload["grpc_code_name"] = grpcStatusCodeName(error.code()).toStdString();
  // An empty message is written as JSON null, which keeps the key present.
  payload["message"] =
      error.message().empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(error.message());
  if (const auto info = findZenmorErrorInfo(error.details())) {
    // Sorted, so that the same error always logs the same text.
    const std::map<std::string, std::string> metadata(info->metadata().begin(), info->metadata().end());
    nlohmann::ordered_json metadataJson = nlohmann::ordered_json::object();
    for (const auto& [key, value] : metadata) metadataJson[key] = value;
    payload["error_info"] = {
        {"domain", info->domain()}, {"reason", info->reason()}, {"metadata", metadataJson}};
  } else if (error.details() && error.details()->details_size() > 0) {
    // Reached when no detail belongs to the service's domain; the details are then all written out
    // in their received order.
    nlohmann::ordered_json details = nlohmann::ordered_json::array();
    for (const google::protobuf::Any& detail : error.details()->details()) {
      details.push_back(LogRedaction::messageToJson(detail));
    }
    payload["details"] = std::move(details);
  }
  return payload;
}
