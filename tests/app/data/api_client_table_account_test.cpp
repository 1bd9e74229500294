// The operation table: sign-in, the own account, the role lists, the health check and the legal bundle.
#include "data/api_client.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"
#include "domain/entities/legal.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// Used by the rows for registration, verification, resending and password reset. Login takes its
// address and password from the context instead, since they have to belong together.
const QString email = test::heapText(u"boris@example.com");

// The rows hold functions, so building the group sends nothing; a call is made only when a row's
// function is run with a client. The group name does not settle the token mode: Logout, LogoutWs
// and ValidAccessToken are user rows, the others here are open. The client and context arrive by
// reference and must outlive the returned task.
const test::ApiRowGroup auth(
    "AuthService",
    {
        {"Login", TokenMode::open, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.login(x.email, x.password); }},
        {"Register", TokenMode::open, 20,
         [](ApiClient& c, const Context&) -> Task {
           // A named local stays in the coroutine's frame until the awaited call has finished.
           const LegalAcceptance none;
           co_await c.registerUser(email, test::heapText(u"ru"), none, test::heapText(u"Борис"),
                                   test::heapText(u"Secret-2"));
         }},
        {"RefreshToken", TokenMode::open, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Both tokens are taken from one spare sign-in, so the access token and the refresh
           // token sent belong to the same pair.
           const test::FakeTokenPair spare = x.spareSignIn();
           co_await c.refreshToken(QString::fromStdString(spare.accessToken),
                                   QString::fromStdString(spare.refreshToken));
         }},
        {"VerifyEmail", TokenMode::open, 20,
         [](ApiClient& c, const Context&) { return c.verifyEmail(test::heapText(u"123456"), email); }},
        {"ResendVerificationEmail", TokenMode::open, 45,
         [](ApiClient& c, const Context&) {
           // This call already yields a task without a result and is returned as it is. Calls that
           // yield a value are awaited in a small coroutine that drops it, so that every row has
           // the same type.
           return c.resendVerificationEmail(email, test::heapText(u"ru"));
         }},
        {"RequestPasswordReset", TokenMode::open, 45,
         [](ApiClient& c, const Context&) { return c.requestPasswordReset(email, test::heapText(u"en")); }},
        {"Logout", TokenMode::user, 20, [](ApiClient& c, const Context&) { return c.logout(QString()); }},
        {"LogoutWs", TokenMode::user, 20, [](ApiClient& c, const Context&) { return c.logoutWs(QString()); }},
        {"ValidAccessToken", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.validAccessToken(QString()); }},
        {"OAuthStart", TokenMode::open, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.oauthStart(test::heapText(u"yandex"), test::heapText(u"zenmor://oauth"));
         }},
        {"OAuthComplete", TokenMode::open, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Only the first and fifth arguments carry text. The other five are passed as absent,
           // which is not the same as passing empty strings.
           co_await c.oauthComplete(test::heapText(u"code"), std::nullopt, std::nullopt, std::nullopt,
                                    test::heapText(u"yandex"), std::nullopt, std::nullopt);
         }},
    });

// Every operation in this group is a user row, so a new one that works without a signed-in user
// would be the first exception.
const test::ApiRowGroup user(
    "UserService",
    {
        {"GetCurrentUser", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getCurrentUser(QString()); }},
        {"UpdateName", TokenMode::user, 20,
         [](ApiClient& c, const Context&) { return c.updateName(QString(), test::heapText(u"Анна")); }},
        {"ChangePassword", TokenMode::user, 20,
         [](ApiClient& c, const Context&) {
           // The new password goes in twice, ahead of the differing third one. All the arguments
           // are strings, so a swapped order would still compile.
           return c.changePassword(QString(), test::heapText(u"New-1"), test::heapText(u"New-1"),
                                   test::heapText(u"Secret-1"));
         }},
        {"BlockSelf", TokenMode::user, 20,
         [](ApiClient& c, const Context&) { return c.blockSelf(QString()); }},
        {"UploadAvatar", TokenMode::user, 180,
         [](ApiClient& c, const Context&) -> Task {
           // The content is just the three letters, not an image, so this row exercises the upload
           // call and not any handling of pictures.
           co_await c.uploadAvatar(QString(), QByteArray("png"), test::heapText(u"me.png"));
         }},
        {"DeleteAvatar", TokenMode::user, 20,
         [](ApiClient& c, const Context&) { return c.deleteAvatar(QString()); }},
        {"DownloadAvatar", TokenMode::user, 180,
         [](ApiClient& c, const Context& x) -> Task { co_await c.downloadAvatar(QString(), x.userId); }},
    });

// Both role lists are open rows. Their results are awaited and dropped, so a row shows whether the
// call succeeds, not what it returned.
const test::ApiRowGroup info("InfoService",
                             {
                                 {"GetAclInfo", TokenMode::open, 20,
                                  [](ApiClient& c, const Context&) -> Task { co_await c.getAclInfo(); }},
                                 {"GetAclWsInfo", TokenMode::open, 20,
                                  [](ApiClient& c, const Context&) -> Task { co_await c.getAclWsInfo(); }},
                             });

// The health check has a group of its own because rows are grouped under the name of their
// service, even when there is just one.
const test::ApiRowGroup check("CheckService",
                              {
                                  {"Health", TokenMode::open, 20,
                                   [](ApiClient& c, const Context&) -> Task { co_await c.health(); }},
                              });

const test::ApiRowGroup legal("LegalService", {
                                                  {"GetCurrentBundle", TokenMode::open, 20,
                                                   [](ApiClient& c, const Context&) -> Task {
                                                     // The bundle itself is discarded; an exception from
                                                     // the call still passes through the co_await to
                                                     // whoever runs the row.
                                                     co_await c.getCurrentLegalBundle();
                                                   }},
                                              });

}  // namespace
