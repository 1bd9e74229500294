#pragma once

#include "fake_backend/fake_area.h"

#include <map>
#include <set>
#include <string>

namespace google::protobuf {
class Message;
}

namespace test {

// WsReportsService with answers per workspace (the workspace of the bearer token; a user token is
// refused with 21028): each method answers what was set for it ("GetTurnover" → a TurnoverResponse),
// the same for every call whatever the request, and an empty report while nothing is set. A workspace
// told to (deriveFromStocks) has its reports worked out from its stocks instead, afresh for each
// request: see fake_ws_reports_derived.cpp.
class FakeWsReports : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // From now on the workspace's reports are worked out for each request from what its other areas
  // hold: the balances and the journal of its stocks (FakeWsStocks), its supply plans
  // (FakeWsSupplyPlans), its catalogue (FakeWsProducts, FakeWsOrgs) and the accounts. An answer set for
  // a method still comes first.
  void deriveFromStocks(const std::string& workspaceId);

  // Sets the answer of a method (its name without the service, "GetTurnover") in a workspace. The
  // response must be of the method's response type.
  void setAnswer(const std::string& workspaceId, const std::string& method,
                 const google::protobuf::Message& response);
  // The same with any reply (a service error, say).
  void setReply(const std::string& workspaceId, const std::string& method, FakeReply reply);

 private:
  std::map<std::string, std::map<std::string, FakeReply>> _answers;  // workspace → method → reply
  std::set<std::string> _derived;                                    // workspaces of deriveFromStocks
};

// The report of `method` ("GetTurnover") for the request, worked out from the workspace's stocks, plans,
// catalogue and accounts; none for a method that is no report. Only under the state's lock.
std::optional<FakeReply> derivedReport(FakeServiceState& state, const FakeModel& model,
                                       const std::string& workspaceId, const std::string& method,
                                       const FakeCall& call);

}  // namespace test
