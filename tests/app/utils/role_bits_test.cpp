// Role bits by name: the service's role list decides, the fixed defaults fill in for roles it does
// not name.

#include <gtest/gtest.h>

#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/ws_acl_info_service.h"
#include "utils/acl_role_bits.h"
#include "utils/ws_acl_role_bits.h"

namespace {

class RoleBitsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SystemInfoService::instance().clear();
    WsAclInfoService::instance().clear();
  }
};

TEST_F(RoleBitsTest, WithoutARoleListTheDefaultsAnswer) {
  EXPECT_EQ(AclRoleBits::root(), 1);
  EXPECT_EQ(AclRoleBits::admin(), 2);
  EXPECT_EQ(AclRoleBits::user(), 3);
  EXPECT_EQ(AclRoleBits::privileged(), QList<int>({1, 2}));
  EXPECT_EQ(WsAclRoleBits::manager(), 1);
  EXPECT_EQ(WsAclRoleBits::assistant(), 2);
  EXPECT_EQ(WsAclRoleBits::owner(), 3);
  EXPECT_EQ(WsAclRoleBits::managerOrAbove(), QList<int>({3, 2, 1}));
}

TEST_F(RoleBitsTest, TheRoleListNamesTheBitsWhateverTheCaseAndBlanks) {
  SystemInfoService::instance().setAclList(
      {{QStringLiteral(" Root "), 5}, {QStringLiteral("USER"), 9}, {QStringLiteral("root"), 7}});
  WsAclInfoService::instance().setAclWsList(
      {{QStringLiteral("Owner"), 12}, {QStringLiteral(" manager"), 10}});
  // The first role of a name wins; a role the list does not name keeps its default.
  EXPECT_EQ(AclRoleBits::root(), 5);
  EXPECT_EQ(AclRoleBits::user(), 9);
  EXPECT_EQ(AclRoleBits::privileged(), QList<int>({5, 2}));
  EXPECT_EQ(WsAclRoleBits::managerOrAbove(), QList<int>({12, 2, 10}));
  // Each read follows the list as it is now.
  SystemInfoService::instance().clear();
  EXPECT_EQ(AclRoleBits::root(), 1);
}

}  // namespace
