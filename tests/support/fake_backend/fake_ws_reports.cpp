/*
 * Picks the reply to a report call in a fixed order: the reply set for the workspace and method,
 * then, for a workspace marked by deriveFromStocks, the one derivedReport works out, and otherwise
 * none. The setters and the lookup share `_answers` and `_derived` under the state's lock, and
 * derivedReport runs within that same lock.
 */
#include "fake_backend/fake_ws_reports.h"

#include "fake_backend/fake_call.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {
const std::string wsReportsPrefix = "/zenmor.WsReportsService/";
}  // namespace

void FakeWsReports::setAnswer(const std::string& workspaceId, const std::string& method,
                              const google::protobuf::Message& response) {
  setReply(workspaceId, method, FakeReply::message(response));
}

void FakeWsReports::deriveFromStocks(const std::string& workspaceId) {
  state.locked([&](FakeModel&) { _derived.insert(workspaceId); });
}

void FakeWsReports::setReply(const std::string& workspaceId, const std::string& method, FakeReply reply) {
  // A second reply for the same method replaces the first.
  state.locked([&](FakeModel&) { _answers[workspaceId].insert_or_assign(method, std::move(reply)); });
}

std::optional<FakeReply> FakeWsReports::answer(const FakeCall& call, const FakeCaller* caller) {
  if (call.path.compare(0, wsReportsPrefix.size(), wsReportsPrefix) != 0 || !caller) return std::nullopt;
  if (caller->workspaceId.empty()) return fakeWorkspaceContextRequired();
  const std::string method = call.path.substr(wsReportsPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    const auto workspace = _answers.find(caller->workspaceId);
    if (workspace != _answers.end()) {
      // A set reply wins even in a derived workspace, so a test can replace a single report.
      const auto reply = workspace->second.find(method);
      if (reply != workspace->second.end()) return reply->second;
    }
    if (_derived.count(caller->workspaceId))
      return derivedReport(state, model, caller->workspaceId, method, call);
    return std::nullopt;
  });
}

}  // namespace test
