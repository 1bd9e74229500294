#include "fake_backend/fake_workspaces.h"

#include "api/pb/common.pb.h"
#include "api/pb/workspaces.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_service_state.h"

#include <algorithm>

namespace test {
namespace {

FakeReply connect(FakeModel& model, const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::ConnectWorkspaceRequest>();
  const auto it = model.workspaces.find(request.workspace_id());
  const bool member = it != model.workspaces.end() &&
                      std::find(it->second.memberIds.begin(), it->second.memberIds.end(), caller.userId) !=
                          it->second.memberIds.end();
  if (!member) {
    return FakeReply::serviceError({.code = fake_codes::workspaceNotFound,
                                    .http = 404,
                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                    .messageEn = "Workspace not found",
                                    .messageRu = "Рабочее пространство не найдено"});
  }
  return fakePairReply(model.issuePair(caller.userId, request.workspace_id(), model.nextSession++));
}

FakeReply connectByInvite(FakeModel& model, const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::ConnectByInviteRequest>();
  const auto invite = model.invites.find(request.invite_token());
  const auto workspace = invite == model.invites.end() ? model.workspaces.end()
                                                       : model.workspaces.find(invite->second.workspaceId);
  if (workspace == model.workspaces.end() || invite->second.usesLeft <= 0) {
    return FakeReply::serviceError({.code = fake_codes::inviteInvalid,
                                    .http = 404,
                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                    .messageEn = "Invitation not found",
                                    .messageRu = "Приглашение не найдено"});
  }
  --invite->second.usesLeft;
  auto& members = workspace->second.memberIds;
  if (std::find(members.begin(), members.end(), caller.userId) == members.end())
    members.push_back(caller.userId);
  return fakePairReply(model.issuePair(caller.userId, workspace->first, model.nextSession++));
}

FakeReply createAndConnect(FakeModel& model, const FakeCall& call, const FakeCaller& caller) {
  const auto& request = call.requestAs<zenmor::CreateWorkspaceRequest>();
  const std::string id = FakeModel::newId();
  model.workspaces[id] = FakeWorkspace{id, request.name(), {caller.userId}};
  return fakePairReply(model.issuePair(caller.userId, id, model.nextSession++));
}

FakeReply disconnect(FakeModel& model, const FakeCaller& caller) {
  const FakeModel::Token& current = model.tokens[caller.accessToken];
  if (!current.workspaceId.empty()) {
    const int session = current.session;
    for (auto& [token, record] : model.tokens) {
      if (record.session == session) record.revoked = true;
    }
  }
  return fakeMessageReply("Disconnected");
}

// The ids of the workspaces the caller is a member of.
FakeReply allIds(FakeModel& model, const FakeCaller& caller) {
  zenmor::UUIDArrayResponse response;
  for (const auto& [id, workspace] : model.workspaces) {
    const auto& members = workspace.memberIds;
    if (std::find(members.begin(), members.end(), caller.userId) != members.end()) response.add_ids(id);
  }
  return FakeReply::message(response);
}

}  // namespace

std::optional<FakeReply> FakeWorkspaces::answer(const FakeCall& call, const FakeCaller* caller) {
  const std::string& path = call.path;
  if (!caller) return std::nullopt;
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    if (path == "/zenmor.WorkspaceService/Connect") return connect(model, call, *caller);
    if (path == "/zenmor.WorkspaceService/ConnectByInvite") return connectByInvite(model, call, *caller);
    if (path == "/zenmor.WorkspaceService/CreateAndConnect") return createAndConnect(model, call, *caller);
    if (path == "/zenmor.WorkspaceService/Disconnect") return disconnect(model, *caller);
    if (path == "/zenmor.WorkspaceService/ListAllIDs") return allIds(model, *caller);
    return std::nullopt;
  });
}

}  // namespace test
