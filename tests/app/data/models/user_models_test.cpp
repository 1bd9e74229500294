/*
 * Covers the models for users, avatars, roles, tokens, sign-in steps, legal documents and service
 * health. Messages are filled in, converted with fromProto, and compared as JSON, as domain
 * values, or both. Tests of types that carry times, together with the avatar metadata, run in
 * several zones through the zoned fixture; the rest are plain tests. fullUser is the common source
 * for the single-user and page tests, and userReply wraps it because a single user arrives inside
 * a reply.
 */
#include "data/models/user_models.h"

#include <gtest/gtest.h>

#include <limits>

#include "api/pb/auth.pb.h"
#include "api/pb/check.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/info.pb.h"
#include "api/pb/legal.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/user.pb.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "support/round_trip.h"
#include "support/zoned_test.h"

namespace {

using test::expectLocal;
using test::kT1Micros;
using test::kT2Micros;

// The two instants alternate between the time fields, so a mix-up between, say, creation and
// update shows as a wrong value. Changing a value here means changing the expected JSON of two
// cases in the round trip too.
zenmor::User fullUser() {
  zenmor::User user;
  user.set_id("u-1");
  user.set_email("a@b.ru");
  user.set_vemail(true);
  test::setT1(user.mutable_vemail_at());
  user.set_name("Анна");
  user.set_acl(std::numeric_limits<qint64>::min());  // bit 63 only
  user.set_blocked(true);
  test::setT2(user.mutable_created_at());
  test::setT1(user.mutable_updated_at());
  test::setT2(user.mutable_blocked_at());
  user.set_avatar_id("ab12");
  user.set_has_password(true);
  test::setT1(user.mutable_last_login_at());
  return user;
}

// In the round trip UserModel reads the whole reply, not the bare user, so a test user has to be
// wrapped first.
zenmor::UserResponse userReply(const zenmor::User& user) {
  zenmor::UserResponse reply;
  *reply.mutable_user() = user;
  return reply;
}

using UserModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(UserModelsTest);

TEST_P(UserModelsTest, UserRoundTrip) {
  zenmor::User blankAvatar = fullUser();
  // An avatar id that is set but blank must count as none: the key leaves the JSON, the optional
  // is empty and hasAvatar() is false.
  blankAvatar.set_avatar_id("");
  // All bits except 63, the complement of the mask in fullUser. Together the two cases show that
  // neither end of the signed 64-bit range is clipped or rounded.
  blankAvatar.set_acl(std::numeric_limits<qint64>::max());
  test::expectRoundTrips<UserModel, zenmor::UserResponse>({
      {"every field", userReply(fullUser()),
       R"({"id":"u-1","email":"a@b.ru","name":"Анна","acl":-9223372036854775808,"blocked":true,"vemail":true,)"
       R"("vemail_at":"@T1@","created_at":"@T2@","updated_at":"@T1@","blocked_at":"@T2@",)"
       R"("last_login_at":"@T1@","avatar_id":"ab12","has_password":true})",
       [](const User& u) {
         EXPECT_EQ(u.id, "u-1");
         EXPECT_EQ(u.email, "a@b.ru");
         EXPECT_EQ(u.name, QStringLiteral("Анна"));
         // The mask with just the top bit is negative as a signed number, so it must not be
         // rejected or treated as zero.
         EXPECT_EQ(u.acl, std::numeric_limits<qint64>::min());
         EXPECT_TRUE(u.blocked);
         EXPECT_TRUE(u.vemail);
         expectLocal(u.vemailAt, kT1Micros);
         expectLocal(u.createdAt, kT2Micros);
         expectLocal(u.updatedAt, kT1Micros);
         expectLocal(u.blockedAt, kT2Micros);
         expectLocal(u.lastLoginAt, kT1Micros);
         EXPECT_EQ(u.avatarId, "ab12");
         EXPECT_TRUE(u.hasAvatar());
         EXPECT_TRUE(u.hasPassword);
       }},
      {"blank avatar, largest mask", userReply(blankAvatar),
       R"({"id":"u-1","email":"a@b.ru","name":"Анна","acl":9223372036854775807,"blocked":true,"vemail":true,)"
       R"("vemail_at":"@T1@","created_at":"@T2@","updated_at":"@T1@","blocked_at":"@T2@",)"
       R"("last_login_at":"@T1@","has_password":true})",
       [](const User& u) {
         EXPECT_EQ(u.acl, std::numeric_limits<qint64>::max());
         EXPECT_FALSE(u.avatarId.has_value());
         EXPECT_FALSE(u.hasAvatar());
       }},
      {"reply without a user", zenmor::UserResponse(),
       R"({"id":"","email":"","name":"","acl":0,"blocked":false,"vemail":false,"has_password":false})",
       [](const User& u) {
         // A reply with no user in it still yields a usable value with empty texts, false flags
         // and no times, not an error.
         EXPECT_TRUE(u.id.isEmpty());
         EXPECT_FALSE(u.createdAt.has_value());
         EXPECT_FALSE(u.avatarId.has_value());
         EXPECT_FALSE(u.hasPassword);
       }},
  });
}

// List items are bare users, unlike the single reply, yet they become the same kind of item: the
// first keeps its avatar id and the second needs nothing but an id.
TEST_P(UserModelsTest, UsersPageKeepsItemsAndNumbers) {
  zenmor::UsersListResponse reply;
  *reply.add_users() = fullUser();
  reply.add_users()->set_id("u-2");
  // The page numbers do not fit together: this total with a limit of 2 would need far more than 7
  // pages. They must come out as received, since nothing is recomputed from them.
  reply.set_total(std::numeric_limits<qint64>::max());
  reply.set_page(3);
  reply.set_limit(2);
  reply.set_total_pages(7);
  const auto dto = UsersListPaginatedDto::fromProto(reply);
  ASSERT_EQ(dto.items.size(), 2);
  EXPECT_EQ(dto.items[0].avatarId, "ab12");
  EXPECT_EQ(dto.items[1].id, "u-2");
  EXPECT_EQ(dto.total, std::numeric_limits<qint64>::max());
  const std::string json = dto.toJson().dump();
  // Taking the first "]" is enough because a user's JSON contains no arrays. If one were added,
  // this would cut inside an item and rfind would be needed.
  EXPECT_EQ(json.substr(json.find("]") + 1),
            R"(,"page":3,"limit":2,"total":9223372036854775807,"total_pages":7})");
  EXPECT_EQ(UsersListPaginatedDto::fromProto({}).toJson().dump(),
            R"({"users":[],"page":0,"limit":0,"total":0,"total_pages":0})");
}

// The size is optional, so an explicit 0 is written as "size":0 while a size that was never set
// leaves no key. Content type and file name are left out in the same way.
TEST_P(UserModelsTest, AvatarRoundTrip) {
  zenmor::AvatarResponse full;
  full.set_id("ab12");
  full.set_content_type("image/png");
  full.set_size(std::numeric_limits<qint64>::max());
  full.set_filename("me.png");
  zenmor::AvatarResponse zeroSize;
  zeroSize.set_id("ab12");
  // Looks redundant but is the point of the case: assigning 0 marks the field as present.
  zeroSize.set_size(0);
  test::expectRoundTrips<AvatarModel, zenmor::AvatarResponse>({
      {"every field", full,
       R"({"id":"ab12","content_type":"image/png","size":9223372036854775807,"filename":"me.png"})",
       [](const UserAvatar& a) { EXPECT_EQ(a.id, "ab12"); }},
      {"size 0 present", zeroSize, R"({"id":"ab12","size":0})", [](const UserAvatar&) {}},
      {"empty", {}, R"({"id":""})", [](const UserAvatar& a) { EXPECT_TRUE(a.id.isEmpty()); }},
  });
  // The missing size is checked on the model itself, as the entity checks above look at nothing
  // but the id.
  EXPECT_FALSE(AvatarModel::fromProto({}).size.has_value());
}

TEST(UserModelsPlainTest, AvatarContentKeepsTheBytes) {
  zenmor::AvatarContentResponse reply;
  // Six bytes including a zero in the middle; without the explicit length the copy would stop
  // after "PNG" and lose the last two.
  reply.set_data(std::string("\x89PNG\0\x01", 6));
  reply.set_content_type("image/png");
  EXPECT_EQ(AvatarContentDto::fromProto(reply).data, QByteArray("\x89PNG\0\x01", 6));
  EXPECT_TRUE(AvatarContentDto::fromProto({}).data.isEmpty());
}

// A role holds the number of its bit, not the mask: 63 stays 63 and is not turned into 1 << 63.
TEST(UserModelsPlainTest, AclRolesKeepBitNumbersAndOrder) {
  zenmor::AclInfoResponse reply;
  auto* root = reply.add_roles();
  root->set_name("root");
  root->set_bit(63);
  // No bit is set for this role, so it reads as 0, which is itself a valid bit number. The entity
  // has no separate state for a missing bit.
  reply.add_roles()->set_name("user");
  QList<AclRole> roles;
  // Appending in a loop keeps the roles in the order of the reply, which the index checks below
  // rely on.
  for (const auto& role : reply.roles()) roles.append(AclRoleModel::fromProto(role).toDomain());
  const SystemInfo info{roles};
  ASSERT_EQ(info.aclList.size(), 2);
  EXPECT_EQ(info.aclList[0].name, "root");
  EXPECT_EQ(info.aclList[0].bit, 63);
  EXPECT_EQ(info.aclList[1].name, "user");
  EXPECT_EQ(info.aclList[1].bit, 0);
  EXPECT_TRUE(SystemInfo().aclList.isEmpty());
}

// The pair goes from message to model to entity and back to a model through toModel. The two
// tokens have different texts, so swapping them at any step is noticed.
TEST(UserModelsPlainTest, TokenPairsCrossBothWaysUnchanged) {
  zenmor::TokenPairResponse reply;
  reply.set_access_token("a.b.c");
  reply.set_refresh_token("r.s.t");
  const TokenPairModel model = TokenPairModel::fromProto(reply);
  EXPECT_EQ(model.toJson().dump(), R"({"access_token":"a.b.c","refresh_token":"r.s.t"})");
  const TokenPair pair = model.toDomain();
  EXPECT_EQ(pair.accessToken, "a.b.c");
  EXPECT_EQ(pair.refreshToken, "r.s.t");
  const TokenPairModel back = toModel(pair);
  EXPECT_EQ(back.accessToken, "a.b.c");
  EXPECT_EQ(back.refreshToken, "r.s.t");
  EXPECT_EQ(TokenPairModel::fromProto({}).toJson().dump(), R"({"access_token":"","refresh_token":""})");
  // Keeps the model constructible from a plain brace list, access token first and refresh token
  // second. Reordering the fields or adding a constructor could break callers written this way.
  const TokenPairModel aggregate{QStringLiteral("x"), QStringLiteral("y")};
  EXPECT_EQ(aggregate.refreshToken, "y");
}

TEST(UserModelsPlainTest, OAuthSteps) {
  zenmor::OAuthStartResponse start;
  start.set_authorize_url("https://oauth.example/authorize?x=1");
  start.set_state("st");
  const OAuthStartResult started = OAuthStartModel::fromProto(start).toDomain();
  EXPECT_EQ(started.authorizeUrl, "https://oauth.example/authorize?x=1");
  EXPECT_EQ(started.state, "st");

  struct Case {
    const char* name;
    bool needsLegal;
    const char* pendingId;
    const char* access;
    const char* refresh;
    // True when both tokens are non-empty. One token alone is not enough, and neither is a pending
    // id that waits for the legal step.
    bool hasTokens;
  } cases[] = {
      {"tokens", false, "", "a", "r", true},
      {"no refresh token", false, "", "a", "", false},
      {"no access token", false, "", "", "r", false},
      {"legal first", true, "p-1", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zenmor::OAuthCompleteResponse reply;
    // The fields are independent copies: the flag does not clear the tokens, nor do tokens clear
    // the pending id.
    reply.set_needs_legal(c.needsLegal);
    reply.set_pending_id(c.pendingId);
    reply.set_access_token(c.access);
    reply.set_refresh_token(c.refresh);
    const OAuthCompleteResult result = OAuthCompleteModel::fromProto(reply).toDomain();
    EXPECT_EQ(result.needsLegal, c.needsLegal);
    EXPECT_EQ(result.pendingId, c.pendingId);
    EXPECT_EQ(result.accessToken, c.access);
    EXPECT_EQ(result.refreshToken, c.refresh);
    EXPECT_EQ(result.hasTokens(), c.hasTokens);
  }
}

TEST(UserModelsPlainTest, LegalBundleKeepsKindVersionAndTitleInOrder) {
  zenmor::LegalBundleResponse reply;
  reply.set_bundle_id("b-1");
  reply.set_version("2024.1");
  // Set so that the message is realistic, but no check reads it; the same goes for the document
  // ids in the loop.
  reply.set_description("ignored");
  for (const char* kind : {"offer", "cookie"}) {
    auto* doc = reply.add_documents();
    doc->set_id("ignored");
    doc->set_kind(kind);
    doc->set_version("3");
    // The first operand has to be a std::string, because two C strings cannot be joined with +.
    doc->set_title(std::string("Title ") + kind);
  }
  const LegalBundle bundle = legalBundleFromProto(reply);
  EXPECT_EQ(bundle.bundleId, "b-1");
  EXPECT_EQ(bundle.version, "2024.1");
  ASSERT_EQ(bundle.documents.size(), 2);
  // The second document is checked field by field, which covers both the order of the list and the
  // copy of each text.
  EXPECT_EQ(bundle.documents[1].kind, "cookie");
  EXPECT_EQ(bundle.documents[1].version, "3");
  EXPECT_EQ(bundle.documents[1].title, "Title cookie");
  EXPECT_TRUE(legalBundleFromProto({}).documents.isEmpty());
}

// The checks are inserted as db, cache but expected as cache, db. A protobuf map has no defined
// iteration order, so the model has to sort by key for its JSON to be stable.
TEST(UserModelsPlainTest, HealthKeepsVersionAndChecks) {
  zenmor::HealthResponse reply;
  reply.set_status("ok");
  reply.set_version("2.4.0");
  (*reply.mutable_checks())["db"] = "ok";
  (*reply.mutable_checks())["cache"] = "slow";
  const HealthResponseModel model = HealthResponseModel::fromProto(reply);
  EXPECT_EQ(model.toJson().dump(),
            R"({"status":"ok","version":"2.4.0","checks":{"cache":"slow","db":"ok"}})");
  EXPECT_EQ(model.toDomain().version, "2.4.0");
  // With no checks the JSON has an empty object, not null and not a missing key.
  EXPECT_EQ(HealthResponseModel::fromProto({}).toJson().dump(), R"({"status":"","version":"","checks":{}})");
  EXPECT_TRUE(HealthResponseModel::fromProto({}).toDomain().version.isEmpty());
}

}  // namespace
