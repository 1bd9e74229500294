// GrpcApiClient: UserService.
#include "data/grpc_api_client_user.h"
#include "api/pb/user.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/user_models.h"

using namespace grpc_api_detail;

// Lets signed-in users act on their own account through UserService: read the profile, change name
// or password, block themselves, and manage the avatar. Most requests carry no user id, so the
// bearer token is what tells one caller from another; downloadAvatar is the exception and accepts
// an optional id. Each operation builds its options and request, then awaits _grpc().call, either
// converting the reply or discarding it.
QCoro::Task<UserModel> GrpcUserApi::getCurrentUser(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::UserResponse& reply) { return UserModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("UserService.GetCurrentUser"), zenmor::GetCurrentUserRequest(),
                           &zenmor::UserServiceClient::getCurrentUser, options, convert);
  co_return co_await std::move(call);
}

// The reply is dropped, so a caller showing the profile has to update its own copy or call
// getCurrentUser again.
QCoro::Task<> GrpcUserApi::updateName(QString token, QString name) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateNameRequest request;
  request.set_name(utf8(name));
  co_await _grpc().call(QStringLiteral("UserService.UpdateName"), std::move(request),
                        &zenmor::UserServiceClient::updateName, options, Drop());
}

// The request is empty and takes no id, so it cannot be aimed at another user;
// GrpcRootApi::blockUser is the variant that takes one.
QCoro::Task<> GrpcUserApi::blockSelf(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("UserService.BlockSelf"), zenmor::BlockSelfRequest(),
                        &zenmor::UserServiceClient::blockSelf, options, Drop());
}

QCoro::Task<> GrpcUserApi::deleteAvatar(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("UserService.DeleteAvatar"), zenmor::DeleteAvatarRequest(),
                        &zenmor::UserServiceClient::deleteAvatar, options, Drop());
}

QCoro::Task<AvatarContentDto> GrpcUserApi::downloadAvatar(QString token, std::optional<QString> userId) {
  // Avatar transfers use bearerFile in both directions, here and in uploadAvatar.
  const GrpcCallOptions options = _grpc().bearerFile(token);
  zenmor::DownloadAvatarRequest request;
  // With no user id given, a default QString is sent in its place, so std::nullopt and QString()
  // lead to the same request.
  request.set_user_id(utf8(userId.value_or(QString())));
  auto convert = [](const zenmor::AvatarContentResponse& reply) {
    return AvatarContentDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("UserService.DownloadAvatar"), std::move(request),
                           &zenmor::UserServiceClient::downloadAvatar, options, convert);
  co_return co_await std::move(call);
}

// The parameters run confirm, new, old, the reverse of the order in which the fields are set. All
// three are QString, so a mix-up at the call site compiles without complaint.
QCoro::Task<> GrpcUserApi::changePassword(QString token, QString confirmPassword, QString newPassword,
                                          QString oldPassword) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ChangePasswordRequest request;
  request.set_old_password(oldPassword.toStdString());
  request.set_new_password(newPassword.toStdString());
  // The confirmation is sent along as given; it is not compared with the new password before the
  // call.
  request.set_confirm_password(confirmPassword.toStdString());
  co_await _grpc().call(QStringLiteral("UserService.ChangePassword"), std::move(request),
                        &zenmor::UserServiceClient::changePassword, options, Drop());
}

QCoro::Task<AvatarModel> GrpcUserApi::uploadAvatar(QString token, QByteArray data, QString filename) {
  const GrpcCallOptions options = _grpc().bearerFile(token);
  zenmor::UploadAvatarRequest request;
  // toStdString encodes as UTF-8, so file names outside ASCII are preserved.
  request.set_filename(filename.toStdString());
  // The length is given explicitly because image data may contain zero bytes. The cast only
  // changes signedness, as a QByteArray size is never negative.
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  auto convert = [](const zenmor::AvatarResponse& reply) { return AvatarModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("UserService.UploadAvatar"), std::move(request),
                           &zenmor::UserServiceClient::uploadAvatar, options, convert);
  co_return co_await std::move(call);
}
