// Lists on their routes against a service that answers every page with far more rows than the 20 asked
// for and claims 2^31-1 pages: a scrolled page keeps the 20 rows asked for and costs the interface
// thread little however many rows came before it (each new row used to be looked up among every row
// loaded, 4 to 20 s a page); select-all stops at its bound of ids with a message, and asks for nothing
// more once its screen is left or covered (it used to read pages without end, hundreds a second).

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <string>

#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "controller/apps/workspace/ws_org_list_controller.h"
#include "core/select_all_cap.h"
#include "fake_backend/fake_oversized_pages.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/widgets/table/generic_table.h"
#include "helpers/widgets/table/paged_table_box.h"
#include "support/heap_in_use.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"

namespace {

using namespace std::chrono_literals;

const std::string kJournal = "/zenmor.WsStocksService/ListJournalFull";
const std::string kOrgs = "/zenmor.WsOrgsService/List";

// The interface thread's work for one scrolled page: a second, times the factor the sanitizers' own
// checks cost the hostile tests.
constexpr qint64 kPageBoundMs = test::kHostileBoundMs / 5;

test::FakeBackend::Handler journalPages(test::OversizedPagesShape shape) {
  return test::oversizedPages<zenmor::StockJournalFullMessage>(
      kJournal,
      [](zenmor::StockJournalFullMessage& entry, int64_t i) {
        entry.set_id("entry-" + std::to_string(i));
        entry.set_quantity("1");
        entry.set_product_name("Болт " + std::to_string(i));
      },
      shape);
}

test::FakeBackend::Handler orgPages(test::OversizedPagesShape shape) {
  return test::oversizedPages<zenmor::WsOrg>(
      kOrgs,
      [](zenmor::WsOrg& org, int64_t i) {
        org.set_id("org-" + std::to_string(i));
        org.set_inn(std::to_string(7700000000 + i));
        org.set_full_name("ООО Поставщик " + std::to_string(i));
      },
      shape);
}

// One list: its route, the method of its pages, the answers, and what the list selected.
struct ListCase {
  const char* route;
  std::string path;
  std::function<test::FakeBackend::Handler(test::OversizedPagesShape)> pages;
  // Select-all pages through the list only with a search text here (without one it asks for the ids).
  QString search;
  std::function<qsizetype()> selectedCount;
  std::function<bool()> isSelectingAll;
};

class OversizedPagesTest : public test::WorkspacePagesTest {
 protected:
  void SetUp() override {
    test::WorkspacePagesTest::SetUp();
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
  }
  void TearDown() override {
    UiMessageLog::setSinkForTesting({});
    open(QStringLiteral("/error/404"));
    test::settleServiceCalls();
    test::WorkspacePagesTest::TearDown();
  }

  static std::vector<ListCase> lists() {
    return {
        {"/app/ws/journal", kJournal, journalPages, QStringLiteral("1"),
         [] {
           auto* c = navigator().find<WsJournalListController>(WsJournalListController::tag);
           return c ? qsizetype(c->selectedCount()) : -1;
         },
         [] {
           auto* c = navigator().find<WsJournalListController>(WsJournalListController::tag);
           return c && c->isSelectingAll();
         }},
        {"/app/ws/orgs", kOrgs, orgPages, QString(),
         [] {
           auto* c = navigator().find<WsOrgListController>();
           return c ? c->selectedIds.size() : -1;
         },
         [] {
           auto* c = navigator().find<WsOrgListController>();
           return c && c->isSelectingAll;
         }},
    };
  }

  static PagedTableBox* box() {
    QWidget* page = navigator().currentPage();
    return page ? page->findChild<PagedTableBox*>() : nullptr;
  }
  static int loadedRows() { return box() ? box()->table()->loadedRowCount() : -1; }
  static void scrollToEnd() {
    QTableView* grid = box()->table()->gridView();
    grid->doItemsLayout();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  }
  static void clickCheckAll() {
    QHeaderView* header = box()->table()->gridView()->horizontalHeader();
    const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  }
  // Opens the list and, for a search, types it and waits for its first page.
  void openList(const ListCase& c) {
    open(QString::fromLatin1(c.route));
    ASSERT_TRUE(test::waitUntil([] { return loadedRows() >= 20; }, 20s)) << loadedRows();
    if (c.search.isEmpty()) return;
    const int before = backend.callCount(c.path);
    QTest::keyClicks(box()->searchField(), c.search);
    ASSERT_TRUE(backend.waitForCalls(c.path, before + 1));
    test::processEventsFor(200ms);
    ASSERT_TRUE(test::waitUntil([] { return loadedRows() >= 20; }, 20s)) << loadedRows();
  }

  QStringList snackbars;
};

}  // namespace

TEST_F(OversizedPagesTest, AScrolledPageKeepsTheRowsAskedForAndCostsLittleHoweverFarItGoes) {
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.route);
    backend.setHandler(c.path, c.pages({.rows = 20000}));

    const qint64 heapBefore = test::heapInUse();
    qint64 started = test::threadCpuMs();
    open(QString::fromLatin1(c.route));
    ASSERT_TRUE(test::waitUntil([] { return loadedRows() > 0; }, 60s));
    test::processEventsFor(50ms);
    std::cout << "  " << c.route << " page 1: " << test::threadCpuMs() - started << " ms" << std::endl;
    EXPECT_EQ(loadedRows(), 20);

    for (int page = 2; page <= 4; ++page) {
      const int before = loadedRows();
      started = test::threadCpuMs();
      // Scrolled to the end until the next page comes, and not once more after: a scroll to the end of
      // the page just come asks for the one after it.
      ASSERT_TRUE(test::waitUntil(
          [before] {
            if (loadedRows() > before) return true;
            scrollToEnd();
            return false;
          },
          60s))
          << loadedRows();
      test::processEventsFor(50ms);
      const qint64 ms = test::threadCpuMs() - started;
      std::cout << "  " << c.route << " page " << page << ": " << ms << " ms" << std::endl;
      EXPECT_EQ(loadedRows(), 20 * page);
      EXPECT_LT(ms, kPageBoundMs) << "page " << page;
    }
    std::cout << "  " << c.route << " heap: " << (test::heapInUse() - heapBefore) / 1024 << " KiB more"
              << std::endl;
    backend.clearHandler(c.path);
  }
}

// The counter reads the total the service claims, however large: a count beyond 32 bits used to wrap to
// a negative number, and the journal's next page did its arithmetic on a total near the 64-bit limit
// (the sanitizers stopped the program there). A negative total counts nothing.
TEST_F(OversizedPagesTest, TheCounterReadsTheClaimedTotalHoweverLargeAndTheNextPageStillComes) {
  const struct Claim {
    int64_t total;
    qint64 shownAtLeast;
    qint64 shownAtMost;
  } claims[] = {
      {3'000'000'000, 3'000'000'000, 3'000'000'000},
      {std::numeric_limits<int64_t>::max(), qint64(1) << 53, std::numeric_limits<qint64>::max()},
      {-5, 0, 0},
  };
  for (const ListCase& c : lists()) {
    for (const Claim& claim : claims) {
      SCOPED_TRACE(std::string(c.route) + " total " + std::to_string(claim.total));
      backend.setHandler(c.path, c.pages({.rows = 20, .claimedPages = 5, .claimedTotal = claim.total}));
      open(QString::fromLatin1(c.route));
      ASSERT_TRUE(test::waitUntil([] { return loadedRows() >= 20; }, 20s)) << loadedRows();
      ASSERT_TRUE(test::waitUntil(
          [] {
            scrollToEnd();
            return loadedRows() >= 40;
          },
          20s))
          << loadedRows();
      test::processEventsFor(100ms);
      const QString counter = box()->counterText();
      const qsizetype slash = counter.indexOf(QStringLiteral(" / "));
      ASSERT_GE(slash, 0) << counter.toStdString();
      bool number = false;
      const qint64 shown = counter.mid(slash + 3).toLongLong(&number);
      ASSERT_TRUE(number) << counter.toStdString();
      EXPECT_GE(shown, claim.shownAtLeast) << counter.toStdString();
      EXPECT_LE(shown, claim.shownAtMost) << counter.toStdString();
      open(QStringLiteral("/error/404"));
      test::settleServiceCalls();
      backend.clearHandler(c.path);
    }
  }
}

TEST_F(OversizedPagesTest, SelectAllStopsAtItsBoundWithAMessageAndWhenItsScreenGoes) {
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.route);
    // More rows than asked, under 2^31-1 pages claimed: every page brings new rows.
    backend.setHandler(c.path, c.pages({.rows = 60}));
    ASSERT_NO_FATAL_FAILURE(openList(c));

    // 1. It stops at the bound, with the message, having read no more pages than make up the bound.
    backend.clearCalls();
    snackbars.clear();
    const qint64 started = test::threadCpuMs();
    clickCheckAll();
    const bool ended = test::waitUntil([&c] { return !c.isSelectingAll(); }, 60s);
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  " << c.route << " select-all: " << backend.callCount(c.path) << " requests, " << ms
              << " ms" << std::endl;
    ASSERT_TRUE(ended) << backend.callCount(c.path) << " requests";
    EXPECT_EQ(c.selectedCount(), select_all::kMaxIds);
    EXPECT_LE(backend.callCount(c.path), select_all::kMaxPages);
    ASSERT_FALSE(snackbars.isEmpty());
    EXPECT_TRUE(snackbars.last().contains(tr_(QString::fromLatin1(select_all::kCappedKey))))
        << snackbars.last().toStdString();
    EXPECT_TRUE(snackbars.last().contains(QString::number(select_all::kMaxIds)));

    // 2. Its screen covered by another route, or left, while a page of it is on its way: nothing more.
    for (const bool covered : {true, false}) {
      SCOPED_TRACE(covered ? "covered" : "left");
      ASSERT_NO_FATAL_FAILURE(openList(c));
      backend.clearCalls();
      test::FakeGate gate = backend.gate(c.path);
      clickCheckAll();
      ASSERT_TRUE(gate.waitForHeld(1));
      if (covered) {
        navigator().toNamed(QStringLiteral("/error/404"));
      } else {
        open(QStringLiteral("/error/404"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
      test::processEventsFor(50ms);
      const int sent = backend.callCount(c.path);
      gate.release();
      test::processEventsFor(1s);
      EXPECT_EQ(backend.callCount(c.path), sent);
      if (covered) {
        // Back on the list, which no longer waits for the select-all.
        navigator().back();
        test::processEventsFor(50ms);
        EXPECT_FALSE(c.isSelectingAll());
      }
    }
    backend.clearHandler(c.path);
  }
}
