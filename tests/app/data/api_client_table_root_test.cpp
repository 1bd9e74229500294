// The operation table: the administration of user accounts, all with the user's token. The rootRows that
// change an account change the signed-in one only in ways the other rootRows do not notice.
#include "data/api_client.h"
#include "data/models/user_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// The rows that block, unblock or delete aim at this fixed id, not at the context's user, so the
// account whose token the calls need stays usable.
const QString stranger = test::heapText(u"7f1c2d9e-0000-4000-8000-0000000000c1");
// Named here: GCC 12 destroys a braced temporary inside a co_await expression twice.
const QStringList strangers{stranger};
// The hex escape ends at P, which is no hex digit, so the literal is one byte 0x89 and three
// letters. The length 4 is given explicitly and must change with the literal.
const QByteArray image("\x89PNG", 4);

// The avatar upload alone has the long deadline, since it sends a file; removing the avatar sends
// none and keeps 20.
const test::ApiRowGroup rootRows(
    "RootService",
    {
        {"ListUsers", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Leaves the optional filters unset.
           co_await c.listUsers(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"ListUserIds", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listUserIds(QString(), std::nullopt); }},
        {"GetUser", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.getUser(QString(), x.userId); }},
        {"CreateUser", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Creates a separate account with its own address, so the signed-in user is not
           // touched.
           co_await c.createUser(QString(), 0, test::heapText(u"new@example.com"), test::heapText(u"ru"),
                                 test::heapText(u"Новый"));
         }},
        {"UpdateUser", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // 8 | 4 sets two separate bits and gives 12. The address is the one the user already
           // has, so the update leaves the sign-in address alone and only the name and the number
           // can change.
           co_await c.updateUser(QString(), 8 | 4, x.email, test::heapText(u"Анна Иванова"), x.userId);
         }},
        {"BlockUser", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.blockUser(QString(), stranger); }},
        {"UnblockUser", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.unblockUser(QString(), stranger); }},
        {"DeleteUser", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteUser(QString(), stranger); }},
        {"BlockUsersArray", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.blockUsersArray(QString(), strangers); }},
        {"UnblockUsersArray", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.unblockUsersArray(QString(), strangers); }},
        {"DeleteUsersArray", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteUsersArray(QString(), strangers); }},
        {"ChangePasswordAdmin", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Sets the password the user already has, so later sign-ins with the context's password
           // still work.
           co_await c.changePasswordAdmin(QString(), x.password, x.userId);
         }},
        {"UploadUserAvatar", TokenMode::user, 180,
         [](ApiClient& c, const Context& x) -> Task {
           // Acts on the signed-in user's own avatar, which the other rows do not read.
           co_await c.uploadUserAvatar(QString(), image, test::heapText(u"a.png"), x.userId);
         }},
        {"DeleteUserAvatar", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.deleteUserAvatar(QString(), x.userId); }},
    });

}  // namespace
