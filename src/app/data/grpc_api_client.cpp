/*
 * Sets up the TLS channel to the service and the parts its calls share: trusted roots, deadlines,
 * bearer metadata and a log form for messages that hold secrets or file bytes. GrpcApiClient hands
 * GrpcApiCalls a target and a function that yields PEM roots; the function runs only when
 * _madeStubs first builds the channel, and the stubs made there are reused from then on. Calls
 * with a token take their options from bearer or bearerFile, which throw before anything is sent
 * if the token is unusable. The remaining helpers turn app values into protobuf messages and batch
 * results into errors.
 */
#include "data/grpc_api_client.h"

#include "api/pb/common.pb.h"

#include "api/pb/auth.client.h"
#include "api/pb/billing.client.h"
#include "api/pb/check.client.h"
#include "api/pb/documents.client.h"
#include "api/pb/info.client.h"
#include "api/pb/issues.client.h"
#include "api/pb/legal.client.h"
#include "api/pb/notifications.client.h"
#include "api/pb/orgs.client.h"
#include "api/pb/root.client.h"
#include "api/pb/talvex.client.h"
#include "api/pb/units.client.h"
#include "api/pb/user.client.h"
#include "api/pb/workspaces.client.h"
#include "api/pb/ws_orgs.client.h"
#include "api/pb/ws_products.client.h"
#include "api/pb/ws_reports.client.h"
#include "api/pb/ws_stocks.client.h"
#include "api/pb/ws_supply_plans.client.h"
#include "api/pb/ws_units.client.h"
#include "core/config.h"
#include "core/dev_log.h"
#include "core/log_redaction.h"
#include "core/startup_timeline.h"
#include "data/api_exception_grpc.h"
#include "data/app_error_codes.h"
#include "data/grpc_api_client_call.h"
#include "data/jwt_access.h"
#include "domain/entities/issue.h"
#include "domain/entities/legal.h"
#include "domain/entities/micro_date_time.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <google/protobuf/timestamp.pb.h>
#include <grpcpp/channel.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/status_code_enum.h>

#include <chrono>

using nlohmann::ordered_json;

namespace {

using namespace std::chrono_literals;

// The platform's trust store: the first bundle file of the usual places, else what Qt finds (other
// systems). Read through Qt only as the fallback: that loads the TLS plugin and parses every certificate
// before the first frame.
QByteArray platformRootCertificates() {
  // Lives until the function returns, so it spans both the file search and the Qt fallback.
  const startup_timeline::Scope timed(startup_timeline::kTlsRoots);
  static const char* const bundles[] = {
      "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu
      "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL
      "/etc/ssl/ca-bundle.pem",                             // openSUSE
      "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // CentOS
      "/etc/ssl/cert.pem",                                  // Alpine, macOS
  };
  // The first usable bundle wins and the files are not merged, so the order of the list decides
  // which one is trusted on a system that has several.
  for (const char* path : bundles) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray pem = file.readAll();
    // Looks for the PEM marker without parsing, so an empty file or one in another format does not
    // end the search; the next path is tried.
    if (pem.contains("-----BEGIN CERTIFICATE-----")) return pem;
  }
  // Reached when none of the files was usable. Each certificate is written as its own PEM block,
  // and the result is empty if Qt finds none either.
  QByteArray roots;
  for (const QSslCertificate& certificate : QSslConfiguration::systemCaCertificates())
    roots += certificate.toPem();
  return roots;
}

// The roots given to gRPC are always explicit: left empty, gRPC would trust whatever file its own
// GRPC_DEFAULT_SSL_ROOTS_FILE_PATH names, in the product build too. A development build that names an
// extra root gets the platform's roots and that root.
std::string productRootCertificates() {
  // A change to the system bundle is noticed only after a restart, while the extra root below is
  // read again on each call.
  static const QByteArray platform = platformRootCertificates();  // read once per process
  // Appending to this copy detaches it from the shared data, so the extra root never ends up in
  // the static value.
  QByteArray roots = platform;
  const QString extraRoot = config::devExtraRootCaPath();
  if (extraRoot.isEmpty()) return roots.toStdString();
  QFile file(extraRoot);
  if (file.open(QIODevice::ReadOnly)) {
    // The newline keeps the two files apart: if the platform bundle does not end in one, its last
    // END line would run into the BEGIN line of the extra root and spoil both certificates.
    roots += '\n' + file.readAll();
  } else {
    // Not fatal: the platform's roots are still returned, and a server signed by the extra root
    // then fails at the TLS handshake.
    qCWarning(lcData) << "Extra root certificate not readable:" << extraRoot;
  }
  return roots.toStdString();
}

// Creates the channel without connecting; gRPC connects when a call needs it. An unreachable host
// therefore shows up in the first call and not here.
std::shared_ptr<grpc::Channel> tlsChannel(const QString& target, const std::string& rootCertificatesPem) {
  const startup_timeline::Scope timed(startup_timeline::kChannel);
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = rootCertificatesPem;
  grpc::ChannelArguments arguments;
  // Without this gRPC applies its own default limit of 4 MiB to a received message and fails
  // larger answers with RESOURCE_EXHAUSTED, which downloads of files could reach.
  arguments.SetMaxReceiveMessageSize(kMaxReceivedAnswerBytes);
  return grpc::CreateCustomChannel(target.toStdString(), grpc::SslCredentials(tls), arguments);
}

// Sets the timeout and adds no authorization; bearer puts the token in afterwards, on a copy.
GrpcCallOptions withDeadline(std::chrono::milliseconds timeout) {
  GrpcCallOptions options;
  options.timeout = timeout;
  return options;
}

// Only the size reaches the log, never the content.
ordered_json bytesSummary(const std::string& data) {
  return LogRedaction::binarySummary(static_cast<qint64>(data.size())).toStdString();
}

// The mask is the same for any value, so the log does not show how long a secret is or whether it
// was empty.
ordered_json secret() {
  return LogRedaction::secretMask.toStdString();
}

// Starts from an explicit array so that a request without files logs as [] and not as null.
template <typename Files>
ordered_json filesJson(const Files& files) {
  ordered_json list = ordered_json::array();
  for (const zenmor::IssueFileUpload& file : files) {
    list.push_back({{"filename", file.filename()}, {"data", bytesSummary(file.data())}});
  }
  return list;
}

// Takes any range of strings, such as a repeated protobuf field; no ids give [].
template <typename Ids>
ordered_json idsJson(const Ids& ids) {
  ordered_json list = ordered_json::array();
  for (const std::string& id : ids) list.push_back(id);
  return list;
}

// Fits any message with these three getters; toLoggable uses it for both issue logs and issue
// files.
template <typename Content>
ordered_json contentJson(const Content& content) {
  return {{"filename", content.filename()},
          {"contentType", content.content_type()},
          {"data", bytesSummary(content.data())}};
}

}  // namespace

// Defined here, where the generated client headers are included: destroying the stubs needs their
// complete types.
GrpcApiCalls::Stubs::~Stubs() = default;

// Passes the address of productRootCertificates and does not call it, so constructing the client
// reads no certificates.
GrpcApiClient::GrpcApiClient()
    : _calls(std::make_unique<GrpcApiCalls>(
          config::serviceHost() + u':' + QString::number(config::servicePort()), &productRootCertificates)) {}

// Goes through the same function as the product's channel, so both follow one rule for the extra
// root; it makes no channel.
QByteArray GrpcApiClient::productRoots() {
  return QByteArray::fromStdString(productRootCertificates());
}

// The PEM text is copied into the lambda, so the caller's array may go away before the first call
// makes the channel. The platform's roots are not added to it.
GrpcApiClient::GrpcApiClient(const QString& target, const QByteArray& rootCertificatesPem)
    : _calls(std::make_unique<GrpcApiCalls>(target,
                                            [pem = rootCertificatesPem.toStdString()] { return pem; })) {}

GrpcApiClient::~GrpcApiClient() = default;

// A const method can hand out a mutable reference because the constness of the unique_ptr does not
// extend to what it points at; making the stubs on first use relies on that.
GrpcApiCalls& GrpcApiClient::_grpc() const {
  return *_calls;
}

// Stores the target and the roots function without using either. The 20 seconds set here are the
// deadline of ordinary calls; bearerFile, fileTransfer and mail replace it.
GrpcApiCalls::GrpcApiCalls(QString target, std::function<std::string()> rootCertificatesPem)
    : _target(std::move(target)),
      _roots(std::move(rootCertificatesPem)),
      _log(NetworkDebugLogStore::instance()),
      _defaultOptions(withDeadline(20s)) {}

// A client destroyed before its first call has no stubs and no channel, hence the null check.
GrpcApiCalls::~GrpcApiCalls() {
  // After failed connection attempts the channel's subchannels wait out a reconnect back-off (up to two
  // minutes), and each keeps gRPC running until its timer fires, long after the channel is gone. Ended
  // first, the back-off no longer holds them, and they go with the channel.
  if (_stubs) grpc::experimental::ChannelResetConnectionBackoff(_stubs->channel.get());
}

// Returns the stubs, making them on the first call. There is no lock around the check and the
// assignment, so calls have to come from one thread.
GrpcApiCalls::Stubs& GrpcApiCalls::_madeStubs() {
  if (_stubs) return *_stubs;
  // The first call makes the channel: gRPC, its threads and the trusted roots it parses start then, not
  // with the client (made at start-up, before the first screen). The channel connects on that call; the
  // stubs are made in the service's order and live as long as the client.
  auto stubs = std::make_unique<Stubs>();
  // The roots function runs here, once for each GrpcApiCalls whose setup succeeds; later calls
  // return above.
  const std::shared_ptr<grpc::Channel> channel = tlsChannel(_target, _roots());
  // Unpacks the tuple and makes each client from its own pointer type, left to right, all on the
  // one channel. A client that is not listed in stubs->all is not made here.
  std::apply(
      [&](auto&... stub) {
        ((stub = std::make_unique<typename std::decay_t<decltype(stub)>::element_type>(channel)), ...);
      },
      stubs->all);
  // Kept beside the stubs because the destructor needs the channel itself to reset its back-off.
  stubs->channel = channel;
  // Assigned last: if a step above throws, _stubs stays empty and the next call starts over
  // instead of finding a half-made set.
  _stubs = std::move(stubs);
  return *_stubs;
}

// Builds the options of a call that needs a token. Throws the same 401 for an empty token as for
// one past its bound, so callers handle a local refusal like an unauthorized answer.
GrpcCallOptions GrpcApiCalls::bearer(const QString& token) const {
  // A token past its bound is never sent: refused as a missing one is (no renewal hands one on).
  if (token.isEmpty() || !JwtAccess::isWithinBound(token)) {
    ApiException e(401, QStringLiteral("Необходима авторизация"));
    e.clientKey = QStringLiteral("auth.unauthorized");
    throw e;
  }
  // Works on a copy, so the token does not stay behind in the shared defaults and leak into calls
  // made without one.
  GrpcCallOptions options = _defaultOptions;
  // The key is lower case because gRPC rejects metadata keys with capital letters.
  options.metadata["authorization"] = "Bearer " + token.toStdString();
  return options;
}

// Starts from bearer, so the same tokens are refused; only the deadline changes, from 20 to 180
// seconds.
GrpcCallOptions GrpcApiCalls::bearerFile(const QString& token) const {
  GrpcCallOptions options = bearer(token);
  options.timeout = fileTransfer().timeout;
  return options;
}

// Made once and shared by reference. It adds no token; a call that needs one uses bearerFile.
const GrpcCallOptions& GrpcApiCalls::fileTransfer() {
  static const GrpcCallOptions options = withDeadline(180s);
  return options;
}

// Gives 45 seconds in place of the default 20, again without a token.
const GrpcCallOptions& GrpcApiCalls::mail() {
  static const GrpcCallOptions options = withDeadline(45s);
  return options;
}

QString GrpcApiCalls::messageOf(const zenmor::MessageResponse& reply) {
  return textOf(reply.message());
}

// Reduces any code to one of two languages by its first letters: "en-US" and "EN" give "en", while
// "de" and an empty code give "ru".
QString GrpcApiCalls::normalizeLanguage(const QString& code) {
  return code.toLower().startsWith(QStringLiteral("en")) ? QStringLiteral("en") : QStringLiteral("ru");
}

// No acceptance stays no message, so the caller can leave the field unset. The user agent comes
// from this client's own id, not from the acceptance.
std::optional<zenmor::LegalAcceptance> GrpcApiCalls::legalProto(
    const std::optional<LegalAcceptance>& acceptance) {
  if (!acceptance) return std::nullopt;
  zenmor::LegalAcceptance legal;
  legal.set_bundle_id(acceptance->bundleId.toStdString());
  legal.set_bundle_version(acceptance->bundleVersion.toStdString());
  for (const LegalAcceptanceItem& item : acceptance->items) {
    // The new item belongs to legal; the pointer is only for filling it in and must not be
    // deleted.
    zenmor::LegalAcceptanceItem* target = legal.add_items();
    target->set_kind(item.kind.toStdString());
    target->set_version(item.version.toStdString());
  }
  legal.set_page_url(acceptance->pageUrl.toStdString());
  legal.set_user_agent(config::clientId().toStdString());
  return legal;
}

// Gives the log form of requests that need one: secrets masked, file bytes as sizes. No value
// means the type has no form here, so a message that gains a password or file field needs a
// branch. Generated messages are separate classes, so the order of the tests does not change the
// result.
std::optional<ordered_json> GrpcApiCalls::requestLogPayload(const google::protobuf::Message& request) {
  if (const auto* r = dynamic_cast<const zenmor::UploadAvatarRequest*>(&request)) {
    return ordered_json{{"filename", r->filename()}, {"data", bytesSummary(r->data())}};
  }
  // No field is read, so the cast result needs no name; three masks stand in for the three
  // passwords.
  if (dynamic_cast<const zenmor::ChangePasswordRequest*>(&request)) {
    return ordered_json{{"oldPassword", secret()}, {"newPassword", secret()}, {"confirmPassword", secret()}};
  }
  if (const auto* r = dynamic_cast<const zenmor::UploadUserAvatarRequest*>(&request)) {
    return ordered_json{{"id", r->id()}, {"filename", r->filename()}, {"data", bytesSummary(r->data())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::ChangePasswordAdminRequest*>(&request)) {
    return ordered_json{{"id", r->id()}, {"newPassword", secret()}};
  }
  if (const auto* r = dynamic_cast<const zenmor::PollIssueCommentsRequest*>(&request)) {
    return ordered_json{{"id", r->id()}, {"after", r->after()}};
  }
  if (const auto* r = dynamic_cast<const zenmor::CreateIssueCommentsBatchRequest*>(&request)) {
    return ordered_json{{"ids", idsJson(r->ids())}, {"body", r->body()}, {"files", filesJson(r->files())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::CreateIssueCommentRequest*>(&request)) {
    return ordered_json{{"id", r->id()}, {"body", r->body()}, {"files", filesJson(r->files())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::ResolveIssuesBatchRequest*>(&request)) {
    return ordered_json{{"ids", idsJson(r->ids())}, {"note", r->note()}, {"files", filesJson(r->files())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::ResolveIssueRequest*>(&request)) {
    return ordered_json{{"id", r->id()}, {"note", r->note()}, {"files", filesJson(r->files())}};
  }
  // An issue can bring one file in its own filename and data fields and more in files; both are
  // reduced to sizes.
  if (const auto* r = dynamic_cast<const zenmor::CreateIssueRequest*>(&request)) {
    return ordered_json{{"workspaceId", r->workspace_id()}, {"summary", r->summary()},
                        {"description", r->description()},  {"filename", r->filename()},
                        {"data", bytesSummary(r->data())},  {"files", filesJson(r->files())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::UploadDocumentRequest*>(&request)) {
    return ordered_json{{"filename", r->filename()},
                        {"entityType", r->entity_type()},
                        {"entityId", r->entity_id()},
                        {"note", r->note()},
                        {"data", bytesSummary(r->data())}};
  }
  // Workspace data uploads: the file contents as their size.
  if (const auto* r = dynamic_cast<const zenmor::StockCSVRequest*>(&request)) {
    return ordered_json{{"stockId", r->stock_id()},
                        {"userId", r->user_id()},
                        {"data", bytesSummary(r->data())},
                        {"documentIds", idsJson(r->document_ids())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::CreateSupplyPlanCSVRequest*>(&request)) {
    return ordered_json{{"providerId", r->provider_id()},
                        {"targetId", r->target_id()},
                        {"data", bytesSummary(r->data())},
                        {"documentIds", idsJson(r->document_ids())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::CreateProductCSVRequest*>(&request)) {
    return ordered_json{{"data", bytesSummary(r->data())}};
  }
  if (const auto* r = dynamic_cast<const zenmor::CreateWsUnitJSONRequest*>(&request)) {
    return ordered_json{{"data", bytesSummary(r->data())}};
  }
  // The legal acceptance sent with a registration is not part of this payload.
  if (const auto* r = dynamic_cast<const zenmor::RegisterRequest*>(&request)) {
    return ordered_json{
        {"email", r->email()}, {"name", r->name()}, {"password", secret()}, {"language", r->language()}};
  }
  if (const auto* r = dynamic_cast<const zenmor::LoginRequest*>(&request)) {
    return ordered_json{{"email", r->email()}, {"password", secret()}};
  }
  return std::nullopt;
}

// The counterpart of requestLogPayload for answers: no value means the type has no special form
// here.
std::optional<ordered_json> GrpcApiCalls::toLoggable(const google::protobuf::Message& answer) {
  if (const auto* r = dynamic_cast<const zenmor::AclInfoResponse*>(&answer)) {
    ordered_json roles = ordered_json::array();
    for (const zenmor::AclRoleInfo& role : r->roles())
      roles.push_back({{"name", role.name()}, {"bit", role.bit()}});
    return ordered_json{{"roles", std::move(roles)}};
  }
  // The confirmation token opens the payment page: it is a credential while the payment is pending.
  if (const auto* r = dynamic_cast<const zenmor::CreateYooKassaPaymentResponse*>(&answer)) {
    ordered_json payment{{"paymentId", r->payment_id()},
                         {"confirmationToken", LogRedaction::tokenMask.toStdString()},
                         {"status", r->status()},
                         {"amount", r->amount()},
                         {"currency", r->currency()}};
    // Optional payer fields are added only when present, so the log tells an absent value from an
    // empty one.
    if (r->has_payer_type()) payment["payerType"] = r->payer_type();
    if (r->has_payer_display_name()) payment["payerDisplayName"] = r->payer_display_name();
    if (r->has_payer_inn()) payment["payerInn"] = r->payer_inn();
    return payment;
  }
  if (const auto* r = dynamic_cast<const zenmor::IssueLogContentResponse*>(&answer)) return contentJson(*r);
  if (const auto* r = dynamic_cast<const zenmor::IssueFileContentResponse*>(&answer)) return contentJson(*r);
  return std::nullopt;
}

// Turns a batch answer in which nothing succeeded because of the token into the error a single
// refused call gives. With 0 successes and a refreshable auth text among the errors it throws;
// with 3 successes and the same text it returns, since repeating the batch would repeat those 3.
void GrpcApiCalls::throwIfBatchAuthFailure(qint64 successCount, const QStringList& errors) {
  if (successCount != 0) return;
  if (const auto text = AppErrorCodes::firstRefreshableAuthText(errors)) {
    throw GrpcError(grpc::StatusCode::UNAUTHENTICATED, text->toStdString());
  }
}

// A missing date stays missing and does not become the zero timestamp, which would mean the start
// of 1970.
std::optional<google::protobuf::Timestamp> GrpcApiCalls::dateToTimestamp(
    const std::optional<MicroDateTime>& date) {
  if (!date) return std::nullopt;
  google::protobuf::Timestamp timestamp;
  writeTimestamp(*date, &timestamp);
  return timestamp;
}

zenmor::IssueFileUpload GrpcApiCalls::toIssueFileUpload(const IssueAttachment& attachment) {
  zenmor::IssueFileUpload file;
  file.set_filename(attachment.filename.toStdString());
  // The explicit length keeps zero bytes inside the file; from the pointer alone the data would
  // end at the first one.
  file.set_data(attachment.bytes.constData(), static_cast<std::size_t>(attachment.bytes.size()));
  return file;
}
