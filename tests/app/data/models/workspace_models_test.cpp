/*
 * Tests workspace details, members, invites, activity events and their pages by converting filled,
 * partly filled and empty messages. Each round-trip case pairs a message with its exact JSON and a
 * check on the domain value. The partly filled cases matter most: they fix which fields tell
 * "present but blank or zero" from "missing", a rule that differs from field to field. Times are
 * compared through the shared T1 and T2 instants and in several zones.
 */
#include "data/models/workspace_models.h"

#include <gtest/gtest.h>

#include <limits>

#include "api/pb/billing.pb.h"
#include "api/pb/workspaces.pb.h"
#include "support/round_trip.h"
#include "support/zoned_test.h"

namespace {

using test::expectLocal;
using test::kT1Micros;
using test::kT2Micros;

using WorkspaceModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(WorkspaceModelsTest);

// The JSON is flat while the entity is nested: the workspace's own fields stand at the top level
// next to owner_email and members_total, but the entity reaches them through d.workspace. Plan,
// subscription and balance stay nested in both and are left out when missing.
TEST_P(WorkspaceModelsTest, WorkspaceDetailRoundTrip) {
  zenmor::WorkspaceDetail full;
  // Points into the detail message, which owns it, so the setters below fill that message directly
  // and nothing has to be assigned back.
  auto* ws = full.mutable_workspace();
  ws->set_id("ws-1");
  ws->set_owner_id("u-1");
  ws->set_name("Склад");
  ws->set_description("главный");
  ws->set_is_active(true);
  ws->set_is_delete(true);
  ws->set_billing_blocked(true);
  test::setT1(ws->mutable_created_at());
  test::setT2(ws->mutable_updated_at());
  full.set_owner_email("o@b.ru");
  full.set_members_total(12);
  // One field is enough to make the sub-message present. Its remaining texts then appear as empty
  // strings and its flags as false, while unset times are omitted.
  full.mutable_subscription()->set_plan_id("pl-1");
  full.mutable_plan()->set_id("pl-1");
  full.mutable_balance()->set_amount("10");
  // Bits 63, 2 and 1 together: -9223372036854775808 plus 6 is -9223372036854775802, the number in
  // the expected JSON. A trip through a double would lose the low bits.
  full.set_caller_acl(std::numeric_limits<qint64>::min() | 0b110);

  zenmor::WorkspaceDetail emptyPlan;
  emptyPlan.mutable_plan();  // present, every field empty

  test::expectRoundTrips<WorkspaceDetailModel, zenmor::WorkspaceDetail>({
      {"every field", full,
       R"({"id":"ws-1","owner_id":"u-1","name":"Склад","description":"главный","is_active":true,)"
       R"("is_delete":true,"billing_blocked":true,"created_at":"@T1@","updated_at":"@T2@",)"
       R"("owner_email":"o@b.ru","members_total":12,)"
       R"("plan":{"id":"pl-1","name":"","description":"","price":"","is_active":false},)"
       R"("subscription":{"id":"","workspace_id":"","plan_id":"pl-1","status":"","auto_renew":false},)"
       R"("balance":{"workspace_id":"","amount":"10"},"caller_acl":-9223372036854775802})",
       [](const WorkspaceDetail& d) {
         EXPECT_EQ(d.workspace.id, "ws-1");
         EXPECT_EQ(d.workspace.ownerId, "u-1");
         EXPECT_EQ(d.workspace.description, QStringLiteral("главный"));
         EXPECT_TRUE(d.workspace.isActive);
         EXPECT_TRUE(d.workspace.isDelete);
         EXPECT_TRUE(d.workspace.billingBlocked);
         expectLocal(d.workspace.createdAt, kT1Micros);
         expectLocal(d.workspace.updatedAt, kT2Micros);
         EXPECT_EQ(d.ownerEmail, "o@b.ru");
         EXPECT_EQ(d.membersTotal, 12);
         // All three optionals are tested before the arrows below use them, and a failure leaves
         // the lambda there.
         ASSERT_TRUE(d.subscription && d.plan && d.balance);
         EXPECT_EQ(d.subscription->planId, "pl-1");
         EXPECT_EQ(d.plan->id, "pl-1");
         EXPECT_EQ(d.balance->amount, "10");
         EXPECT_EQ(d.callerAcl, std::numeric_limits<qint64>::min() | 0b110);
       }},
      {"plan present and empty", emptyPlan,
       R"({"id":"","owner_id":"","name":"","description":"","is_active":false,"is_delete":false,)"
       R"("billing_blocked":false,"owner_email":"","members_total":0,)"
       R"("plan":{"id":"","name":"","description":"","price":"","is_active":false},"caller_acl":0})",
       [](const WorkspaceDetail& d) {
         // Having a plan is decided by the presence of the sub-message, not by its content, so
         // this one exists with every text empty.
         ASSERT_TRUE(d.plan.has_value());
         EXPECT_TRUE(d.plan->name.isEmpty());
         EXPECT_FALSE(d.subscription.has_value());
       }},
      {"empty",
       {},
       R"({"id":"","owner_id":"","name":"","description":"","is_active":false,"is_delete":false,)"
       R"("billing_blocked":false,"owner_email":"","members_total":0,"caller_acl":0})",
       [](const WorkspaceDetail& d) {
         EXPECT_FALSE(d.plan.has_value());
         EXPECT_FALSE(d.subscription.has_value());
         EXPECT_FALSE(d.balance.has_value());
         // With no workspace in the message its texts are empty and its flags false, but its times
         // are absent rather than set to the epoch.
         EXPECT_FALSE(d.workspace.createdAt.has_value());
       }},
  });
}

// Avatar id and join time are optional and vanish from the JSON when unset. E-mail and name are
// always written, blank or not.
TEST_P(WorkspaceModelsTest, MemberRoundTrip) {
  zenmor::WorkspaceMember full;
  full.set_user_id("u-1");
  full.set_email("a@b.ru");
  // A blank name stays in the JSON as "", even in the otherwise complete case, unlike an optional
  // text that would be dropped.
  full.set_name("");
  full.set_acl(std::numeric_limits<qint64>::max());
  test::setT1(full.mutable_joined_at());
  full.set_online(true);
  full.set_avatar_id("ff00");
  test::expectRoundTrips<WorkspaceMemberModel, zenmor::WorkspaceMember>({
      {"every field", full,
       R"({"user_id":"u-1","email":"a@b.ru","name":"","acl":9223372036854775807,"joined_at":"@T1@",)"
       R"("online":true,"avatar_id":"ff00"})",
       [](const WorkspaceMember& m) {
         EXPECT_EQ(m.userId, "u-1");
         EXPECT_EQ(m.acl, std::numeric_limits<qint64>::max());
         expectLocal(m.joinedAt, kT1Micros);
         EXPECT_TRUE(m.online);
         // hasAvatar() goes with the id: true here, false in the empty case where the id is
         // missing.
         EXPECT_TRUE(m.hasAvatar());
       }},
      {"empty",
       {},
       R"({"user_id":"","email":"","name":"","acl":0,"online":false})",
       [](const WorkspaceMember& m) {
         EXPECT_FALSE(m.avatarId.has_value());
         EXPECT_FALSE(m.hasAvatar());
         EXPECT_FALSE(m.joinedAt.has_value());
       }},
  });
}

// Limit and use count are both optional: unset, they leave the JSON and are empty in the entity.
// The mask and the active flag are always written.
TEST_P(WorkspaceModelsTest, InviteRoundTrip) {
  zenmor::WorkspaceInvite full;
  full.set_id("inv-1");
  full.set_workspace_id("ws-1");
  full.set_created_by("u-1");
  full.set_token("JOIN-42");
  full.set_acl(6);
  // An explicit limit of 0 has to survive as 0. Dropping it as a default would make it look like
  // an invite with no limit field at all.
  full.set_max_uses(0);
  full.set_used_count(3);
  full.set_is_active(true);
  // Expiry takes the later-named instant and creation the first, so the checks below catch the two
  // being swapped.
  test::setT2(full.mutable_expires_at());
  test::setT1(full.mutable_created_at());
  test::expectRoundTrips<WorkspaceInviteModel, zenmor::WorkspaceInvite>({
      {"every field, limit 0 present", full,
       R"({"id":"inv-1","workspace_id":"ws-1","created_by":"u-1","token":"JOIN-42","acl":6,"max_uses":0,)"
       R"("used_count":3,"is_active":true,"expires_at":"@T2@","created_at":"@T1@"})",
       [](const WorkspaceInvite& i) {
         EXPECT_EQ(i.id, "inv-1");
         EXPECT_EQ(i.token, "JOIN-42");
         EXPECT_EQ(i.acl, 6);
         EXPECT_EQ(i.maxUses, 0);
         EXPECT_EQ(i.usedCount, 3);
         EXPECT_TRUE(i.isActive);
         expectLocal(i.expiresAt, kT2Micros);
         expectLocal(i.createdAt, kT1Micros);
       }},
      {"empty",
       {},
       R"({"id":"","workspace_id":"","created_by":"","token":"","acl":0,"is_active":false})",
       [](const WorkspaceInvite& i) {
         // Empty optionals, not zeros: a caller can tell an unreported count from a count of 0.
         EXPECT_FALSE(i.maxUses.has_value());
         EXPECT_FALSE(i.usedCount.has_value());
       }},
  });
}

// Two optional texts treat blank differently. A blank reason becomes missing, while a blank e-mail
// that was set is kept as an empty string.
TEST_P(WorkspaceModelsTest, ActivityEventRoundTrip) {
  zenmor::WorkspaceActivityEvent full;
  full.set_id("e-1");
  full.set_workspace_id("ws-1");
  full.set_user_id("u-1");
  full.set_action("member_added");
  full.set_reason("по заявке");
  test::setT1(full.mutable_created_at());
  // Present but empty on purpose; the expected JSON contains "user_email":"" for it.
  full.set_user_email("");
  full.set_user_name("Анна");
  zenmor::WorkspaceActivityEvent blankReason;
  // Marks the reason as set but blank. The expected JSON has no reason key, just as if it had not
  // been set.
  blankReason.set_reason("");
  test::expectRoundTrips<WorkspaceActivityEventModel, zenmor::WorkspaceActivityEvent>({
      {"every field, e-mail present and empty", full,
       R"({"id":"e-1","workspace_id":"ws-1","user_id":"u-1","action":"member_added","reason":"по заявке",)"
       R"("created_at":"@T1@","user_email":"","user_name":"Анна"})",
       [](const WorkspaceAuditEvent& e) {
         EXPECT_EQ(e.action, "member_added");
         EXPECT_EQ(e.reason, QStringLiteral("по заявке"));
         expectLocal(e.createdAt, kT1Micros);
         // Fails if the optional is empty, so it proves presence. Qt treats a null and an empty
         // QString as equal, so either would pass.
         EXPECT_EQ(e.userEmail, QString());
         EXPECT_EQ(e.userName, QStringLiteral("Анна"));
       }},
      {"empty", blankReason, R"({"id":"","workspace_id":"","action":""})",
       [](const WorkspaceAuditEvent& e) {
         EXPECT_FALSE(e.reason.has_value());
         EXPECT_FALSE(e.userEmail.has_value());
         EXPECT_FALSE(e.userName.has_value());
       }},
  });
}

TEST_P(WorkspaceModelsTest, PagesKeepTheirShapes) {
  zenmor::ListMembersResponse members;
  members.add_members()->set_user_id("u-1");
  members.add_members()->set_user_id("u-2");
  // The numbers match a real last page: 102 members at 100 per page make 2 pages, and the second
  // holds the remaining 2.
  members.set_total(102);
  members.set_page(2);
  members.set_limit(100);
  members.set_total_pages(2);
  const auto dto = ListMembersResponseDto::fromProto(members);
  ASSERT_EQ(dto.items.size(), 2);
  EXPECT_EQ(dto.items[1].userId, "u-2");
  const std::string json = dto.toJson().dump();
  // The last "]" closes the member list, so the rest is the page numbers, here with the total
  // first.
  EXPECT_EQ(json.substr(json.rfind("]") + 1), R"(,"total":102,"page":2,"limit":100,"total_pages":2})");
  // The workspace and invite pages use the same key order as the member page. With no items they
  // write an empty array under their own list name.
  EXPECT_EQ(ListWorkspacesDetailResponseDto::fromProto({}).toJson().dump(),
            R"({"workspaces":[],"total":0,"page":0,"limit":0,"total_pages":0})");
  EXPECT_EQ(ListInvitesResponseDto::fromProto({}).toJson().dump(),
            R"({"invites":[],"total":0,"page":0,"limit":0,"total_pages":0})");
}

}  // namespace
