#pragma once

#include "fake_backend/fake_area.h"

#include "api/pb/orgs.pb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// OrgsService: the organisation registry keyed by INN, in the order the organisations were stored,
// with their branches, bank accounts, phones and e-mails; and an outside company data source that
// Search reads beside the registry (its hits carry `source` "egrul", stored ones "db") and that
// FetchCreate and FetchUpdate copy from. Unknown INNs are refused with 40400.
class FakeOrgs : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock.
  void seedOrg(zenmor::Org org);
  void seedOutside(zenmor::Org org);
  std::optional<zenmor::Org> org(const std::string& inn);

  // For the areas that read the registry (copying into a workspace); the caller holds the lock.
  const zenmor::Org* findLocked(const std::string& inn) const;

 private:
  std::vector<zenmor::Org> _registry;           // reached under the state's lock
  std::map<std::string, zenmor::Org> _outside;  // by INN
};

}  // namespace test
