// The demo data as a whole: an area that seeds later must not replace what an earlier one stored
// under the same key.

#include <gtest/gtest.h>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_orgs.h"

namespace {

TEST(DemoSeedTest, TheRegistryKeepsEachAreasOrganisationsUnderTheirOwnInns) {
  test::FakeBackend backend;
  const test::DemoSeed seed = test::seedDemo(backend);
  auto& registry = backend.state().area<test::FakeOrgs>();
  auto& workspace = backend.state().area<test::FakeWsOrgs>();

  // The administrators' registry, as its own area seeds it.
  const struct {
    const char* inn;
    const char* name;
  } registryOrgs[] = {
      {"7707083893", "ПАО Сбербанк"},
      {"7736207543", "ООО «Яндекс»"},
      {"5029069967", "ООО «Металлснаб»"},
      {"2310031475", "ПАО «Магнит»"},
  };
  for (const auto& expected : registryOrgs) {
    const auto org = registry.org(expected.inn);
    ASSERT_TRUE(org.has_value()) << expected.inn;
    EXPECT_EQ(org->short_name(), expected.name) << expected.inn;
  }

  // The workspace's organisations, and the registry's records they were copied from.
  for (const char* inn : {"7736481521", "6671043821", "3528039178", "2310275640"}) {
    const auto own = workspace.org(seed.workspaceId, inn);
    const auto source = registry.org(inn);
    ASSERT_TRUE(own.has_value() && source.has_value()) << inn;
    EXPECT_EQ(own->short_name(), source->short_name()) << inn;
  }
}

}  // namespace
