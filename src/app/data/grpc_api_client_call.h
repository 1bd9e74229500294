#pragma once

// The frame under every GrpcApiClient operation: the stubs, the call options and GrpcApiCalls::call.
// Included by the sources that define operations only; it brings in the protocol runtime. An operation's
// source includes the client header of its service ("api/pb/<file>.client.h") as well.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "api/pb/grpc_call_options.h"
#include "api/pb/grpc_error.h"
#include "core/network_debug_log_store.h"
#include "data/api_exception_grpc.h"
#include "data/api_exception_log.h"
#include "data/asked_rows.h"
#include "data/models/model_rules.h"

class MicroDateTime;
struct IssueAttachment;
struct LegalAcceptance;
namespace grpc {
class Channel;
}
namespace google::protobuf {
class Message;
class Timestamp;
}  // namespace google::protobuf
namespace zenmor {
class AuthServiceClient;
class UserServiceClient;
class InfoServiceClient;
class RootServiceClient;
class CheckServiceClient;
class OrgsServiceClient;
class UnitsServiceClient;
class WsProductsServiceClient;
class BillingServiceClient;
class WorkspaceServiceClient;
class WsOrgsServiceClient;
class WsStocksServiceClient;
class WsSupplyPlansServiceClient;
class WsUnitsServiceClient;
class WsReportsServiceClient;
class LegalServiceClient;
class TalvexServiceClient;
class DocumentsServiceClient;
class NotificationsServiceClient;
class IssuesServiceClient;
class IssueFileUpload;
class LegalAcceptance;
class MessageResponse;
}  // namespace zenmor

namespace grpc_api_detail {
// What `convert` makes of a reply: a function of the reply, or of the reply and the rows its lists
// carried before they were cut (for a walk that counts what the service sent).
template <typename Reply, typename Convert>
using CallResult =
    typename std::conditional_t<std::is_invocable_v<Convert&, Reply, const asked_rows::Carried&>,
                                std::invoke_result<Convert&, Reply, const asked_rows::Carried&>,
                                std::invoke_result<Convert&, Reply>>::type;

template <typename Convert, typename Reply>
CallResult<Reply, Convert> convertReply(Convert& convert, Reply reply, const asked_rows::Carried& carried) {
  if constexpr (std::is_invocable_v<Convert&, Reply, const asked_rows::Carried&>) {
    return convert(std::move(reply), carried);
  } else {
    return convert(std::move(reply));
  }
}

inline const QString transport = QStringLiteral("gRPC");

// "16 UNAUTHENTICATED"
inline QString statusText(const GrpcError& error) {
  return QString::number(error.code()) + u' ' + grpcStatusCodeName(error.code());
}

inline std::string utf8(const QString& text) {
  return text.toStdString();
}

// Appends the texts, in order, to a repeated text field of a request.
template <typename Repeated>
void addTexts(const QStringList& texts, Repeated* field) {
  for (const QString& text : texts) field->Add(text.toStdString());
}

// A request naming one record by its text id.
template <typename Request>
Request idRequest(const QString& id) {
  Request request;
  request.set_id(id.toStdString());
  return request;
}

// A request carrying a list of ids (UUIDArrayRequest and its kind), in order.
template <typename Request>
Request idsRequest(const QStringList& ids) {
  Request request;
  addTexts(ids, request.mutable_ids());
  return request;
}

// The paging fields of a list request: the page and limit given, absent texts empty.
template <typename Request>
void setPaging(Request& request, qint64 limit, qint64 page, const std::optional<QString>& search,
               const std::optional<QString>& sortBy, const std::optional<QString>& sortOrder) {
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  request.set_sort_by(sortBy.value_or(QString()).toStdString());
  request.set_sort_order(sortOrder.value_or(QString()).toStdString());
  request.set_search(search.value_or(QString()).toStdString());
}

// Nothing: for operations whose answer is dropped.
struct Drop {
  template <typename Reply>
  void operator()(const Reply&) const {}
};
}  // namespace grpc_api_detail

// One TLS channel, the twenty service stubs on it, the call options (deadline and bearer token) of every
// call, and one wrapper, `call`, that writes request, answer and failure to the support log and turns
// every gRPC failure into ApiException. Owned by GrpcApiClient; its area classes reach it through
// `_grpc()`.
class GrpcApiCalls {
 public:
  // A channel to `target` ("host:port") trusting the PEM roots that `rootCertificatesPem` gives; both the
  // channel and the roots are made on the first call.
  GrpcApiCalls(QString target, std::function<std::string()> rootCertificatesPem);
  ~GrpcApiCalls();
  GrpcApiCalls(const GrpcApiCalls&) = delete;
  GrpcApiCalls& operator=(const GrpcApiCalls&) = delete;

  // --- call options
  // 20 s, no metadata: the public calls.
  const GrpcCallOptions& open() const { return _defaultOptions; }
  // The default options plus "authorization: Bearer <token>" (20 s). An empty token fails at once with
  // ApiException 401 "auth.unauthorized": nothing is sent and nothing is logged.
  GrpcCallOptions bearer(const QString& token) const;
  // The same with the 180 s deadline of file transfers.
  GrpcCallOptions bearerFile(const QString& token) const;
  static const GrpcCallOptions& fileTransfer();  // 180 s, no metadata
  static const GrpcCallOptions& mail();          // 45 s, no metadata

  // Runs one prepared call: the operation `method` of its service's stub with the request and the
  // options. Logs REQ, then RES with the answer or the failure; a GrpcError becomes ApiException (also
  // written to the developer log). The answer is decoded away from the UI thread: its lists held to
  // `rows` (by default the rows the request asks for, asked_rows::askedBy) on the wire, then parsed, its
  // response entry rendered and `convert` run, which must therefore touch nothing of the UI thread's (no
  // translations, no locator, no widgets); only its result comes back. A failure of the conversion is
  // logged after the response entry, as the call's failure.
  template <typename Stub, typename Request, typename Reply, typename Convert>
  QCoro::Task<grpc_api_detail::CallResult<Reply, Convert>> call(
      QString label, Request request, QCoro::Task<Reply> (Stub::*method)(Request, const GrpcCallOptions&),
      GrpcCallOptions options, Convert convert, std::optional<asked_rows::Bounds> rows = std::nullopt);

  // --- shared conversions
  // The loggable forms of requests and answers whose plain JSON form would show secrets or file
  // contents; none for every other message, which is logged as it is.
  static std::optional<nlohmann::ordered_json> requestLogPayload(const google::protobuf::Message& request);
  static std::optional<nlohmann::ordered_json> toLoggable(const google::protobuf::Message& answer);

  // Batch answers: when nothing succeeded and an error text says the credentials are invalid or
  // expired, raises GrpcError UNAUTHENTICATED with that text (not converted), so that the refreshing
  // client renews the token and repeats the whole batch.
  static void throwIfBatchAuthFailure(qint64 successCount, const QStringList& errors);
  template <typename BatchResult>
  static BatchResult checkBatchAuthErrors(BatchResult result) {
    throwIfBatchAuthFailure(result.count, result.errors);
    return result;
  }

  // A date as the standard Timestamp: whole seconds toward the past and the remaining microseconds as
  // nanos. No date gives no Timestamp, so that the caller leaves the field unset.
  static std::optional<google::protobuf::Timestamp> dateToTimestamp(const std::optional<MicroDateTime>& date);

  // The language of sign-up, of the account mails and of accounts made by administrators: "en" for
  // any English code, else "ru".
  static QString normalizeLanguage(const QString& code);
  // A legal acceptance as the request carries it, with the client identifier as its user agent; none
  // without an acceptance.
  static std::optional<zenmor::LegalAcceptance> legalProto(const std::optional<LegalAcceptance>& acceptance);

  // An attachment of an issue, a comment or a resolution as the request carries it.
  static zenmor::IssueFileUpload toIssueFileUpload(const IssueAttachment& attachment);

  // The message text of the many answers that carry nothing else.
  static QString messageOf(const zenmor::MessageResponse& reply);

 private:
  // One stub per service, all on the one channel, found by type.
  struct Stubs {
    std::tuple<
        std::unique_ptr<zenmor::AuthServiceClient>, std::unique_ptr<zenmor::UserServiceClient>,
        std::unique_ptr<zenmor::InfoServiceClient>, std::unique_ptr<zenmor::RootServiceClient>,
        std::unique_ptr<zenmor::CheckServiceClient>, std::unique_ptr<zenmor::OrgsServiceClient>,
        std::unique_ptr<zenmor::UnitsServiceClient>, std::unique_ptr<zenmor::WsProductsServiceClient>,
        std::unique_ptr<zenmor::BillingServiceClient>, std::unique_ptr<zenmor::WorkspaceServiceClient>,
        std::unique_ptr<zenmor::WsOrgsServiceClient>, std::unique_ptr<zenmor::WsStocksServiceClient>,
        std::unique_ptr<zenmor::WsSupplyPlansServiceClient>, std::unique_ptr<zenmor::WsUnitsServiceClient>,
        std::unique_ptr<zenmor::WsReportsServiceClient>, std::unique_ptr<zenmor::LegalServiceClient>,
        std::unique_ptr<zenmor::TalvexServiceClient>, std::unique_ptr<zenmor::DocumentsServiceClient>,
        std::unique_ptr<zenmor::NotificationsServiceClient>, std::unique_ptr<zenmor::IssuesServiceClient>>
        all;
    // The channel they share, for its end (see ~GrpcApiCalls).
    std::shared_ptr<grpc::Channel> channel;
    ~Stubs();
  };
  Stubs& _madeStubs();
  template <typename Stub>
  Stub& _stub() {
    return *std::get<std::unique_ptr<Stub>>(_madeStubs().all);
  }

  QString _target;
  std::function<std::string()> _roots;
  std::unique_ptr<Stubs> _stubs;
  NetworkDebugLogStore& _log;
  GrpcCallOptions _defaultOptions;
};

namespace grpc_api_detail {
// The support log's body of an answer: its loggable form where it has one, else the message itself.
inline QString renderedAnswer(const google::protobuf::Message& reply) {
  if (const auto special = GrpcApiCalls::toLoggable(reply)) return NetworkDebugLogStore::renderBody(*special);
  return NetworkDebugLogStore::renderBody(reply);
}

// A call's reply decoded on a decoding thread: its lists held to their bounds before it is parsed, its
// log entry's body rendered, `convert` run, and the message let go there. The UI thread reads the body
// and the result (or the conversion's failure) once the call has completed.
template <typename Reply, typename Convert>
class DecodedReply final : public GrpcReplyDecoding {
 public:
  using Result = CallResult<Reply, Convert>;

  DecodedReply(Convert convert, asked_rows::Bounds bounds, QString label)
      : _convert(std::move(convert)), _bounds(bounds), _label(std::move(label)) {}

  bool decode(std::string_view bytes) noexcept override {
    GrpcReplyBytes whole(bytes);
    return decodePieces(whole);
  }
  // The pass reads the reply's pieces where they lie, and they go once it has kept its rows.
  bool decodePieces(GrpcReplyBytes& bytes) noexcept override {
    try {
      std::optional<asked_rows::Kept> kept = asked_rows::keep(bytes.pieces(), Reply::descriptor(), _bounds);
      bytes.letGo();
      if (!kept) return false;
      Reply reply;
      if (!reply.ParseFromString(kept->bytes)) return false;
      std::string().swap(kept->bytes);
      asked_rows::logDropped(kept->carried, _bounds.top, _label);
      body = renderedAnswer(reply);
      try {
        if constexpr (std::is_void_v<Result>) {
          convertReply(_convert, std::move(reply), kept->carried);
          value.emplace(true);
        } else {
          value.emplace(convertReply(_convert, std::move(reply), kept->carried));
        }
      } catch (...) {
        failure = std::current_exception();
      }
      return true;
    } catch (...) {  // out of memory at worst: the reply is not read
      return false;
    }
  }
  std::string replyType() const override { return Reply::descriptor()->full_name(); }

  QString body;
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
  std::exception_ptr failure;

 private:
  Convert _convert;
  asked_rows::Bounds _bounds;
  QString _label;
};

// What the conversion made, on the UI thread; its failure logged as the call's and thrown. Kept out of
// the call's coroutine, which must not return from inside a try block.
template <typename Decoded>
typename Decoded::Result takeConverted(Decoded& decoded, NetworkDebugLogStore& log, const QString& label) {
  if (decoded.failure) {
    try {
      std::rethrow_exception(decoded.failure);
    } catch (const std::exception& error) {
      log.logError(error, label, label, transport);
      throw;
    }
  }
  if constexpr (!std::is_void_v<typename Decoded::Result>) return std::move(*decoded.value);
}
}  // namespace grpc_api_detail

template <typename Stub, typename Request, typename Reply, typename Convert>
QCoro::Task<grpc_api_detail::CallResult<Reply, Convert>> GrpcApiCalls::call(
    QString label, Request request, QCoro::Task<Reply> (Stub::*method)(Request, const GrpcCallOptions&),
    GrpcCallOptions options, Convert convert, std::optional<asked_rows::Bounds> rows) {
  using namespace grpc_api_detail;
  using Result = CallResult<Reply, Convert>;

  // The client may be gone when the call completes (it is replaced on sign-out, tests drop theirs):
  // nothing below the co_await touches its members.
  NetworkDebugLogStore& log = _log;
  Stub& stub = _stub<Stub>();

  // 1. The request entry, before anything is sent.
  if (const auto special = requestLogPayload(request)) {
    log.logRequest(label, label, *special, transport);
  } else {
    log.logRequest(label, label, request, transport);
  }

  // The rows the answer keeps (step 5), and what is sent: a message over a limit that is not this is the
  // answer (step 3).
  const asked_rows::Bounds bounds = rows ? *rows : asked_rows::askedBy(request);
  const qint64 sentBytes = qint64(request.ByteSizeLong());
  auto decoded = std::make_shared<DecodedReply<Reply, Convert>>(std::move(convert), bounds, label);
  options.decoding = decoded;

  // 2. The call; its reply is decoded on a decoding thread into `decoded`. A failure is kept and handled
  //    below, each kind in its own step.
  std::optional<GrpcError> grpcFailure;
  std::exception_ptr otherFailure;
  try {
    auto pending = (stub.*method)(std::move(request), options);
    co_await std::move(pending);
  } catch (const GrpcError& error) {
    grpcFailure = error;
  } catch (...) {
    otherFailure = std::current_exception();
  }

  // 3. A gRPC failure: a failed response entry, the conversion, the developer log line.
  if (grpcFailure) {
    log.logResponse(label, label, rawGrpcErrorLogPayload(*grpcFailure), transport, statusText(*grpcFailure),
                    true);
    ApiException converted = apiExceptionFromGrpc(*grpcFailure, sentBytes);
    logApiException(converted, {.transport = transport, .method = label});
    throw converted;
  }
  // 4. Anything else: an error entry, and the failure unchanged.
  if (otherFailure) {
    try {
      std::rethrow_exception(otherFailure);
    } catch (const std::exception& error) {
      log.logError(error, label, label, transport);
    } catch (...) {
      log.logError(QStringLiteral("unknown failure"), label, label, transport);
    }
    std::rethrow_exception(otherFailure);
  }

  // 5. The response entry of the answer cut to its rows, rendered where it was decoded, then what the
  //    conversion made of it there, or its failure, logged like the call's.
  log.logRenderedResponse(label, label, std::move(decoded->body), transport);
  if constexpr (std::is_void_v<Result>) {
    takeConverted(*decoded, log, label);
  } else {
    co_return takeConverted(*decoded, log, label);
  }
}

namespace grpc_api_detail {
// A checked batch answer: the number handled (field 1 of the reply, under the name the reply gives it)
// and a copy of the error texts, then the batch authorisation check.
template <typename Result, typename Reply>
Result checkedBatchOf(qint64 count, const Reply& reply) {
  Result result;
  result.count = count;
  for (const std::string& error : reply.errors()) result.errors.append(QString::fromStdString(error));
  return GrpcApiCalls::checkBatchAuthErrors(std::move(result));
}
}  // namespace grpc_api_detail
