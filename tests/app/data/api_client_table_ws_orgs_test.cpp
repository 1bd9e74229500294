// The operation table: the workspace's organisations and their sub-records.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/org_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
const QString inn = QStringLiteral("7707083893");
const QString kpp = QStringLiteral("773601001");
const QString account = QStringLiteral("40702810900000000001");
const QString bik = QStringLiteral("044525225");
const QString corr = QStringLiteral("30101810400000000225");

const test::ApiRowGroup wsOrgs(
    "WsOrgsService",
    {
        {"List", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsOrgs(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"Get", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getWsOrg(QString(), inn); }},
        {"CopyGlobal", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.copyGlobalOrg(QString(), inn); }},
        {"Update", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateWsOrg(QString(), std::nullopt, std::nullopt, std::nullopt,
                                  QStringLiteral("ООО Ромашка"), inn, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"Delete", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteWsOrg(QString(), inn); }},
        {"DeleteBatch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           const QStringList ids = QStringList{inn};
           co_await c.deleteWsOrgBatch(QString(), ids);
         }},
        {"ListBankAccounts", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsBankAccounts(QString(), inn, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt);
         }},
        {"CreateBankAccount", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsBankAccount(QString(), QStringLiteral("Банк"), bik, corr, inn, kpp, account);
         }},
        {"UpdateBankAccount", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateWsBankAccount(QString(), QStringLiteral("Банк"), bik, corr, inn, kpp, account);
         }},
        {"DeleteBankAccount", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteWsBankAccount(QString(), inn, account);
         }},
        {"ListBranches", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsBranches(QString(), inn, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt);
         }},
        {"CreateBranch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsBranch(QString(), QStringLiteral("Москва"), inn, kpp);
         }},
        {"UpdateBranch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateWsBranch(QString(), QStringLiteral("Москва"), inn, kpp);
         }},
        {"DeleteBranch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteWsBranch(QString(), inn, kpp); }},
        {"GetEmails", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getWsEmails(QString(), inn); }},
        {"CreateEmail", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsEmail(QString(), QStringLiteral("a@example.com"), inn);
         }},
        {"UpdateEmail", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateWsEmail(QString(), inn, QStringLiteral("b@example.com"),
                                    QStringLiteral("a@example.com"));
         }},
        {"DeleteEmail", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteWsEmail(QString(), QStringLiteral("a@example.com"), inn);
         }},
        {"GetPhones", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getWsPhones(QString(), inn); }},
        {"CreatePhone", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsPhone(QString(), inn, QStringLiteral("+7 900"));
         }},
        {"UpdatePhone", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateWsPhone(QString(), inn, QStringLiteral("+7 901"), QStringLiteral("+7 900"));
         }},
        {"DeletePhone", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteWsPhone(QString(), inn, QStringLiteral("+7 900"));
         }},
    });

}  // namespace
