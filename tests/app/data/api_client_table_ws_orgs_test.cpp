// The operation table: the workspace's organisations and their sub-records.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// Shared by the organisation rows and by those of its bank accounts, branches, emails and phones,
// where it says which organisation the record belongs to. Nothing has to exist under it in the
// fake, which answers this service with an empty OK.
const QString wsOrgsInn = test::heapText(u"7707083893");
const QString kpp = test::heapText(u"773601001");
const QString wsOrgsAccount = test::heapText(u"40702810900000000001");
const QString bik = test::heapText(u"044525225");
// Ends in 225 like bik above; change the two together to keep them a matching pair.
const QString corr = test::heapText(u"30101810400000000225");

// In active mode the same row goes out with a different token per state: the user's token when no
// workspace is connected, the workspace token when both pairs are held. Signed out, it must fail
// with no call made. The reply is empty each time, so the client also has to turn an empty message
// into a result without failing.
const test::ApiRowGroup wsOrgs(
    "WsOrgsService",
    {
        {"List", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsOrgs(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"Get", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getWsOrg(QString(), wsOrgsInn); }},
        {"CopyGlobal", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.copyGlobalOrg(QString(), wsOrgsInn); }},
        {"Update", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Arguments go by position: after the first one come three absent values, the name, the
           // key of the organisation, then six more absent values. A parameter added to the client
           // method needs its place in this run, or the later values shift.
           co_await c.updateWsOrg(QString(), std::nullopt, std::nullopt, std::nullopt,
                                  test::heapText(u"ООО Ромашка"), wsOrgsInn, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"Delete", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteWsOrg(QString(), wsOrgsInn); }},
        {"DeleteBatch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The list is a named local because of the GCC 12 double destruction of braced
           // temporaries inside a co_await expression. It lives in the coroutine frame until the
           // call has finished.
           const QStringList ids = QStringList{wsOrgsInn};
           co_await c.deleteWsOrgBatch(QString(), ids);
         }},
        {"ListBankAccounts", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsBankAccounts(QString(), wsOrgsInn, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt);
         }},
        {"CreateBankAccount", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Six texts in a row: bank name, bik, corr, organisation, kpp, account. The compiler
           // cannot tell them apart and the test does not look at the payload, so keep them in
           // step with the client's signature. UpdateBankAccount takes the same order.
           co_await c.createWsBankAccount(QString(), test::heapText(u"Банк"), bik, corr, wsOrgsInn, kpp,
                                          wsOrgsAccount);
         }},
        {"UpdateBankAccount", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateWsBankAccount(QString(), test::heapText(u"Банк"), bik, corr, wsOrgsInn, kpp,
                                          wsOrgsAccount);
         }},
        {"DeleteBankAccount", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The organisation and the account are enough to name the record here; bik, corr and
           // kpp are left out.
           co_await c.deleteWsBankAccount(QString(), wsOrgsInn, wsOrgsAccount);
         }},
        {"ListBranches", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsBranches(QString(), wsOrgsInn, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt);
         }},
        {"CreateBranch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsBranch(QString(), test::heapText(u"Москва"), wsOrgsInn, kpp);
         }},
        {"UpdateBranch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Same argument order as CreateBranch: the text first, then the organisation and kpp,
           // the two values DeleteBranch also passes.
           co_await c.updateWsBranch(QString(), test::heapText(u"Москва"), wsOrgsInn, kpp);
         }},
        {"DeleteBranch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteWsBranch(QString(), wsOrgsInn, kpp); }},
        {"GetEmails", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getWsEmails(QString(), wsOrgsInn); }},
        {"CreateEmail", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsEmail(QString(), test::heapText(u"a@example.com"), wsOrgsInn);
         }},
        {"UpdateEmail", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Here the organisation comes before the addresses, while CreateEmail and DeleteEmail
           // put the address first. Don't copy the argument order from one row to another.
           co_await c.updateWsEmail(QString(), wsOrgsInn, test::heapText(u"b@example.com"),
                                    test::heapText(u"a@example.com"));
         }},
        {"DeleteEmail", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteWsEmail(QString(), test::heapText(u"a@example.com"), wsOrgsInn);
         }},
        {"GetPhones", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getWsPhones(QString(), wsOrgsInn); }},
        {"CreatePhone", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsPhone(QString(), wsOrgsInn, test::heapText(u"+7 900"));
         }},
        {"UpdatePhone", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Two phone texts follow the organisation, the one used by CreatePhone and DeletePhone
           // standing last. Swapped, they would still compile.
           co_await c.updateWsPhone(QString(), wsOrgsInn, test::heapText(u"+7 901"),
                                    test::heapText(u"+7 900"));
         }},
        {"DeletePhone", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteWsPhone(QString(), wsOrgsInn, test::heapText(u"+7 900"));
         }},
    });

}  // namespace
