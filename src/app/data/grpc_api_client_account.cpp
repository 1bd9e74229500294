// GrpcApiClient: sign-in, the own account, the legal bundle, the role lists and the health check.
#include "api/pb/auth.client.h"
#include "api/pb/check.client.h"
#include "api/pb/info.client.h"
#include "api/pb/legal.client.h"
#include "api/pb/user.client.h"
#include "core/config.h"
#include "data/grpc_api_client_call.h"
#include "data/models/auth_models.h"
#include "data/models/model_rules.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"
#include "domain/entities/legal.h"

#include <QDateTime>

#include <stdexcept>

namespace {

// The bundle's publication dates must be ISO 8601 date-times; the bundle keeps none of them.
void checkPublishedAt(const std::string& text, const char* what) {
  // An empty string is not a valid date-time either, so a missing date fails like a malformed one.
  // Fractions of a second are accepted but not required.
  if (!QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs).isValid()) {
    // Names the part of the bundle and quotes the text, so the message alone shows which date was
    // refused.
    throw std::invalid_argument(std::string("Invalid date format in the legal bundle (") + what + "): \"" +
                                text + "\"");
  }
}

// Protobuf string fields hold UTF-8 while QString holds UTF-16, so text has to pass through this
// conversion. A null QString becomes an empty string.
std::string utf8(const QString& text) {
  return text.toStdString();
}

// Keeps the order of the reply. Both role lists arrive in the same message type, so getAclInfo and
// getAclWsInfo pass this one function as their converter.
QList<AclRoleModel> rolesOf(const zenmor::AclInfoResponse& reply) {
  QList<AclRoleModel> roles;
  roles.reserve(reply.roles_size());
  for (const zenmor::AclRoleInfo& role : reply.roles()) roles.append(AclRoleModel::fromProto(role));
  return roles;
}

}  // namespace

// Looks only at the start of the code, whatever its case: "En_us" gives "en", and "kk" or an empty
// code falls back to "ru". The requests below therefore carry no third value.
QString GrpcApiClient::_normalizeLanguage(const QString& code) {
  return code.toLower().startsWith(QStringLiteral("en")) ? QStringLiteral("en") : QStringLiteral("ru");
}

// The empty result matters to oauthComplete, where acceptance is optional; registerUser always
// passes a value and so always gets a message back.
std::optional<zenmor::LegalAcceptance> GrpcApiClient::_legalProto(
    const std::optional<LegalAcceptance>& acceptance) {
  if (!acceptance) return std::nullopt;
  zenmor::LegalAcceptance legal;
  legal.set_bundle_id(utf8(acceptance->bundleId));
  legal.set_bundle_version(utf8(acceptance->bundleVersion));
  for (const LegalAcceptanceItem& item : acceptance->items) {
    // Protobuf owns the item it adds; it is filled in place, in the order of the acceptance's
    // items.
    zenmor::LegalAcceptanceItem* target = legal.add_items();
    target->set_kind(utf8(item.kind));
    target->set_version(utf8(item.version));
  }
  legal.set_page_url(utf8(acceptance->pageUrl));
  // Set from the client's own id, so callers cannot supply it through the acceptance.
  legal.set_user_agent(utf8(config::clientId()));
  return legal;
}

// Arguments are taken by value, here and in the methods below, so that they live in the
// coroutine's frame and do not depend on the caller's temporaries. There is no token yet, hence
// the default options.
QCoro::Task<TokenPairModel> GrpcApiClient::login(QString email, QString password) {
  zenmor::LoginRequest request;
  request.set_email(email.toStdString());
  request.set_password(password.toStdString());
  // The name in quotes and the member pointer are separate arguments, and the compiler does not
  // check that they agree; change them together. The lambda turns the protobuf reply into the
  // model the caller gets.
  co_return co_await _callRpc(
      QStringLiteral("AuthService.Login"), std::move(request), *_stubs->auth,
      &zenmor::AuthServiceClient::login, _defaultOptions,
      [](const zenmor::TokenPairResponse& reply) { return TokenPairModel::fromProto(reply); });
}

// Uses the mail options instead of the default ones. The reply is dropped, so the caller learns of
// success by the task ending without an exception.
QCoro::Task<> GrpcApiClient::requestPasswordReset(QString email, QString language) {
  zenmor::RequestPasswordResetRequest request;
  request.set_email(email.toStdString());
  request.set_language(utf8(_normalizeLanguage(language)));
  co_await _callRpc(QStringLiteral("AuthService.RequestPasswordReset"), std::move(request), *_stubs->auth,
                    &zenmor::AuthServiceClient::requestPasswordReset, _mailCallOptions(),
                    grpc_api_detail::Drop());
}

// Four of the arguments are QStrings in alphabetical order, so two swapped at a call site still
// compile; check them by name. The acceptance is required here, which is why the result of
// _legalProto can be dereferenced without a test.
QCoro::Task<QString> GrpcApiClient::registerUser(QString email, QString language, LegalAcceptance legal,
                                                 QString name, QString password) {
  zenmor::RegisterRequest request;
  request.set_email(utf8(email));
  request.set_name(utf8(name));
  request.set_password(utf8(password));
  request.set_language(utf8(_normalizeLanguage(language)));
  *request.mutable_legal() = *_legalProto(legal);
  // The method ends in an underscore because register is a reserved word in C++.
  co_return co_await _callRpc(QStringLiteral("AuthService.Register"), std::move(request), *_stubs->auth,
                              &zenmor::AuthServiceClient::register_, _defaultOptions,
                              [](const zenmor::UserIdResponse& reply) { return textOf(reply.id()); });
}

// Both tokens travel in the request body and the call takes the default options, not those of
// _authOptions, so the old access token is not presented as the call's authorization.
QCoro::Task<TokenPairModel> GrpcApiClient::refreshToken(QString accessToken, QString refreshToken) {
  zenmor::RefreshTokenRequest request;
  request.set_refresh_token(utf8(refreshToken));
  request.set_access_token(utf8(accessToken));
  co_return co_await _callRpc(
      QStringLiteral("AuthService.RefreshToken"), std::move(request), *_stubs->auth,
      &zenmor::AuthServiceClient::refreshToken, _defaultOptions,
      [](const zenmor::TokenPairResponse& reply) { return TokenPairModel::fromProto(reply); });
}

// Needs no token, since it belongs to signing in; the provider and the redirect address are passed
// on as given.
QCoro::Task<OAuthStartModel> GrpcApiClient::oauthStart(QString provider, QString redirectUri) {
  zenmor::OAuthStartRequest request;
  request.set_provider(utf8(provider));
  request.set_redirect_uri(utf8(redirectUri));
  co_return co_await _callRpc(
      QStringLiteral("AuthService.OAuthStart"), std::move(request), *_stubs->auth,
      &zenmor::AuthServiceClient::oAuthStart, _defaultOptions,
      [](const zenmor::OAuthStartResponse& reply) { return OAuthStartModel::fromProto(reply); });
}

// Optional arguments that are absent leave their fields untouched. Provider is the one required
// argument and stands among optional strings, because the order is alphabetical; a plain QString
// converts to an optional one, so swapped arguments can compile.
QCoro::Task<OAuthCompleteModel> GrpcApiClient::oauthComplete(
    std::optional<QString> code, std::optional<QString> deviceId, std::optional<LegalAcceptance> legal,
    std::optional<QString> pendingId, QString provider, std::optional<QString> redirectUri,
    std::optional<QString> state) {
  zenmor::OAuthCompleteRequest request;
  request.set_provider(utf8(provider));
  if (code) request.set_code(utf8(*code));
  if (state) request.set_state(utf8(*state));
  if (deviceId) request.set_device_id(utf8(*deviceId));
  if (redirectUri) request.set_redirect_uri(utf8(*redirectUri));
  if (pendingId) request.set_pending_id(utf8(*pendingId));
  // mutable_legal alone would mark the field as present, so it is called only when there is an
  // acceptance. The converted message is a local that is not needed again and can be moved.
  if (auto proto = _legalProto(legal)) *request.mutable_legal() = std::move(*proto);
  co_return co_await _callRpc(
      QStringLiteral("AuthService.OAuthComplete"), std::move(request), *_stubs->auth,
      &zenmor::AuthServiceClient::oAuthComplete, _defaultOptions,
      [](const zenmor::OAuthCompleteResponse& reply) { return OAuthCompleteModel::fromProto(reply); });
}

// Follows requestPasswordReset: the language is narrowed to "en" or "ru", the mail options apply
// and the reply is dropped.
QCoro::Task<> GrpcApiClient::resendVerificationEmail(QString email, QString language) {
  zenmor::ResendVerificationEmailRequest request;
  request.set_email(utf8(email));
  request.set_language(utf8(_normalizeLanguage(language)));
  co_await _callRpc(QStringLiteral("AuthService.ResendVerificationEmail"), std::move(request), *_stubs->auth,
                    &zenmor::AuthServiceClient::resendVerificationEmail, _mailCallOptions(),
                    grpc_api_detail::Drop());
}

// Works without a token: the address and the code in the request are what identify the account.
QCoro::Task<> GrpcApiClient::verifyEmail(QString code, QString email) {
  zenmor::VerifyEmailRequest request;
  request.set_email(utf8(email));
  request.set_code(utf8(code));
  co_await _callRpc(QStringLiteral("AuthService.VerifyEmail"), std::move(request), *_stubs->auth,
                    &zenmor::AuthServiceClient::verifyEmail, _defaultOptions, grpc_api_detail::Drop());
}

// The request has no fields; the token goes only into the options. These are a named local, so
// they stay in the coroutine's frame until the awaited call ends. A reply that is not ok comes
// back as false and not as an exception.
QCoro::Task<bool> GrpcApiClient::validAccessToken(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_return co_await _callRpc(QStringLiteral("AuthService.ValidAccessToken"),
                              zenmor::ValidAccessTokenRequest(), *_stubs->auth,
                              &zenmor::AuthServiceClient::validAccessToken, options,
                              [](const zenmor::ValidTokenResponse& reply) { return reply.ok(); });
}

// A separate RPC from logout below, with its own empty request type; the two are built alike, so
// take care not to mix up their names when editing.
QCoro::Task<> GrpcApiClient::logoutWs(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_await _callRpc(QStringLiteral("AuthService.LogoutWs"), zenmor::LogoutWsRequest(), *_stubs->auth,
                    &zenmor::AuthServiceClient::logoutWs, options, grpc_api_detail::Drop());
}

QCoro::Task<> GrpcApiClient::logout(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_await _callRpc(QStringLiteral("AuthService.Logout"), zenmor::LogoutRequest(), *_stubs->auth,
                    &zenmor::AuthServiceClient::logout, options, grpc_api_detail::Drop());
}

// The request names no user: whose data comes back depends on the token alone.
QCoro::Task<UserModel> GrpcApiClient::getCurrentUser(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_return co_await _callRpc(QStringLiteral("UserService.GetCurrentUser"), zenmor::GetCurrentUserRequest(),
                              *_stubs->user, &zenmor::UserServiceClient::getCurrentUser, options,
                              [](const zenmor::UserResponse& reply) { return UserModel::fromProto(reply); });
}

// The name is sent as given; trimming or checking it is left to the caller.
QCoro::Task<> GrpcApiClient::updateName(QString token, QString name) {
  const GrpcCallOptions options = _authOptions(token);
  zenmor::UpdateNameRequest request;
  request.set_name(utf8(name));
  co_await _callRpc(QStringLiteral("UserService.UpdateName"), std::move(request), *_stubs->user,
                    &zenmor::UserServiceClient::updateName, options, grpc_api_detail::Drop());
}

// Takes no account id, so it acts on the account of the token it is given.
QCoro::Task<> GrpcApiClient::blockSelf(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_await _callRpc(QStringLiteral("UserService.BlockSelf"), zenmor::BlockSelfRequest(), *_stubs->user,
                    &zenmor::UserServiceClient::blockSelf, options, grpc_api_detail::Drop());
}

QCoro::Task<> GrpcApiClient::deleteAvatar(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_await _callRpc(QStringLiteral("UserService.DeleteAvatar"), zenmor::DeleteAvatarRequest(), *_stubs->user,
                    &zenmor::UserServiceClient::deleteAvatar, options, grpc_api_detail::Drop());
}

// Takes the file options because the answer carries image bytes.
QCoro::Task<AvatarContentDto> GrpcApiClient::downloadAvatar(QString token, std::optional<QString> userId) {
  const GrpcCallOptions options = _authFileOptions(token);
  zenmor::DownloadAvatarRequest request;
  // A missing user id is sent as an empty string, so the service cannot tell no id from an empty
  // one.
  request.set_user_id(utf8(userId.value_or(QString())));
  co_return co_await _callRpc(
      QStringLiteral("UserService.DownloadAvatar"), std::move(request), *_stubs->user,
      &zenmor::UserServiceClient::downloadAvatar, options,
      [](const zenmor::AvatarContentResponse& reply) { return AvatarContentDto::fromProto(reply); });
}

// The arguments come as confirmation, new, old, the reverse of the order in which the fields are
// set below. All are QStrings, so a swapped pair compiles and sends the wrong password. Nothing
// here compares the new password with its confirmation; both are sent as given.
QCoro::Task<> GrpcApiClient::changePassword(QString token, QString confirmPassword, QString newPassword,
                                            QString oldPassword) {
  const GrpcCallOptions options = _authOptions(token);
  zenmor::ChangePasswordRequest request;
  request.set_old_password(oldPassword.toStdString());
  request.set_new_password(newPassword.toStdString());
  request.set_confirm_password(confirmPassword.toStdString());
  co_await _callRpc(QStringLiteral("UserService.ChangePassword"), std::move(request), *_stubs->user,
                    &zenmor::UserServiceClient::changePassword, options, grpc_api_detail::Drop());
}

// Takes the file options, as downloadAvatar does, since here the request carries the image.
QCoro::Task<AvatarModel> GrpcApiClient::uploadAvatar(QString token, QByteArray data, QString filename) {
  const GrpcCallOptions options = _authFileOptions(token);
  zenmor::UploadAvatarRequest request;
  request.set_filename(filename.toStdString());
  // Passing the length keeps zero bytes, which image data commonly contains. The cast only changes
  // the type: a QByteArray's size is signed but never negative.
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  co_return co_await _callRpc(
      QStringLiteral("UserService.UploadAvatar"), std::move(request), *_stubs->user,
      &zenmor::UserServiceClient::uploadAvatar, options,
      [](const zenmor::AvatarResponse& reply) { return AvatarModel::fromProto(reply); });
}

// The dates are checked inside the converter, before the bundle is built, so a bundle with a bad
// date is never returned in part.
QCoro::Task<LegalBundle> GrpcApiClient::getCurrentLegalBundle() {
  co_return co_await _callRpc(QStringLiteral("LegalService.GetCurrentBundle"),
                              zenmor::GetCurrentBundleRequest(), *_stubs->legal,
                              &zenmor::LegalServiceClient::getCurrentBundle, _defaultOptions,
                              [](const zenmor::LegalBundleResponse& reply) {
                                // The bundle's own date comes first, then those of its documents,
                                // and the first bad one stops the conversion. A bundle without
                                // documents passes on its own date alone.
                                checkPublishedAt(reply.published_at(), "bundle");
                                for (const zenmor::LegalDocumentItem& document : reply.documents()) {
                                  checkPublishedAt(document.published_at(), "document");
                                }
                                return legalBundleFromProto(reply);
                              });
}

// Needs no token, so the role list can be asked for before sign-in.
QCoro::Task<QList<AclRoleModel>> GrpcApiClient::getAclInfo() {
  co_return co_await _callRpc(QStringLiteral("InfoService.GetAclInfo"), zenmor::GetAclInfoRequest(),
                              *_stubs->info, &zenmor::InfoServiceClient::getAclInfo, _defaultOptions,
                              rolesOf);
}

// The same reply type and converter as getAclInfo; only the RPC and its request type differ.
QCoro::Task<QList<AclRoleModel>> GrpcApiClient::getAclWsInfo() {
  co_return co_await _callRpc(QStringLiteral("InfoService.GetAclWsInfo"), zenmor::GetAclWsInfoRequest(),
                              *_stubs->info, &zenmor::InfoServiceClient::getAclWsInfo, _defaultOptions,
                              rolesOf);
}

// Sends an empty request without a token, so it can be called before anyone has signed in.
QCoro::Task<HealthResponseModel> GrpcApiClient::health() {
  co_return co_await _callRpc(
      QStringLiteral("CheckService.Health"), zenmor::HealthRequest(), *_stubs->check,
      &zenmor::CheckServiceClient::health, _defaultOptions,
      [](const zenmor::HealthResponse& reply) { return HealthResponseModel::fromProto(reply); });
}
