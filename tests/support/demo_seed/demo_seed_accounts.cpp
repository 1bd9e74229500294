// Demo accounts: one per kind of user the client has screens for.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"

namespace test {

void seedDemoAccounts(FakeBackend& backend, DemoSeed& seed) {
  // Bits of the service's system roles in an account's ACL mask.
  constexpr int64_t rootRole = int64_t{1} << 1;
  constexpr int64_t adminRole = int64_t{1} << 2;
  constexpr int64_t userRole = int64_t{1} << 3;
  const struct {
    DemoAccount DemoSeed::*slot;
    DemoAccount account;
    int64_t acl;
  } accounts[] = {
      {&DemoSeed::member,
       {{}, "member@zenmor.test", "demo-member-1", "Анна Демо", "member of the demo workspace"},
       userRole},
      {&DemoSeed::admin,
       {{}, "admin@zenmor.test", "demo-admin-1", "Ольга Админ", "administrator of the service"},
       adminRole},
      {&DemoSeed::root,
       {{}, "root@zenmor.test", "demo-root-1", "Роман Корнев", "root user of the service"},
       rootRole},
  };
  for (const auto& [slot, account, acl] : accounts) {
    DemoAccount& added = seed.*slot;
    added = account;
    added.id = backend.state().addAccount(
        {.email = account.email, .password = account.password, .name = account.name, .acl = acl});
  }
}

}  // namespace test
