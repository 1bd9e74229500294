// The operation table: the organisation registry, all with the user's token.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// The one tax number that the rows share; org and inns copy it, so it must be defined before them.
const QString orgsInn = test::heapText(u"7707083893");
// Designated initialisers must follow the order in which the fields are declared. Fields not named
// here keep their defaults. Create and Update send this same object, so both carry the same
// organisation.
const OrgModel org{
    .inn = orgsInn, .ogrn = test::heapText(u"1027700132195"), .fullName = test::heapText(u"ПАО Сбербанк")};
// Named here: GCC 12 destroys a braced temporary inside a co_await expression twice.
const QStringList inns{orgsInn};
// The list of states for the Search row, the only one that filters by state.
const QStringList active{test::heapText(u"ACTIVE")};
// Left at its defaults: the account rows are about the call and its token, not about the fields of
// an account.
const OrgBankAccountModel orgsAccount{};
// Default values as well, shared by the rows that create and update a branch.
const OrgBranchModel branch{};

// No row uses the context, which is why the parameter has no name: the requests are built from the
// constants above and literals. Rows do not prepare records in a fake either, so none may count on
// another having created the organisation, account or contact it names.
const test::ApiRowGroup orgsRows(
    "OrgsService",
    {
        {"List", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Sends the list request with its optional filters unset; Search below shows the filled
           // form.
           co_await c.listOrgs(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"Search", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Only the search text and the list of states are given. They are separated by unset
           // arguments, so a value moved by one place would become a different filter.
           co_await c.searchOrgs(QString(), std::nullopt, std::nullopt, test::heapText(u"Сбер"), std::nullopt,
                                 std::nullopt, active, std::nullopt);
         }},
        {"Get", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getOrg(QString(), orgsInn); }},
        {"ListINNs", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listINNs(QString()); }},
        {"Create", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.createOrg(QString(), org); }},
        {"Update", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.updateOrg(QString(), org); }},
        {"Delete", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteOrg(QString(), orgsInn); }},
        {"DeleteBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteOrgBatch(QString(), inns); }},
        {"FetchCreate", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.fetchCreate(QString(), orgsInn); }},
        {"FetchUpdate", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.fetchUpdate(QString(), orgsInn); }},
        {"FetchUpdateBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.fetchUpdateBatch(QString(), inns); }},
        {"ListBankAccounts", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The optional filters stay unset, leaving the organisation's number as the only
           // condition.
           co_await c.listBankAccounts(QString(), orgsInn, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt);
         }},
        {"CreateBankAccount", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The account comes before the organisation's number, the order of the parameters in
           // the update as well. Their types differ, so a swap would not compile.
           co_await c.createBankAccount(QString(), orgsAccount, orgsInn);
         }},
        {"UpdateBankAccount", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Sends the same default account as the creation.
           co_await c.updateBankAccount(QString(), orgsAccount, orgsInn);
         }},
        {"DeleteBankAccount", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // An account is deleted by its number, not by an object. Here the organisation comes
           // first, and both arguments are strings, so the order needs care.
           co_await c.deleteBankAccount(QString(), orgsInn, test::heapText(u"40702810900000000001"));
         }},
        {"ListBranches", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The same shape as ListBankAccounts: one organisation and five unset filters.
           co_await c.listBranches(QString(), orgsInn, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt);
         }},
        {"CreateBranch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.createBranch(QString(), branch, orgsInn); }},
        {"UpdateBranch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.updateBranch(QString(), branch, orgsInn); }},
        {"DeleteBranch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The branch is named by a code of nine digits passed as text, after the organisation's
           // number.
           co_await c.deleteBranch(QString(), orgsInn, test::heapText(u"773601001"));
         }},
        {"GetEmails", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getEmails(QString(), orgsInn); }},
        {"CreateEmail", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The address comes before the organisation's number, while the phone methods take the
           // number of the organisation first. Both are strings, so copying a call from one family
           // to the other would compile with its arguments exchanged.
           co_await c.createEmail(QString(), test::heapText(u"info@example.com"), orgsInn);
         }},
        {"UpdateEmail", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The new address stands before the old one, which is easy to reverse; a swap would ask
           // to replace an address with its predecessor.
           co_await c.updateEmail(QString(), orgsInn, test::heapText(u"new@example.com"),
                                  test::heapText(u"old@example.com"));
         }},
        {"DeleteEmail", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The address comes first again, as in CreateEmail but not as in UpdateEmail.
           co_await c.deleteEmail(QString(), test::heapText(u"info@example.com"), orgsInn);
         }},
        {"GetPhones", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getPhones(QString(), orgsInn); }},
        {"CreatePhone", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Here the organisation's number leads and the phone follows.
           co_await c.createPhone(QString(), orgsInn, test::heapText(u"+74950000000"));
         }},
        {"UpdatePhone", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The new phone, ending in 1, stands before the old one, ending in 0, the same order as
           // in UpdateEmail.
           co_await c.updatePhone(QString(), orgsInn, test::heapText(u"+74950000001"),
                                  test::heapText(u"+74950000000"));
         }},
        {"DeletePhone", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Names the phone that CreatePhone uses, but does not add it in this row.
           co_await c.deletePhone(QString(), orgsInn, test::heapText(u"+74950000000"));
         }},
    });

}  // namespace
