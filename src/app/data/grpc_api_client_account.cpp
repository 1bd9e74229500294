// GrpcApiClient: sign-in, the own account and the legal bundle.
#include "api/pb/auth.client.h"
#include "api/pb/legal.client.h"
#include "api/pb/user.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"

#include <QDateTime>

#include <stdexcept>

namespace {

// The bundle's publication dates must be ISO 8601 date-times; the bundle keeps none of them.
void checkPublishedAt(const std::string& text, const char* what) {
  if (!QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs).isValid()) {
    throw std::invalid_argument(std::string("Invalid date format in the legal bundle (") + what + "): \"" +
                                text + "\"");
  }
}

}  // namespace

QCoro::Task<TokenPairModel> GrpcApiClient::login(QString email, QString password) {
  zenmor::LoginRequest request;
  request.set_email(email.toStdString());
  request.set_password(password.toStdString());
  co_return co_await _callRpc(
      QStringLiteral("AuthService.Login"), std::move(request),
      [this](zenmor::LoginRequest r) { return _stubs->auth->login(std::move(r), _defaultOptions); },
      [](const zenmor::TokenPairResponse& reply) { return TokenPairModel::fromProto(reply); });
}

QCoro::Task<> GrpcApiClient::requestPasswordReset(QString email, QString language) {
  zenmor::RequestPasswordResetRequest request;
  request.set_email(email.toStdString());
  request.set_language(normalizeAppErrorLocale(language).toStdString());
  co_await _callRpc(
      QStringLiteral("AuthService.RequestPasswordReset"), std::move(request),
      [this](zenmor::RequestPasswordResetRequest r) {
        return _stubs->auth->requestPasswordReset(std::move(r), _mailCallOptions());
      },
      grpc_api_detail::Drop());
}

QCoro::Task<> GrpcApiClient::logout(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_await _callRpc(
      QStringLiteral("AuthService.Logout"), zenmor::LogoutRequest(),
      [this, &options](zenmor::LogoutRequest r) { return _stubs->auth->logout(std::move(r), options); },
      grpc_api_detail::Drop());
}

QCoro::Task<UserModel> GrpcApiClient::getCurrentUser(QString token) {
  const GrpcCallOptions options = _authOptions(token);
  co_return co_await _callRpc(
      QStringLiteral("UserService.GetCurrentUser"), zenmor::GetCurrentUserRequest(),
      [this, &options](zenmor::GetCurrentUserRequest r) {
        return _stubs->user->getCurrentUser(std::move(r), options);
      },
      [](const zenmor::UserResponse& reply) { return UserModel::fromProto(reply); });
}

QCoro::Task<> GrpcApiClient::changePassword(QString token, QString confirmPassword, QString newPassword,
                                            QString oldPassword) {
  const GrpcCallOptions options = _authOptions(token);
  zenmor::ChangePasswordRequest request;
  request.set_old_password(oldPassword.toStdString());
  request.set_new_password(newPassword.toStdString());
  request.set_confirm_password(confirmPassword.toStdString());
  co_await _callRpc(
      QStringLiteral("UserService.ChangePassword"), std::move(request),
      [this, &options](zenmor::ChangePasswordRequest r) {
        return _stubs->user->changePassword(std::move(r), options);
      },
      grpc_api_detail::Drop());
}

QCoro::Task<AvatarModel> GrpcApiClient::uploadAvatar(QString token, QByteArray data, QString filename) {
  const GrpcCallOptions options = _authFileOptions(token);
  zenmor::UploadAvatarRequest request;
  request.set_filename(filename.toStdString());
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  co_return co_await _callRpc(
      QStringLiteral("UserService.UploadAvatar"), std::move(request),
      [this, &options](zenmor::UploadAvatarRequest r) {
        return _stubs->user->uploadAvatar(std::move(r), options);
      },
      [](const zenmor::AvatarResponse& reply) { return AvatarModel::fromProto(reply); });
}

QCoro::Task<LegalBundle> GrpcApiClient::getCurrentLegalBundle() {
  co_return co_await _callRpc(
      QStringLiteral("LegalService.GetCurrentBundle"), zenmor::GetCurrentBundleRequest(),
      [this](zenmor::GetCurrentBundleRequest r) {
        return _stubs->legal->getCurrentBundle(std::move(r), _defaultOptions);
      },
      [](const zenmor::LegalBundleResponse& reply) {
        checkPublishedAt(reply.published_at(), "bundle");
        for (const zenmor::LegalDocumentItem& document : reply.documents()) {
          checkPublishedAt(document.published_at(), "document");
        }
        return legalBundleFromProto(reply);
      });
}
