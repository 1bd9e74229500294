#pragma once

// How a failed gRPC call becomes ApiException: the service's ErrorInfo detail when it carries one of the
// configured error domain, else a client message key chosen by the status.

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "data/api_exception.h"

class GrpcError;
namespace google::rpc {
class ErrorInfo;
class Status;
}  // namespace google::rpc

// The largest answer the client's channel receives: answers carry whole files (documents of up to
// 25 MiB, issue attachments and log archives), and gRPC's default of 4 MiB would refuse them.
inline constexpr int kMaxReceivedAnswerBytes = 64 * 1024 * 1024;

// Never fails: the ErrorInfo of the service's domain when it yields an exception; else status 4 gives
// http 408 "common.timeout"; 14 http 503 "common.server_not_verified" when the TLS handshake refused
// the server (a certificate not issued by a trusted authority, for another host, out of its dates, of a
// weak key …: the details stay in the message, which the support log keeps), else
// "common.network_error"; 8 or an
// HTTP 413 found in the error http 413 "common.payload_too_large", unless gRPC says it received a
// message over the limit that is not the request (`sentBytes`, the request's size when known; else
// a limit that is the client's own): then "common.answer_too_large"; anything else http 0
// "common.unknown_error".
ApiException apiExceptionFromGrpc(const GrpcError& error, std::optional<qint64> sentBytes = std::nullopt);

// Whether a status 14's message says that the TLS handshake with the server failed, its certificate
// refused above all.
bool isRefusedServerCertificate(const std::string& message);

// The exception of the service's detail; none when it holds neither a numeric reason nor a text.
std::optional<ApiException> apiExceptionFromErrorInfo(const google::rpc::ErrorInfo& info, int grpcStatus,
                                                      const std::optional<QString>& grpcMessage,
                                                      const QString& locale);

// The first ErrorInfo among the rich status details whose domain is the service's error domain.
std::optional<google::rpc::ErrorInfo> findZenmorErrorInfo(const google::rpc::Status* details);

// The fields of the request named by the bad-request violations among the details, in their order
// (at most 32; an empty or overlong name is passed over).
QStringList refusedFieldsOf(const google::rpc::Status* details);

// The HTTP status the error carries: trailers ":status", "status" and "http-status" (the first value
// that is a number), else the number in "HTTP connection completed with N instead of 200".
std::optional<int> grpcErrorHttpStatus(const GrpcError& error);

// "UNAUTHENTICATED" for 16; "UNKNOWN" for codes outside the standard ones.
QString grpcStatusCodeName(int code);

// The support-log form of the error: "grpc_status", "grpc_code_name" and "message", then "error_info"
// (domain, reason, metadata) for the service's detail, or else "details", each in its JSON form.
nlohmann::ordered_json rawGrpcErrorLogPayload(const GrpcError& error);
