#pragma once

#include "fake_backend/fake_area.h"

#include "api/pb/ws_orgs.pb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// WsOrgsService: each workspace's own copies of registry organisations (the workspace of the bearer
// token; a user token is refused with 21028), keyed by INN in the order they were added, with their
// branches, bank accounts, phones and e-mails. CopyGlobal copies a registry organisation of FakeOrgs.
// DeleteBatch deletes what it can and answers the number deleted with one error text for each INN it
// kept (unknown, or refused as failInBatches says).
class FakeWsOrgs : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock.
  void seedOrg(const std::string& workspaceId, zenmor::WsOrg org);
  std::optional<zenmor::WsOrg> org(const std::string& workspaceId, const std::string& inn);
  // DeleteBatch keeps the organisation of this INN and reports `error` for it, as the service does
  // for one still in use.
  void failInBatches(const std::string& inn, const std::string& error);

  // For the areas that read a workspace's organisations; the caller holds the lock.
  const zenmor::WsOrg* findLocked(const std::string& workspaceId, const std::string& inn);

 private:
  std::map<std::string, std::vector<zenmor::WsOrg>> _stores;  // by workspace id, under the state's lock
  std::map<std::string, std::string> _batchFailures;          // INN → error text, under the lock
};

}  // namespace test
