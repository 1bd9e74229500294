// The administrators' user accounts against the fake service: listing and selecting, creating and
// editing with their checks, blocking and deleting one account or the selection, the password and
// the avatar of an account.

#include <gtest/gtest.h>

#include "api/pb/common.pb.h"
#include "api/pb/root.pb.h"
#include "controller/apps/admin/member_list_controller.h"
#include "core/clock.h"
#include "fake_backend/fake_root.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/system_info_service.h"
#include "support/catalogue_controller_test.h"

namespace {

using test::runTask;

// Full gRPC method paths. The same string scripts an answer through queueReply and finds recorded
// calls through lastCall and callCount, so it has to match the path the client sends letter for
// letter.
constexpr const char* kListUsers = "/zenmor.RootService/ListUsers";
constexpr const char* kCreateUser = "/zenmor.RootService/CreateUser";
constexpr const char* kGetUser = "/zenmor.RootService/GetUser";
constexpr const char* kUpdateUser = "/zenmor.RootService/UpdateUser";
constexpr const char* kBlockArray = "/zenmor.RootService/BlockUsersArray";
constexpr const char* kUpload = "/zenmor.RootService/UploadUserAvatar";

// GoogleTest builds a new fixture for every test, so each one starts with a fresh controller: no
// rows, no selection, no flags left over. The services reached through instance() and the replaced
// clock are not fixture members and do not get this reset by themselves.
class MemberListControllerTest : public test::CatalogueControllerTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: at() throws when the account does not exist, so the
    // signed-in account must already be in the fake's model when its ACL is raised here.
    test::CatalogueControllerTest::SetUp();
    // The signed-in user administers the service (the fake's "admin" role, bit 2).
    backend.state().locked([&](test::FakeModel& model) { model.accounts.at(userId).acl = 4; });
  }
  void TearDown() override {
    // The replaced time source is static and would outlive the fixture, so a time fixed by one
    // test would leak into the next. Resetting it here also covers a test that an ASSERT ended
    // early.
    Clock::setForTesting({});
    test::CatalogueControllerTest::TearDown();
  }
  // `count` accounts "user00@example.com", "user01@…", named "Anna 00", "Boris 01", … in e-mail order,
  // after the signed-in "anna@example.ru".
  std::vector<std::string> seedUsers(int count) {
    // The returned ids stand in creation order, so ids[i] belongs to the account numbered i.
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
      // The leading zero makes text order equal number order: without it "user10" would sort
      // before "user2". This holds up to 99 accounts.
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      ids.push_back(backend.state().addAccount(
          {.email = "user" + n + "@example.com", .name = (i % 2 ? "Boris " : "Anna ") + n, .acl = 8}));
    }
    return ids;
  }
  QStringList loadedIds() const {
    QStringList ids;
    for (const User& user : controller.users()) ids.append(user.id);
    return ids;
  }

  MemberListController controller;
};

TEST_F(MemberListControllerTest, CreatingChecksTheInputSendsItCleanAndPutsTheAccountFirst) {
  // Three seeded accounts and the signed-in one make a total of 4 once the first page is loaded,
  // so the successful creation below must bring it to 5.
  seedUsers(3);
  runTask(controller.fetchPageForScroll(true));
  const qint64 totalBefore = controller.total;
  // Drops the ListUsers call of the page load, so that the zero count and the exact list of
  // methods below speak of the creations alone.
  backend.clearCalls();

  // Refused input: no request, the reason shown.
  const struct {
    const char* name;
    const char* email;
    const char* shown;
  } refused[] = {{"   ", "bob@example.com", "Enter the name and the e-mail address."},
                 {"Bob", "  ", "Enter the name and the e-mail address."},
                 {"Bob", "bad@", "Invalid e-mail address"},
                 {"", "bad@", "Enter the name and the e-mail address."}};
  // The last row is wrong in both fields and still gets the message about missing input, which
  // fixes the order of the checks: blanks first, then the form of the address.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.email);
    EXPECT_FALSE(runTask(controller.createUser(0, QString::fromUtf8(c.email), QString::fromUtf8(c.name))));
    EXPECT_EQ(lastShown().status, QStringLiteral("error"));
    EXPECT_EQ(lastShown().text, QString::fromUtf8(c.shown));
  }
  // Checked once after the loop, so a request sent by any of the four refused inputs would show up
  // here.
  EXPECT_EQ(backend.callCount(), 0);

  // The role "user" (bit 3) chosen: ACL 8; name trimmed, e-mail trimmed and lower-cased.
  const qint64 acl = MemberListController::aclFromBits({3});
  EXPECT_EQ(acl, 8);
  EXPECT_TRUE(
      runTask(controller.createUser(acl, QStringLiteral(" Alice@Example.COM "), QStringLiteral(" Alice "))));
  const auto request = backend.lastCall(kCreateUser)->requestAs<zenmor::CreateUserRequest>();
  EXPECT_EQ(request.email(), "alice@example.com");
  EXPECT_EQ(request.name(), "Alice");
  EXPECT_EQ(request.acl(), 8);
  // The language is not an argument of createUser; the controller adds it to the request itself.
  EXPECT_EQ(request.language(), "en");
  // There is no ListUsers here: the new row comes from reading the one account back, and the
  // loaded rows are kept instead of being fetched again.
  EXPECT_EQ(methodsOf(QStringLiteral("RootService")), (QStringList{"CreateUser", "GetUser"}));
  EXPECT_EQ(controller.users().first().name, QStringLiteral("Alice"));
  EXPECT_EQ(controller.users().first().email, QStringLiteral("alice@example.com"));
  EXPECT_EQ(controller.total, totalBefore + 1);
  // Rows changed in place ask the table for a re-sync. The other flag, reloadRequested, is for the
  // case where the controller does not have the new row, as in the next test.
  EXPECT_TRUE(controller.rowSyncRequested);
  EXPECT_FALSE(controller.isCreateUserSubmitting());
  EXPECT_EQ(lastShown().text, QStringLiteral("User created"));
}

TEST_F(MemberListControllerTest, ACreatedAccountThatCannotBeReadIsReportedCreatedAndTheListReloads) {
  seedUsers(2);
  runTask(controller.fetchPageForScroll(true));
  // The refusal is queued for GetUser alone, so CreateUser still reaches the fake and the account
  // really exists there.
  backend.queueReply(kGetUser, refusal());
  // The result is true although the read-back failed: the account has been created, and reporting
  // a failure would invite the administrator to create it a second time.
  EXPECT_TRUE(runTask(controller.createUser(0, QStringLiteral("carl@example.com"), QStringLiteral("Carl"))));
  EXPECT_EQ(lastShown().text, QStringLiteral("User created"));
  // Two seeded accounts and the signed-in one. Neither the rows nor the total count the new
  // account yet; the requested reload is what brings it in.
  EXPECT_EQ(controller.users().size(), 3);
  EXPECT_EQ(controller.total, 3);
  EXPECT_TRUE(controller.reloadRequested);

  // A refused creation changes nothing and says so.
  controller.reloadRequested = false;
  // The flag was cleared by hand just before, because a value left over from the first half would
  // hide what the refused creation does to it.
  backend.queueReply(kCreateUser, refusal());
  EXPECT_FALSE(runTask(controller.createUser(0, QStringLiteral("dora@example.com"), QStringLiteral("Dora"))));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.create_user.failed")));
  EXPECT_FALSE(controller.reloadRequested);
  EXPECT_FALSE(controller.isCreateUserSubmitting());
}

TEST_F(MemberListControllerTest, PagesSearchAndSelectAllUseTheServicesSearch) {
  seedUsers(24);  // 25 with the signed-in user
  // The argument true starts again from the first page and false asks for the next one. The result
  // pairs the page's rows with a flag that tells whether it was the last: 25 accounts give 20 rows
  // and false, then 5 rows and true.
  const auto [first, firstLast] = runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(first.size(), 20);
  EXPECT_FALSE(firstLast);
  const auto [second, secondLast] = runTask(controller.fetchPageForScroll(false));
  EXPECT_EQ(second.size(), 5);
  EXPECT_TRUE(secondLast);
  // Pages are appended to the loaded rows, 20 + 5, and do not replace them.
  EXPECT_EQ(controller.users().size(), 25);
  EXPECT_EQ(backend.lastCall(kListUsers)->requestAs<zenmor::ListUsersRequest>().page(), 2);

  // Select all under a search: one ListUserIds with the search, every id it names.
  controller.resetSearchState(QStringLiteral("ann"));
  runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(backend.lastCall(kListUsers)->requestAs<zenmor::ListUsersRequest>().search(), "ann");
  zenmor::UUIDArrayResponse answer;
  // 45 ids are more than the 25 accounts the fake holds, so a selection of 45 can only come from
  // this answer and not from the loaded rows.
  for (int i = 0; i < 45; ++i) answer.add_ids("id-" + std::to_string(i));
  backend.queueReply("/zenmor.RootService/ListUserIds", answer);
  // Clearing the recorded calls leaves the queued answer in place, so the order of these two lines
  // does not matter to the outcome.
  backend.clearCalls();
  runTask(controller.selectAllFiltered());
  EXPECT_EQ(methods(), QStringList{QStringLiteral("RootService/ListUserIds")});
  EXPECT_EQ(
      backend.lastCall("/zenmor.RootService/ListUserIds")->requestAs<zenmor::ListUserIdsRequest>().search(),
      "ann");
  EXPECT_EQ(controller.selectedUsersCount(), 45);

  // When the listing fails, the loaded accounts are selected and the failure shown.
  controller.deselectAllFiltered();
  controller.resetSearchState(QString());
  runTask(controller.fetchPageForScroll(true));
  backend.queueReply("/zenmor.RootService/ListUserIds", refusal());
  runTask(controller.selectAllFiltered());
  // The fallback reaches just the loaded first page: 20 of the 25 accounts.
  EXPECT_EQ(controller.selectedUsersCount(), 20);
  for (const User& user : controller.users()) EXPECT_TRUE(controller.isSelected(user.id));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.users_list.failed")));
  // The mark of a running select-all has to be taken back on failure too, otherwise the list would
  // look busy for good.
  EXPECT_FALSE(controller.isSelectingAll);
}

TEST_F(MemberListControllerTest, BulkActionsSendTheSelectionOnceAndReloadOrKeepItOnRefusal) {
  const auto ids = seedUsers(5);
  runTask(controller.fetchPageForScroll(true));
  // Accounts with gaps between them, so that an action taking a range or the first rows instead of
  // the selected ids would be noticed.
  for (int i : {0, 2, 4}) controller.setUserSelected(true, QString::fromStdString(ids[std::size_t(i)]));

  // Refused: the selection stays, nothing stays busy.
  backend.queueReply(kBlockArray, refusal());
  // The queued refusal is used up by this call. The same action repeated below reaches the fake
  // and succeeds, which is possible because the selection was kept.
  runTask(controller.blockSelectedUsers());
  EXPECT_EQ(controller.selectedUsersCount(), 3);
  EXPECT_FALSE(controller.hasBusyUsers());
  EXPECT_TRUE(controller.canRunBulk());
  EXPECT_TRUE(shownFailure(QStringLiteral("root.block_array.failed")));

  backend.clearCalls();
  runTask(controller.blockSelectedUsers());
  EXPECT_EQ(backend.callCount(kBlockArray), 1);
  const auto sent = backend.lastCall(kBlockArray)->requestAs<zenmor::UUIDArrayRequest>();
  // All three ids travel in one request; one call per account would fail the count above.
  EXPECT_EQ(sent.ids_size(), 3);
  EXPECT_EQ(lastShown().text, QStringLiteral("Blocked (3)"));
  EXPECT_EQ(controller.selectedUsersCount(), 0);
  // After a success the list is read again from page 1 and the selection is emptied, so the ids
  // just handled cannot be sent a second time by accident.
  EXPECT_EQ(backend.lastCall(kListUsers)->requestAs<zenmor::ListUsersRequest>().page(), 1);
  EXPECT_EQ(methodsOf(QStringLiteral("RootService")), (QStringList{"BlockUsersArray", "ListUsers"}));
  // Looks into the fake's own accounts, so the proof does not rest on the controller's rows or its
  // message.
  for (int i : {0, 2, 4}) EXPECT_TRUE(backend.state().account(ids[std::size_t(i)])->blocked);

  // Nothing selected: nothing sent, nothing shown.
  const std::size_t shownBefore = shown.size();
  backend.clearCalls();
  runTask(controller.unblockSelectedUsers());
  runTask(controller.deleteSelectedUsers());
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_EQ(shown.size(), shownBefore);
}

TEST_F(MemberListControllerTest, OneAccountBlockedUnblockedAndDeleted) {
  const auto ids = seedUsers(3);
  runTask(controller.fetchPageForScroll(true));
  const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
  // With the time fixed, the moment of blocking can be compared exactly instead of within a
  // tolerance.
  Clock::setForTesting([at] { return at; });
  // A copy, not a reference to the row: it keeps the unblocked state and the id while the row
  // itself is changed and later removed.
  const User first = *controller.findItem(QString::fromStdString(ids[0]));

  runTask(controller.toggleUserBlocked(first));
  // Read again from the list because the toggle is given the account as it now stands: with
  // blocked set, the next toggle goes to UnblockUser.
  User blocked = *controller.findItem(first.id);
  EXPECT_TRUE(blocked.blocked);
  EXPECT_EQ(blocked.blockedAt->toQDateTime(), at);
  EXPECT_EQ(lastShown().text, QStringLiteral("Blocked"));
  runTask(controller.toggleUserBlocked(blocked));
  EXPECT_FALSE(controller.findItem(first.id)->blocked);
  // Unblocking must empty the time as well, or the row would carry a blocking date for an account
  // that is not blocked.
  EXPECT_FALSE(controller.findItem(first.id)->blockedAt);
  EXPECT_EQ(backend.callCount("/zenmor.RootService/UnblockUser"), 1);

  // A deleted account leaves the list, the total and the selection.
  controller.setUserSelected(true, first.id);
  controller.setUserSelected(true, QString::fromStdString(ids[1]));
  EXPECT_TRUE(runTask(controller.deleteUser(first)));
  // Three seeded accounts and the signed-in one made 4; the total is lowered along with the
  // removed row.
  EXPECT_EQ(controller.total, 3);
  EXPECT_FALSE(controller.findItem(first.id));
  EXPECT_FALSE(controller.isSelected(first.id));
  // Two accounts were selected and one of them was deleted. The other stays selected, so a
  // deletion takes out just its own id.
  EXPECT_EQ(controller.selectedUsersCount(), 1);

  // A refused deletion keeps everything.
  const User second = *controller.findItem(QString::fromStdString(ids[1]));
  backend.queueReply("/zenmor.RootService/DeleteUser", refusal());
  EXPECT_FALSE(runTask(controller.deleteUser(second)));
  EXPECT_TRUE(controller.findItem(second.id));
  EXPECT_EQ(controller.total, 3);
  EXPECT_TRUE(shownFailure(QStringLiteral("root.delete_user.failed")));
  // The busy mark is released on the failure path too; a mark left behind would keep the account
  // looking occupied.
  EXPECT_FALSE(controller.isUserBusy(second.id));
}

TEST_F(MemberListControllerTest, AnEditKeepsTheRightsTheRoleListDoesNotShow) {
  // Bit 40 is not on the role list and bit 3 is "user". The qint64 operand is needed because
  // shifting a 32-bit int by 40 is undefined.
  const std::string id = backend.state().addAccount(
      {.email = "olga@example.com", .name = "Olga", .acl = (qint64(1) << 40) | (qint64(1) << 3)});
  runTask(controller.fetchPageForScroll(true));
  const User olga = *controller.findItem(QString::fromStdString(id));
  // Stops the test here when the roles were not loaded: with an empty role list editedAcl gives
  // back the old ACL, and the checks below would fail for a misleading reason.
  ASSERT_FALSE(controller.aclRoles().isEmpty());
  EXPECT_EQ(controller.listedBitsOf(olga), (QSet<int>{3}));

  // Role "admin" chosen instead of "user": bit 40 stays, bit 3 goes.
  const qint64 acl = controller.editedAcl(olga, {2});
  EXPECT_EQ(acl, (qint64(1) << 40) | 4);
  EXPECT_TRUE(runTask(
      controller.updateUserData(acl, QStringLiteral(" OLGA@example.com"), QStringLiteral(" Olga P "), olga)));
  const auto request = backend.lastCall(kUpdateUser)->requestAs<zenmor::UpdateUserRequest>();
  EXPECT_EQ(request.acl(), (qint64(1) << 40) | 4);
  EXPECT_EQ(request.email(), "olga@example.com");
  EXPECT_EQ(request.name(), "Olga P");
  EXPECT_EQ(controller.findItem(olga.id)->name, QStringLiteral("Olga P"));
  // The label is built from the saved ACL. Bit 40 is still set but has no name on the list, so
  // "admin" stands alone.
  EXPECT_EQ(controller.roleLabel(*controller.findItem(olga.id)), QStringLiteral("admin"));

  // Without a role list the edit sends the ACL as it was.
  SystemInfoService::instance().clear();
  backend.queueReply("/zenmor.InfoService/GetAclInfo", refusal());
  runTask(controller.loadUsers());
  ASSERT_TRUE(controller.aclRoles().isEmpty());
  const User current = *controller.findItem(olga.id);
  // No chosen bits would normally clear the listed roles. With no list there was nothing to choose
  // from, so the ACL has to come back whole, here bits 40 and 2.
  EXPECT_EQ(controller.editedAcl(current, {}), current.acl);
  EXPECT_EQ(controller.roleLabel(current), QString());

  // A refused edit changes no row.
  backend.queueReply(kUpdateUser, refusal());
  EXPECT_FALSE(
      runTask(controller.updateUserData(current.acl, current.email, QStringLiteral("Other"), current)));
  EXPECT_EQ(controller.findItem(olga.id)->name, QStringLiteral("Olga P"));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.update_user.failed")));
}

TEST_F(MemberListControllerTest, RoleLabelsFollowTheRoleListsOrderAndSkipBlankNames) {
  // The list is deliberately not in bit order, has a blank name at bit 5 and a name with blanks
  // around it at bit 1.
  SystemInfoService::instance().setAclList(
      {{QStringLiteral("user"), 3}, {QStringLiteral("  "), 5}, {QStringLiteral(" root "), 1}});
  // 2 | 8 | 32 sets bits 1, 3 and 5. Walking the list gives "user" for bit 3, skips the blank name
  // of bit 5 and ends with the trimmed "root" of bit 1, hence "user, root".
  backend.state().addAccount({.email = "a@example.com", .name = "A", .acl = 2 | 8 | 32});
  backend.state().addAccount({.email = "b@example.com", .name = "B", .acl = 1 << 6});
  runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(controller.roleLabel(controller.users().at(0)), QStringLiteral("user, root"));
  // Rights without an entry on the list give an empty label, not a number or a placeholder.
  EXPECT_EQ(controller.roleLabel(controller.users().at(1)), QString());
  // Bit 0 gives 1 and bit 63 is the sign bit, which makes the smallest qint64. 64 and -1 lie
  // outside the 64 bits and are ignored; shifting by them would be undefined.
  EXPECT_EQ(MemberListController::aclFromBits({0, 63, 64, -1}),
            qint64(1) | std::numeric_limits<qint64>::min());
}

TEST_F(MemberListControllerTest, APasswordIsSentAsTypedAndOnlyBlanksAreRefused) {
  const auto ids = seedUsers(1);
  const QString id = QString::fromStdString(ids[0]);
  // No list is loaded in this test: the password change works from the id alone. The blank check
  // stops the call before a request goes out.
  EXPECT_FALSE(runTask(controller.changePasswordAdmin(QStringLiteral("   "), id)));
  EXPECT_EQ(lastShown().text, QStringLiteral("Enter the new password."));
  EXPECT_EQ(backend.callCount("/zenmor.RootService/ChangePasswordAdmin"), 0);
  EXPECT_TRUE(runTask(controller.changePasswordAdmin(QStringLiteral(" new pass "), id)));
  // The blanks at both ends arrive unchanged, unlike those of names and e-mail addresses, because
  // they may be a deliberate part of a password.
  EXPECT_EQ(backend.state().account(ids[0])->password, " new pass ");
  EXPECT_EQ(lastShown().text, QStringLiteral("Password changed"));
}

TEST_F(MemberListControllerTest, AvatarsAreCheckedByNameAndSizeAndFollowTheSignedInUser) {
  const auto ids = seedUsers(1);
  runTask(controller.fetchPageForScroll(true));
  const QString other = QString::fromStdString(ids[0]);
  const QByteArray limit(MemberListController::kAvatarMaxBytes, 'x');

  // The first row has a permitted extension and is one byte too large. The others are tiny, so
  // their refusal can only come from the extension: unsupported, absent, or empty after the dot.
  const struct {
    const char* name;
    qsizetype size;
    const char* shown;
  } refused[] = {{"x.png", MemberListController::kAvatarMaxBytes + 1, "profile_avatar_too_large"},
                 {"x.bmp", 10, "profile_avatar_invalid_type"},
                 {"noext", 10, "profile_avatar_invalid_type"},
                 {"x.", 10, "profile_avatar_invalid_type"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(
        runTask(controller.uploadUserAvatar(QByteArray(c.size, 'x'), QString::fromUtf8(c.name), other)));
    EXPECT_EQ(lastShown().text, tr_(QString::fromUtf8(c.shown)));
  }
  EXPECT_EQ(backend.callCount(kUpload), 0);

  // Exactly 5 MiB with the extension in capitals passes; the row gets the new picture's id.
  EXPECT_TRUE(runTask(controller.uploadUserAvatar(limit, QStringLiteral("x.PNG"), other)));
  EXPECT_EQ(backend.callCount(kUpload), 1);
  const QString avatarId = *controller.findItem(other)->avatarId;
  EXPECT_EQ(avatarId.toStdString(), backend.state().account(ids[0])->avatarId);
  // peekAvatar answers directly, without a task to run, so the uploaded bytes are already at hand
  // for display.
  EXPECT_EQ(controller.peekAvatar(avatarId), limit);
  EXPECT_EQ(AuthService::instance().avatarId(), QString());  // someone else's picture

  // The signed-in user's own picture is also the session's.
  const QString self = QString::fromStdString(userId);
  // The escape ends before the P, which is not a hexadecimal digit, so the first byte is 0x89
  // followed by plain text.
  const QByteArray mine("\x89PNG mine");
  EXPECT_TRUE(runTask(controller.uploadUserAvatar(mine, QStringLiteral("me.webp"), self)));
  EXPECT_EQ(AuthService::instance().avatarBytes(), mine);
  EXPECT_FALSE(AuthService::instance().avatarId().isEmpty());
  // Deleting one's own picture has to clear both the bytes and the id kept by the session; either
  // one left over would point to a picture that is gone.
  EXPECT_TRUE(runTask(controller.deleteUserAvatar(self)));
  EXPECT_FALSE(AuthService::instance().avatarBytes());
  EXPECT_TRUE(AuthService::instance().avatarId().isEmpty());

  // The picture is downloaded for the edit dialog; a missing one gives nothing.
  EXPECT_EQ(runTask(controller.loadUserAvatarBytes(other, avatarId)), limit);
  EXPECT_TRUE(runTask(controller.deleteUserAvatar(other)));
  EXPECT_FALSE(controller.findItem(other)->hasAvatar());
  // A picture that cannot be found comes back as an empty optional, not as an exception, so the
  // caller has to test the result before using it.
  EXPECT_EQ(runTask(controller.loadUserAvatarBytes(other, QStringLiteral("0123"))), std::nullopt);
}

TEST_F(MemberListControllerTest, TheServiceDecidesAboutRights) {
  const auto ids = seedUsers(2);
  runTask(controller.fetchPageForScroll(true));
  const User first = *controller.findItem(QString::fromStdString(ids[0]));
  // The signed-in user loses the administrator's role on the service: every change is refused there.
  backend.state().locked([&](test::FakeModel& model) { model.accounts.at(userId).acl = 8; });
  runTask(controller.toggleUserBlocked(first));
  // The row is not marked as blocked ahead of the answer, or it would now show a state the service
  // refused.
  EXPECT_FALSE(controller.findItem(first.id)->blocked);
  EXPECT_EQ(lastShown().status, QStringLiteral("error"));
  EXPECT_EQ(lastShown().text, QStringLiteral("Access denied"));
  EXPECT_EQ(controller.users().size(), 3);
}

}  // namespace
