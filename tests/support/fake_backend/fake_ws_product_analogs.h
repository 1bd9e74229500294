#pragma once

#include "fake_backend/fake_area.h"

#include "api/pb/ws_products.pb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// The analog links of WsProductsService, per workspace (the workspace of the bearer token): a link
// from a product to its analog, listed for both ends; seen from the analog's end it comes with
// `inverted` set. The names and models of both ends are read from the workspace's products when
// listed. Creating a link needs both products; a member whose workspace ACL is named and holds none of
// the owner, assistant and manager bits is refused (40300) when creating or deleting one.
class FakeWsProductAnalogs : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  // Seeding (tests and the demo), under the state's lock; the link's id (made up when empty).
  std::string seedAnalog(const std::string& workspaceId, zenmor::ProductAnalog analog);
  // The stored links of the workspace, in the order created.
  std::vector<zenmor::ProductAnalog> analogs(const std::string& workspaceId);

 private:
  std::map<std::string, std::vector<zenmor::ProductAnalog>> _links;  // by workspace id, under the lock
  int64_t _clock = 1767225600;                                       // 2026-01-01
};

}  // namespace test
