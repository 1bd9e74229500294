// The demo is a new user's first look at the product: what its screens are told must add up. Read as the
// client reads it, through the repositories against the seeded fake: the balances are what the journal
// adds up to, the reports say what the stocks and the catalogue say, the supply plans are of the
// catalogue's products, the tariffs have a name each, every member has a name, every stock's
// organisation is one of the workspace's, the notices, issues and conversions come from the days before
// the demo started, and what the user books now is dated now.
#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

#include "data/refreshing_api_client.h"
#include "data/repositories/billing_repository_impl.h"
#include "data/repositories/issues_repository_impl.h"
#include "data/repositories/notifications_repository_impl.h"
#include "data/repositories/products_repository_impl.h"
#include "data/repositories/talvex_repository_impl.h"
#include "data/repositories/workspace_repository_impl.h"
#include "data/repositories/ws_orgs_repository_impl.h"
#include "data/repositories/ws_reports_repository_impl.h"
#include "data/repositories/ws_stocks_repository_impl.h"
#include "data/repositories/ws_supply_plans_repository_impl.h"
#include "demo_seed/demo_seed.h"
#include "domain/usecases/billing_use_cases.h"
#include "domain/usecases/issues_use_cases.h"
#include "domain/usecases/notifications_use_cases.h"
#include "domain/usecases/products_use_cases.h"
#include "domain/usecases/talvex_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "domain/usecases/ws_orgs_use_cases.h"
#include "domain/usecases/ws_reports_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "domain/usecases/ws_supply_plans_use_cases.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_session_test.h"
#include "helpers/utils/decimal_text.h"
#include "support/run_task.h"

namespace {

// Quantities compare as numbers: "40" and "40.0" are one balance.
decimal_text::Decimal number(const QString& text) {
  const auto value = decimal_text::parse(text);
  EXPECT_TRUE(value.has_value()) << "not a number: " << text.toStdString();
  return value.value_or(decimal_text::Decimal{});
}

QString plain(const decimal_text::Decimal& value) {
  return decimal_text::shortText(decimal_text::toPlainText(value));
}

// Per product name, a quantity in plain notation; zero quantities are left out.
using Quantities = std::map<QString, QString>;

void add(std::map<QString, decimal_text::Decimal>& sums, const QString& key,
         const decimal_text::Decimal& value) {
  sums[key] = decimal_text::add(sums[key], value);
}

const decimal_text::Decimal minusOne = decimal_text::parseOrZero(u"-1");

Quantities plainNonZero(const std::map<QString, decimal_text::Decimal>& sums) {
  Quantities out;
  for (const auto& [key, value] : sums)
    if (!value.isZero()) out[key] = plain(value);
  return out;
}

class DemoSeedAgreementTest : public test::FakeSessionTest {
 protected:
  void SetUp() override {
    test::FakeSessionTest::SetUp();
    session.signIn(seed.member.id);
    session.connectWorkspace(seed.member.id, seed.workspaceId);
    for (const Stock& top : test::runTask(stocks.listTopLevelStocks()))
      for (const Stock& stock : test::runTask(stocks.listStockSubtree(top.id))) allStocks.append(stock);
    for (qint64 page = 1;; ++page) {
      const PaginatedJournalFull part = test::runTask(stocks.listJournalFull(page, std::nullopt));
      journal += part.items;
      if (part.items.isEmpty() || journal.size() >= part.total) break;
    }
  }

  // What the stocks screen shows of a stock, per product name.
  Quantities balances(const QString& stockId) {
    std::map<QString, decimal_text::Decimal> sums;
    for (const StockProductEntry& entry : test::runTask(stocks.getStockBalances(stockId)))
      add(sums, entry.productName, number(entry.balance));
    return plainNonZero(sums);
  }

  // What the journal adds up to on a stock, per product name: every line moves its quantity into its
  // debit stock and out of its credit stock; a storno line moves back what the line it cancels moved.
  Quantities journalSums(const QString& stockId) {
    std::map<QString, decimal_text::Decimal> sums;
    for (const StockJournalFull& line : journal) {
      const decimal_text::Decimal quantity = number(line.quantity);
      if (line.stockDtId == stockId) add(sums, line.productName, quantity);
      if (line.stockKtId == stockId) add(sums, line.productName, decimal_text::multiply(quantity, minusOne));
    }
    return plainNonZero(sums);
  }

  // The catalogue's description of a product as a report row's product block shows it.
  struct Described {
    QString model, article, manufacturer, unit;
    bool operator==(const Described&) const = default;
  };
  std::map<QString, Described> catalogueByName() {
    std::map<QString, Described> out;
    const PaginatedProducts page = test::runTask(products.listProducts(100, 1, std::nullopt));
    for (const Product& product : page.items) {
      Described described{product.model.value_or(QString()), product.article.value_or(QString()), QString(),
                          product.units ? product.units->base.name : QString()};
      if (product.manufacturer && !product.manufacturer->inn.isEmpty()) {
        const WsOrg org = test::runTask(orgs.getWsOrg(product.manufacturer->inn));
        described.manufacturer = org.shortName.value_or(org.fullName);
      }
      out[product.name] = described;
    }
    return out;
  }
  static Described describedByReport(const ReportProductInfo& product) {
    return {product.productModel, product.productArticle, product.manufacturer.shortName, product.unitName()};
  }

  const Stock& stockAt(const QString& path) const {
    for (const Stock& stock : allStocks)
      if (stock.path == path) return stock;
    static const Stock none;
    ADD_FAILURE() << "no stock at " << path.toStdString();
    return none;
  }

  // Wide enough for all of the demo's history, as a period the user could pick.
  const QString from = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
  const QString to = QDate::currentDate().toString(Qt::ISODate);

  test::DemoSeed seed = test::seedDemo(backend);
  WsStocksUseCases stocks{std::make_shared<WsStocksRepositoryImpl>(session.authorizedClient)};
  WsReportsUseCases reports{std::make_shared<WsReportsRepositoryImpl>(session.authorizedClient)};
  WsSupplyPlansUseCases plans{std::make_shared<WsSupplyPlansRepositoryImpl>(session.authorizedClient)};
  ProductsUseCases products{std::make_shared<ProductsRepositoryImpl>(session.authorizedClient)};
  WsOrgsUseCases orgs{std::make_shared<WsOrgsRepositoryImpl>(session.authorizedClient)};
  BillingUseCases billing{std::make_shared<BillingRepositoryImpl>(session.authorizedClient)};
  IssuesUseCases issues{std::make_shared<IssuesRepositoryImpl>(session.authorizedClient)};
  NotificationsUseCases notifications{std::make_shared<NotificationsRepositoryImpl>(
      session.authorizedClient, [] { return QStringLiteral("ru"); })};
  TalvexUseCases talvex{std::make_shared<TalvexRepositoryImpl>(session.authorizedClient)};
  WorkspaceUseCases workspaces{std::make_shared<WorkspaceRepositoryImpl>(
      session.authorizedClient, session.baseClient, session.wsTokens)};
  QList<Stock> allStocks;
  QList<StockJournalFull> journal;
};

TEST_F(DemoSeedAgreementTest, EveryStocksBalancesAreWhatItsJournalAddsUpTo) {
  ASSERT_GE(allStocks.size(), 4);
  ASSERT_GE(journal.size(), 10);
  for (const Stock& stock : allStocks) {
    SCOPED_TRACE(stock.name.toStdString());
    const Quantities shown = balances(stock.id);
    EXPECT_EQ(shown, journalSums(stock.id));
    for (const auto& [product, balance] : shown)
      EXPECT_FALSE(number(balance).negative) << product.toStdString() << " " << balance.toStdString();
  }
}

TEST_F(DemoSeedAgreementTest, TheReportsSayWhatTheStocksJournalAndCatalogueSay) {
  const std::map<QString, Described> catalogue = catalogueByName();
  const auto expectCatalogued = [&](const ReportProductInfo& product) {
    SCOPED_TRACE(product.productName.toStdString());
    ASSERT_TRUE(catalogue.count(product.productName)) << "not in the catalogue";
    EXPECT_EQ(describedByReport(product), catalogue.at(product.productName));
  };

  for (const Stock& stock : allStocks) {
    SCOPED_TRACE(stock.name.toStdString());
    const Quantities shown = balances(stock.id);
    // The balance of the chosen stocks, and the turnover of the period: what the stocks screen shows.
    Quantities reported;
    for (const StockBalanceEntry& row :
         test::runTask(reports.getMultiStockBalance({stock.id}, {{stock.id, stock.name}})).entries) {
      expectCatalogued(row.product);
      reported[row.product.productName] = plain(number(row.balance));
    }
    EXPECT_EQ(reported, shown);
    Quantities closing;
    for (const TurnoverEntry& row : test::runTask(reports.getTurnover(from, to, stock.id)).entries) {
      expectCatalogued(row.product);
      EXPECT_TRUE(number(row.openingBalance).isZero()) << "the demo's history begins within the period";
      if (!number(row.closingBalance).isZero())
        closing[row.product.productName] = plain(number(row.closingBalance));
    }
    EXPECT_EQ(closing, shown);

    // A count and its difference, for each inventory line of the stock.
    int counted = 0;
    for (const StockJournalFull& line : journal)
      if (line.isInventory && !line.stornoId && (line.stockDtId == stock.id || line.stockKtId == stock.id))
        ++counted;
    const InventoryReport inventory = test::runTask(reports.getInventoryReport(from, to, stock.id));
    EXPECT_EQ(inventory.entries.size(), counted);
    for (const InventoryReportEntry& row : inventory.entries) {
      expectCatalogued(row.product);
      EXPECT_EQ(plain(decimal_text::add(number(row.beforeQty), number(row.diffQty))),
                plain(number(row.afterQty)));
    }
  }

  // The organisation's balance adds up its stocks.
  const Stock& main = stockAt(QStringLiteral("1"));
  std::map<QString, decimal_text::Decimal> organisation;
  for (const Stock& stock : allStocks)
    if (stock.inn == main.inn)
      for (const auto& [product, balance] : balances(stock.id)) add(organisation, product, number(balance));
  Quantities reported;
  for (const StockBalanceEntry& row : test::runTask(reports.getOrgBalance(main.inn)).entries)
    reported[row.product.productName] = plain(number(row.balance));
  EXPECT_EQ(reported, plainNonZero(organisation));

  // The storno report lists the journal's storno lines; the activity counts the member's lines.
  int stornos = 0;
  for (const StockJournalFull& line : journal) stornos += line.stornoId ? 1 : 0;
  const StornoReport storno = test::runTask(reports.getStornoReport(from, to));
  ASSERT_EQ(storno.entries.size(), stornos);
  ASSERT_GT(stornos, 0);
  for (const StornoReportEntry& row : storno.entries) expectCatalogued(row.product);
  const UserActivityReport activity = test::runTask(reports.getUserActivity(from, to));
  ASSERT_EQ(activity.entries.size(), 1);
  EXPECT_EQ(activity.entries[0].userEmail, QString::fromStdString(seed.member.email));
  EXPECT_EQ(activity.entries[0].operationCount, journal.size());
  EXPECT_EQ(activity.entries[0].stornoCount, stornos);
}

TEST_F(DemoSeedAgreementTest, TheSupplyPlansAreOfTheCataloguesProductsAndTheirFulfilmentOfTheBalances) {
  const std::map<QString, Described> catalogue = catalogueByName();
  int positions = 0;
  for (const QString& path : {QStringLiteral("1"), QStringLiteral("1.1")}) {
    const Stock& target = stockAt(path);
    SCOPED_TRACE(target.name.toStdString());
    std::map<QString, decimal_text::Decimal> planned;
    for (const SupplyPlan& position : test::runTask(plans.listSupplyPlansPaginated(target.id)).items) {
      ++positions;
      SCOPED_TRACE(position.productName.toStdString());
      ASSERT_TRUE(catalogue.count(position.productName)) << "not in the catalogue";
      EXPECT_EQ((Described{position.productModel, position.productArticle, position.manufacturerName,
                           position.unitName}),
                catalogue.at(position.productName));
      const Product product = test::runTask(products.getProduct(position.productId));
      EXPECT_EQ(product.name, position.productName) << "the position's product id names another product";
      add(planned, position.productName, number(position.plannedQty));
    }
    const Quantities shown = balances(target.id);
    const SupplyFulfillmentReport fulfilment = test::runTask(reports.getSupplyFulfillment(target.id));
    EXPECT_EQ(fulfilment.entries.size(), planned.size());
    for (const SupplyFulfillmentEntry& row : fulfilment.entries) {
      SCOPED_TRACE(row.product.productName.toStdString());
      EXPECT_EQ(plain(number(row.plannedQty)), plain(planned[row.product.productName]));
      const auto balance = shown.find(row.product.productName);
      EXPECT_EQ(plain(number(row.balanceQty)),
                balance == shown.end() ? QStringLiteral("0") : balance->second);
    }
  }
  EXPECT_GE(positions, 5);
}

TEST_F(DemoSeedAgreementTest, EveryTariffPlanHasANameOfItsOwn) {
  QStringList names;
  for (const BillingPlan& plan : test::runTask(billing.listPlans(100)).items) names << plan.name;
  ASSERT_GE(names.size(), 5);
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
      << names.join(u", ").toStdString();
}

TEST_F(DemoSeedAgreementTest, EveryMemberHasANameAndEveryStocksOrganisationIsTheWorkspaces) {
  const PaginatedMembers members =
      test::runTask(workspaces.listMembers(100, QString::fromStdString(seed.workspaceId)));
  ASSERT_GE(members.items.size(), 5);
  for (const WorkspaceMember& member : members.items)
    EXPECT_FALSE(member.name.trimmed().isEmpty())
        << "a member without a name: " << member.email.toStdString();

  // The stock tree shows its organisation by INN, and a new sub-stock is made in it: the workspace holds
  // that organisation.
  for (const Stock& stock : allStocks) {
    SCOPED_TRACE(stock.name.toStdString());
    ASSERT_FALSE(stock.inn.isEmpty());
    EXPECT_NO_THROW(test::runTask(orgs.getWsOrg(stock.inn))) << "no organisation " << stock.inn.toStdString();
  }
}

// The journal names the organisation of each stock's INN as the workspace holds it (the receiving
// organisation of every entry once stayed empty for ООО «Демо-Склад»).
TEST_F(DemoSeedAgreementTest, TheJournalNamesTheOrganisationOfEveryStocksInn) {
  ASSERT_FALSE(journal.isEmpty());
  int named = 0;
  for (const StockJournalFull& entry : journal) {
    SCOPED_TRACE(entry.id.toStdString());
    const struct {
      std::optional<QString> inn;
      std::optional<QString> org;
    } sides[] = {{entry.stockDtInn, entry.stockDtOrgName}, {entry.stockKtInn, entry.stockKtOrgName}};
    for (const auto& side : sides) {
      if (!side.inn || side.inn->isEmpty()) continue;
      const WsOrg org = test::runTask(orgs.getWsOrg(*side.inn));
      EXPECT_EQ(side.org.value_or(QString()), org.shortName.value_or(org.fullName));
      ++named;
    }
  }
  EXPECT_GT(named, 0);
  EXPECT_EQ(journal.front().stockDtOrgName.value_or(journal.front().stockKtOrgName.value_or(QString())),
            QStringLiteral("ООО «Демо-Склад»"));
}

// What the member reads first (the bell, the issues, the converter's history) happened in the days before
// the demo started, never on a fixed date of its own.
TEST_F(DemoSeedAgreementTest, NoticesIssuesAndConversionsAreFromTheDaysBeforeTheDemo) {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 monthAgo = now - 30 * 86400;
  const auto expectRecent = [&](const std::optional<MicroDateTime>& at, const QString& what) {
    ASSERT_TRUE(at.has_value()) << what.toStdString();
    const qint64 seconds = at->toQDateTime().toSecsSinceEpoch();
    EXPECT_GE(seconds, monthAgo) << what.toStdString() << " "
                                 << at->toQDateTime().toString(Qt::ISODate).toStdString();
    EXPECT_LE(seconds, now) << what.toStdString() << " "
                            << at->toQDateTime().toString(Qt::ISODate).toStdString();
  };

  for (const test::DemoAccount& account : seed.accounts()) {
    SCOPED_TRACE(account.email);
    session.signIn(account.id);
    const PaginatedNotifications inbox = test::runTask(notifications.list(100, 1));
    ASSERT_GE(inbox.items.size(), 3);
    for (const AppNotification& notice : inbox.items) expectRecent(notice.createdAt, notice.title);
  }
  session.signIn(seed.admin.id);
  const PaginatedIssues all = test::runTask(issues.listAll(100, 1, std::nullopt));
  ASSERT_GE(all.items.size(), 10);
  for (const UserIssue& issue : all.items) {
    expectRecent(issue.createdAt, issue.summary);
    for (const IssueComment& comment : issue.comments) expectRecent(comment.createdAt, comment.body);
  }
  session.signIn(seed.member.id);
  const PaginatedTalvexConversions history = test::runTask(talvex.listConversions());
  ASSERT_GE(history.items.size(), 1);
  for (const TalvexConversion& conversion : history.items)
    expectRecent(conversion.createdAt, conversion.name);
}

// The demo workspace's first subscription, which ended twenty days before the demo, began on the day
// the demo started: it "ended" before it began. Every subscription of the member's workspaces begins
// before it ends, and none begins later than now.
TEST_F(DemoSeedAgreementTest, EverySubscriptionBeginsBeforeItEnds) {
  const QDateTime now = QDateTime::currentDateTime();
  const PaginatedWorkspaceDetails mine = test::runTask(workspaces.listWorkspacesPaginated(1, std::nullopt));
  ASSERT_GE(mine.items.size(), 3);
  int seen = 0;
  for (const WorkspaceDetail& detail : mine.items) {
    const SubscriptionsList list = test::runTask(billing.listSubscriptions(detail.workspace.id));
    for (const BillingSubscription& subscription : list.items) {
      SCOPED_TRACE(detail.workspace.name.toStdString() + " " + subscription.planId.toStdString());
      ASSERT_TRUE(subscription.startedAt && subscription.expiresAt);
      EXPECT_LT(subscription.startedAt->toQDateTime(), subscription.expiresAt->toQDateTime())
          << subscription.startedAt->toQDateTime().toString(Qt::ISODate).toStdString() << " to "
          << subscription.expiresAt->toQDateTime().toString(Qt::ISODate).toStdString();
      EXPECT_LE(subscription.startedAt->toQDateTime(), now);
      ++seen;
    }
  }
  EXPECT_GE(seen, 4);
}

// The demo's service runs on the real time once its data is seeded: an entry booked now is dated now,
// after the history, not on the fake's fixed first day.
TEST_F(DemoSeedAgreementTest, WhatTheMemberBooksOnTheDemosServiceIsDatedNow) {
  struct RealTime {
    RealTime() { test::fakeClockRealTime() = true; }
    ~RealTime() { test::fakeClockRealTime() = false; }
  } realTime;
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  test::runTask(stocks.createJournalEntry(
      std::nullopt, QStringLiteral("Приход"), QString::fromLatin1(test::kDemoNutId), QStringLiteral("5"),
      stockAt(QStringLiteral("1")).id, QString::fromStdString(seed.member.id)));
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  const StockJournalFull newest = test::runTask(stocks.listJournalFull(1, std::nullopt)).items.value(0);
  EXPECT_EQ(newest.note, QStringLiteral("Приход"));
  ASSERT_TRUE(newest.createdAt);
  const qint64 dated = newest.createdAt->toQDateTime().toSecsSinceEpoch();
  EXPECT_GE(dated, before);
  EXPECT_LE(dated, after + 1);
  for (const StockJournalFull& line : journal)
    EXPECT_TRUE(line.createdAt && line.createdAt->toQDateTime().toSecsSinceEpoch() < before)
        << "the history lies before now: " << line.note.value_or(QString()).toStdString();

  // A support issue opened now is dated now too.
  const UserIssue opened =
      test::runTask(issues.create(QByteArray("log"), QStringLiteral("Не сходится остаток"),
                                  QStringLiteral("log.txt"), {}, QStringLiteral("Остаток"), std::nullopt));
  ASSERT_TRUE(opened.createdAt);
  EXPECT_GE(opened.createdAt->toQDateTime().toSecsSinceEpoch(), before);
  EXPECT_LE(opened.createdAt->toQDateTime().toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() + 1);
}

}  // namespace
