#pragma once

#include "fake_backend/fake_area.h"

#include <map>
#include <string>

namespace google::protobuf {
class Message;
}

namespace test {

// WsReportsService with answers per workspace (the workspace of the bearer token; a user token is
// refused with 21028): each method answers what was set for it ("GetTurnover" → a TurnoverResponse),
// the same for every call whatever the request, and an empty report while nothing is set.
class FakeWsReports : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Sets the answer of a method (its name without the service, "GetTurnover") in a workspace. The
  // response must be of the method's response type.
  void setAnswer(const std::string& workspaceId, const std::string& method,
                 const google::protobuf::Message& response);
  // The same with any reply (a service error, say).
  void setReply(const std::string& workspaceId, const std::string& method, FakeReply reply);

 private:
  std::map<std::string, std::map<std::string, FakeReply>> _answers;  // workspace → method → reply
};

}  // namespace test
