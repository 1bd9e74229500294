// GrpcApiClient: RootService.
#include "data/grpc_api_client_root.h"
#include "api/pb/root.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/user_models.h"

using namespace grpc_api_detail;

namespace {

// Carries out user administration against RootService, one coroutine per operation. Each builds
// call options from the caller's token, fills a protobuf request, and awaits _grpc().call with a
// label, the client method to invoke, those options and a converter that turns the reply into an
// app type. Creating and updating a user share the small converter below, which reduces the reply
// to its id as text; operations returning Task<> use Drop() instead. No state is kept here between
// calls.
QString userIdOf(const zenmor::UserIdResponse& reply) {
  return textOf(reply.id());
}

}  // namespace

// Parameters are taken by value because this is a coroutine: the copies live in its frame, so they
// stay valid after it suspends even if the caller's variables are gone.
QCoro::Task<UsersListPaginatedDto> GrpcRootApi::listUsers(QString token, qint64 limit, qint64 page,
                                                          std::optional<QString> search,
                                                          std::optional<QString> sortBy,
                                                          std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListUsersRequest request;
  setPaging(request, limit, page, search, sortBy, sortOrder);
  auto convert = [](const zenmor::UsersListResponse& reply) {
    return UsersListPaginatedDto::fromProto(reply);
  };
  // The request is moved into the call, so every field has to be set before this statement.
  // Nothing here ties the label to the method pointer next to it; when one changes, the other has
  // to be changed by hand.
  auto call = _grpc().call(QStringLiteral("RootService.ListUsers"), std::move(request),
                           &zenmor::RootServiceClient::listUsers, options, convert);
  // The task is a named local, so it is moved into the await and must not be used again
  // afterwards.
  co_return co_await std::move(call);
}

QCoro::Task<QStringList> GrpcRootApi::listUserIds(QString token, std::optional<QString> search) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListUserIdsRequest request;
  // A missing search is replaced by a default QString, so passing std::nullopt and passing
  // QString() build the same request.
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::UUIDArrayResponse& reply) { return textList(reply.ids()); };
  auto call = _grpc().call(QStringLiteral("RootService.ListUserIds"), std::move(request),
                           &zenmor::RootServiceClient::listUserIds, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<UserModel> GrpcRootApi::getUser(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::UserResponse& reply) { return UserModel::fromProto(reply); };
  // The id is the request's only input, so the shared idRequest template builds it in place and no
  // named request is needed.
  auto call = _grpc().call(QStringLiteral("RootService.GetUser"), idRequest<zenmor::GetUserRequest>(id),
                           &zenmor::RootServiceClient::getUser, options, convert);
  co_return co_await std::move(call);
}

// Yields the new user's id rather than the whole user, so a caller that needs the stored record
// has to follow with getUser. The last three parameters are all QString: swapped arguments still
// compile.
QCoro::Task<QString> GrpcRootApi::createUser(QString token, qint64 acl, QString email, QString language,
                                             QString name) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateUserRequest request;
  request.set_email(utf8(email));
  request.set_name(utf8(name));
  request.set_acl(acl);
  // The language is the one field that passes through normalizeLanguage; email and name are only
  // re-encoded as text.
  request.set_language(utf8(GrpcApiCalls::normalizeLanguage(language)));
  co_return co_await _grpc().call(QStringLiteral("RootService.CreateUser"), std::move(request),
                                  &zenmor::RootServiceClient::createUser, options, userIdOf);
}

// Email, name and acl are all written on each call, so a caller changing one of them must pass the
// current values of the other two. Language cannot be changed here, as the request is given none.
// The id comes last in the parameters though it is set first.
QCoro::Task<QString> GrpcRootApi::updateUser(QString token, qint64 acl, QString email, QString name,
                                             QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateUserRequest request;
  request.set_id(utf8(userId));
  request.set_email(utf8(email));
  request.set_name(utf8(name));
  request.set_acl(acl);
  co_return co_await _grpc().call(QStringLiteral("RootService.UpdateUser"), std::move(request),
                                  &zenmor::RootServiceClient::updateUser, options, userIdOf);
}

// Blocking, unblocking and deleting share one shape: a request holding just the id, and a reply
// whose content is not handed back. The caller learns only that the awaited call finished.
QCoro::Task<> GrpcRootApi::blockUser(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.BlockUser"), idRequest<zenmor::BlockUserRequest>(id),
                        &zenmor::RootServiceClient::blockUser, options, Drop());
}

QCoro::Task<> GrpcRootApi::unblockUser(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.UnblockUser"), idRequest<zenmor::UnblockUserRequest>(id),
                        &zenmor::RootServiceClient::unblockUser, options, Drop());
}

QCoro::Task<> GrpcRootApi::deleteUser(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.DeleteUser"), idRequest<zenmor::DeleteUserRequest>(id),
                        &zenmor::RootServiceClient::deleteUser, options, Drop());
}

// The three array operations use the same UUIDArrayRequest type, so only the label and the method
// pointer decide whether the ids are blocked, unblocked or deleted. Check both when copying one of
// these blocks, since a wrong pointer would still compile.
QCoro::Task<> GrpcRootApi::blockUsersArray(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.BlockUsersArray"),
                        idsRequest<zenmor::UUIDArrayRequest>(ids),
                        &zenmor::RootServiceClient::blockUsersArray, options, Drop());
}

QCoro::Task<> GrpcRootApi::unblockUsersArray(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.UnblockUsersArray"),
                        idsRequest<zenmor::UUIDArrayRequest>(ids),
                        &zenmor::RootServiceClient::unblockUsersArray, options, Drop());
}

QCoro::Task<> GrpcRootApi::deleteUsersArray(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.DeleteUsersArray"),
                        idsRequest<zenmor::UUIDArrayRequest>(ids),
                        &zenmor::RootServiceClient::deleteUsersArray, options, Drop());
}

// Sets a password for the given user without asking for the old one, unlike changePassword in
// GrpcUserApi. The new password comes before the user id in the parameters, and both are QString,
// so the order matters at the call site.
QCoro::Task<> GrpcRootApi::changePasswordAdmin(QString token, QString newPassword, QString userId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ChangePasswordAdminRequest request;
  request.set_id(utf8(userId));
  request.set_new_password(utf8(newPassword));
  co_await _grpc().call(QStringLiteral("RootService.ChangePasswordAdmin"), std::move(request),
                        &zenmor::RootServiceClient::changePasswordAdmin, options, Drop());
}

QCoro::Task<AvatarModel> GrpcRootApi::uploadUserAvatar(QString token, QByteArray data, QString filename,
                                                       QString id) {
  // Avatar bytes travel with bearerFile options, not the bearer options the other operations in
  // this class use.
  const GrpcCallOptions options = _grpc().bearerFile(token);
  zenmor::UploadUserAvatarRequest request;
  request.set_id(utf8(id));
  request.set_filename(utf8(filename));
  // Pointer and length are passed together so that image bytes containing zeros are copied whole;
  // a plain C string would end at the first one.
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  auto convert = [](const zenmor::AvatarResponse& reply) { return AvatarModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("RootService.UploadUserAvatar"), std::move(request),
                           &zenmor::RootServiceClient::uploadUserAvatar, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<> GrpcRootApi::deleteUserAvatar(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("RootService.DeleteUserAvatar"),
                        idRequest<zenmor::DeleteUserAvatarRequest>(id),
                        &zenmor::RootServiceClient::deleteUserAvatar, options, Drop());
}
