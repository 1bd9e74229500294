// Demo accounts: one per kind of user the client has screens for.
#include "demo_seed/demo_seed.h"

#include "fake_backend/fake_backend.h"

namespace test {

namespace {

// Bits of the service's system roles in an account's ACL mask.
constexpr int64_t rootRole = int64_t{1} << 1;
constexpr int64_t adminRole = int64_t{1} << 2;
constexpr int64_t userRole = int64_t{1} << 3;

DemoAccount add(FakeBackend& backend, DemoAccount account, int64_t acl) {
  account.id = backend.state().addAccount(
      {.email = account.email, .password = account.password, .name = account.name, .acl = acl});
  return account;
}

}  // namespace

void seedDemoAccounts(FakeBackend& backend, DemoSeed& seed) {
  seed.member = add(backend,
                    {.email = "member@zenmor.test",
                     .password = "demo-member-1",
                     .name = "Анна Демо",
                     .role = "member of the demo workspace"},
                    userRole);
  seed.admin = add(backend,
                   {.email = "admin@zenmor.test",
                    .password = "demo-admin-1",
                    .name = "Ольга Админ",
                    .role = "administrator of the service"},
                   adminRole);
  seed.root = add(backend,
                  {.email = "root@zenmor.test",
                   .password = "demo-root-1",
                   .name = "Роман Корнев",
                   .role = "root user of the service"},
                  rootRole);
}

}  // namespace test
