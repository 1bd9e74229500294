/*
 * Tests the search dialogs for organisations and products by typing into their search fields and
 * clicking their rows. The search or page function given to a dialog is a fake that counts calls
 * and can hold an answer back at a gate or throw, which lets the tests put keystrokes and answers
 * in a chosen order. A selection callback closes the dialog by accepting it; otherwise the test
 * presses cancel, and either way the dialog's task is then run to its end. The rows' models are
 * watched throughout, and the watch's reports are checked when a test is torn down.
 */
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "support/dialog_host.h"
#include "support/model_tester.h"
#include "support/task_gate.h"

namespace {

using namespace std::chrono_literals;

// The short name is the bare name, which the tests expect as the row's title. The source decides
// whether a hit counts as already stored.
Org org(const QString& inn, const QString& name, std::optional<QString> source = {},
        std::optional<QString> address = {}) {
  Org o;
  o.inn = inn;
  o.fullName = QStringLiteral("ООО ") + name;
  o.shortName = name;
  o.source = std::move(source);
  o.addressFull = std::move(address);
  return o;
}

class OrgSearchTest : public test::DialogHostTest {
 protected:
  // The watch gathers broken model rules while a test runs, and they become a failure here, after
  // the dialog has done all its changes.
  void TearDown() override { EXPECT_EQ(models.reports(), QStringList()); }

  // The hits' model goes through Qt's model tester from the first look on.
  PickerListView* list() {
    auto* view = in<PickerListView>("orgSearchDialog", "orgSearchList");
    // Done at each lookup, since a test may reach the list at any point. A dialog that isn't open
    // gives null and nothing to watch.
    if (view) models.watch(view->pickerModel());
    return view;
  }
  QLineEdit* field() { return in<QLineEdit>("orgSearchDialog", "pickerSearchEdit"); }
  void clickRow(int row) {
    const QRect rect = list()->rowRect(row);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }

  ModelRulesWatch models;
};

TEST_F(OrgSearchTest, RegistryHitsCannotBePickedWhenNotAllowed) {
  QStringList queries;
  std::vector<QString> picked;
  OrgSearchFunction search = [&](const QString& query) -> QCoro::Task<QList<Org>> {
    queries.append(query);
    // The two hits differ in source and address: the first comes from the database and has three
    // lines to show, the second comes from elsewhere and has two.
    co_return QList<Org>{org("7700000001", "Альфа", QStringLiteral("db"), QStringLiteral("Москва")),
                         org("7700000002", "Бета", QStringLiteral("dadata"))};
  };
  OrgSelectedCallback onSelected = [&](AppModalDialog* dialog, const Org& o) {
    picked.push_back(o.inn);
    dialog->accept();
  };
  // The false forbids picking organisations that are already in the database, so only the second
  // hit can be chosen.
  auto task = showOrgSearchDialog(&window, false, onSelected, search, QStringLiteral("Pick"));
  ASSERT_NE(field(), nullptr);
  EXPECT_EQ(in<MyText>("orgSearchDialog", "orgSearchMessage")->text(), QStringLiteral("search"));

  keys(field(), QStringLiteral("  альф "));
  // 150 ms is well within the 400 ms of quiet that a search waits for, so a query by now would
  // mean the delay was skipped.
  wait(150ms);
  EXPECT_TRUE(queries.isEmpty()) << "nothing is searched before 400 ms of quiet";
  ASSERT_TRUE(test::waitUntil([&] { return list()->pickerModel()->rows().size() == 2; }));
  EXPECT_EQ(queries, QStringList{QStringLiteral("альф")}) << "one search, with the trimmed text";

  const PickerRow& registry = list()->pickerModel()->rows().at(0);
  EXPECT_FALSE(registry.enabled) << "drawn at opacity 0.55, no hover, no taps";
  EXPECT_EQ(registry.mark, tr_("admin_org_already_in_db"));
  EXPECT_EQ(registry.subtitle, tr_("admin_org_inn") + QStringLiteral(": 7700000001\nМосква"));
  EXPECT_EQ(PickerListDelegate::rowHeight(registry), PickerListDelegate::kThreeLine);
  EXPECT_EQ(PickerListDelegate::rowHeight(list()->pickerModel()->rows().at(1)), PickerListDelegate::kTwoLine);

  // The faded row is painted lighter than a row that can be picked.
  auto darkest = [&](int row) {
    const QImage image = list()->viewport()->grab(list()->rowRect(row)).toImage();
    int value = 255;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) value = std::min(value, qGray(image.pixel(x, y)));
    }
    return value;
  };
  EXPECT_GT(darkest(0), darkest(1) + 40);

  clickRow(0);
  // The click gets time to take effect, so that an empty list of picks means it was ignored and
  // not merely still on its way.
  wait(50ms);
  EXPECT_TRUE(picked.empty()) << "a tap on a registry hit does nothing";
  EXPECT_TRUE(isOpen("orgSearchDialog"));
  // No cancel is needed: the callback accepts the dialog, and that lets the task finish.
  clickRow(1);
  test::runTask(std::move(task));
  EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("7700000002")});
}

TEST_F(OrgSearchTest, AnOlderAnswerNeverReplacesTheHitsOfANewerSearch) {
  test::TaskGate slowAb;
  int searches = 0;
  OrgSearchFunction search = [&](const QString& query) -> QCoro::Task<QList<Org>> {
    ++searches;
    // The search for "ab" stops at the gate while "abc" is answered at once, so the older answer
    // arrives last.
    if (query == QStringLiteral("ab")) {
      co_await slowAb.wait();
      co_return QList<Org>{org("1", "ab-hit")};
    }
    co_return QList<Org>{org("2", "abc-hit"), org("3", "abc-hit-2")};
  };
  auto task = showOrgSearchDialog(&window, true, {}, search, QStringLiteral("Pick"));
  keys(field(), QStringLiteral("ab"));
  // A waiter at the gate proves that the first search has really begun. Typing on before that
  // would only restart the delay, and a single search would run.
  ASSERT_TRUE(test::waitUntil([&] { return slowAb.waitingCount() == 1; }));
  EXPECT_TRUE(in<BusySpinner>("orgSearchDialog", "pickerSearchSpinner")->isVisible());
  keys(field(), QStringLiteral("c"));
  ASSERT_TRUE(test::waitUntil([&] { return list()->pickerModel()->rows().size() == 2; }));
  // Now the old answer is let through. Its single hit must not replace the two newer ones, and the
  // spinner, which belongs to the newer search, must stay off.
  slowAb.open();
  wait(50ms);
  ASSERT_EQ(list()->pickerModel()->rows().size(), 2);
  EXPECT_EQ(list()->pickerModel()->rows().at(0).title, QStringLiteral("abc-hit"));
  EXPECT_FALSE(in<BusySpinner>("orgSearchDialog", "pickerSearchSpinner")->isVisible());
  EXPECT_EQ(searches, 2);

  // Blanks search nothing and empty the list; the field holds text, so "not found" shows.
  test::DialogHostTest::type(field(), QStringLiteral("   "));
  // Longer than the 400 ms delay, so a search for the blanks would have been counted by now.
  wait(450ms);
  EXPECT_EQ(searches, 2);
  EXPECT_TRUE(list()->pickerModel()->rows().isEmpty());
  EXPECT_EQ(in<MyText>("orgSearchDialog", "orgSearchMessage")->text(), QStringLiteral("admin_org_not_found"));
  test::click(in("orgSearchDialog", "orgSearchCancel"));
  test::runTask(std::move(task));
}

TEST_F(OrgSearchTest, ClearingOrClosingBeforeTheDebounceSearchesNothing) {
  int searches = 0;
  OrgSearchFunction search = [&](const QString&) -> QCoro::Task<QList<Org>> {
    ++searches;
    co_return QList<Org>{};
  };
  auto task = showOrgSearchDialog(&window, true, {}, search, QStringLiteral("Pick"));
  keys(field(), QStringLiteral("abc"));
  test::click(in("orgSearchDialog", "pickerSearchClear"));
  // Waits past the delay, so a search still pending after the clear would show up in the count.
  wait(500ms);
  EXPECT_EQ(searches, 0) << "the clear button drops the waiting search";
  EXPECT_EQ(in<MyText>("orgSearchDialog", "orgSearchMessage")->text(), QStringLiteral("search"));
  keys(field(), QStringLiteral("abc"));
  test::click(in("orgSearchDialog", "orgSearchCancel"));
  test::runTask(std::move(task));
  // The dialog is already closed here. The wait would catch a delayed search that outlived it.
  wait(500ms);
  EXPECT_EQ(searches, 0);
}

// The search field is as tall as the forms' other text fields, not the bare line's 22 pixels.
TEST_F(OrgSearchTest, TheSearchFieldIsAsTallAsTheFormsFields) {
  OrgSearchFunction search = [](const QString&) -> QCoro::Task<QList<Org>> { co_return QList<Org>{}; };
  auto task = showOrgSearchDialog(&window, true, {}, search, QStringLiteral("Pick"));
  QWidget* box = in("orgSearchDialog", "pickerSearchField");
  ASSERT_NE(box, nullptr);
  // The height is read only once the field is visible, since a widget not yet laid out may still
  // have another size.
  ASSERT_TRUE(test::waitUntil([&] { return box->isVisible(); }));
  EXPECT_EQ(box->height(), 48);
  test::click(in("orgSearchDialog", "orgSearchCancel"));
  test::runTask(std::move(task));
}

// ----- Product search

struct FetchCall {
  // As in the calls above, the defaulted equality lets the whole history of loads be compared at
  // once.
  int page;
  int limit;
  std::optional<QString> search;
  bool operator==(const FetchCall&) const = default;
};

// A catalogue of products "Товар 1" … "Товар N" served in pages, filtered by name.
struct FakeCatalogue {
  // With the limit of 20 that the dialog asks for, 45 products make pages of 20, 20 and 5.
  int count = 45;
  std::vector<FetchCall> calls;
  std::optional<int> holdPage;  // this page waits at the gate
  test::TaskGate gate;
  bool fail = false;
  std::optional<QString> model;  // every product's model

  ProductPageLoader loader() {
    return [this](int page, int limit, std::optional<QString> search) -> QCoro::Task<PaginatedProducts> {
      // The call is recorded before the gate and before the failure, so held and failing loads are
      // counted as soon as they are asked for.
      calls.push_back({page, limit, search});
      if (holdPage && *holdPage == page) co_await gate.wait();
      // Read after the gate, so what counts is the flag's value when a held page is let go.
      if (fail) throw std::runtime_error("service down");
      QList<Product> all;
      for (int i = 1; i <= count; ++i) {
        Product p;
        p.id = QString::number(i);
        p.name = QStringLiteral("Товар %1").arg(i);
        p.model = model;
        // The filter matches any part of the name: "Товар 4" finds 4 and 40 to 45, seven products
        // in all, while "Товар 12" finds one.
        if (!search || p.name.contains(*search)) all.append(p);
      }
      PaginatedProducts answer;
      // Pages count from 1, so page 3 with a limit of 20 starts at index 40 and holds the last 5
      // of 45.
      answer.items = all.mid((page - 1) * limit, limit);
      answer.page = page;
      answer.limit = limit;
      answer.total = all.size();
      answer.totalPages = (all.size() + limit - 1) / limit;
      co_return answer;
    };
  }
};

class ProductSearchTest : public test::DialogHostTest {
 protected:
  void TearDown() override { EXPECT_EQ(models.reports(), QStringList()); }

  // The list's model goes through Qt's model tester from the first look on: pages with the row that
  // announces more, a new filter, the last page, a failed load.
  PagedPickerList* list() {
    // The watched model belongs to the view inside the paged list, so it is reached through that
    // view.
    auto* paged = in<PagedPickerList>("productSearchDialog", "productSearchList");
    if (paged) models.watch(paged->view()->pickerModel());
    return paged;
  }
  QLineEdit* field() { return in<QLineEdit>("productSearchDialog", "pickerSearchEdit"); }
  // Scrolls to the end once the rows loaded so far reach below the view (the list lays its rows out
  // on a later turn of the event loop).
  void scrollToEnd() {
    QScrollBar* bar = list()->view()->verticalScrollBar();
    // Until the new rows are laid out the bar may still stand at its old maximum. Setting it there
    // again would change nothing and no page would be asked for.
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > bar->value(); }));
    bar->setValue(bar->maximum());
  }

  ModelRulesWatch models;
};

TEST_F(ProductSearchTest, PagesLoadAtTheEndOfAScroll) {
  FakeCatalogue catalogue;
  auto task = showProductSearchDialog(&window, {}, catalogue.loader(), QStringLiteral("Products"));
  ASSERT_NE(list(), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return list()->isLoaded(); }));
  wait(50ms);
  EXPECT_EQ(catalogue.calls, (std::vector<FetchCall>{{1, 20, std::nullopt}})) << "page 1, once";
  EXPECT_EQ(list()->rows().size(), 20);
  EXPECT_TRUE(list()->view()->pickerModel()->showsMore()) << "a spinner row follows the rows";
  // The model has one row more than the list has products, 20 and the spinner row. After the last
  // page the two numbers are equal.
  EXPECT_EQ(list()->view()->model()->rowCount(), 21);
  // The counter shows how many whole rows fit the view: the division drops the remainder, so a
  // view 300 pixels high would give 4 rows of 72.
  EXPECT_EQ(in<QLabel>("productSearchDialog", "productSearchCounter")->text(),
            QStringLiteral("%1 / 45").arg(list()->view()->viewport()->height() / 72));
  EXPECT_EQ(in("productSearchDialog", "productSearchAdd"), nullptr) << "no creation offered: only cancel";

  // Scrolling that stops short of the end loads nothing.
  list()->view()->verticalScrollBar()->setValue(200);
  // Leaves time for a load to start, so that the unchanged number of calls means none was asked
  // for.
  wait(250ms);
  EXPECT_EQ(catalogue.calls.size(), 1u);

  scrollToEnd();
  ASSERT_TRUE(test::waitUntil([&] { return list()->rows().size() == 40; }));
  scrollToEnd();
  ASSERT_TRUE(test::waitUntil([&] { return list()->rows().size() == 45; }));
  // The view still stands near the end after the last page. The pause shows that no fourth load
  // follows once all 45 rows are there.
  wait(250ms);
  EXPECT_FALSE(list()->view()->pickerModel()->showsMore());
  EXPECT_EQ(list()->view()->model()->rowCount(), 45);
  EXPECT_EQ(catalogue.calls,
            (std::vector<FetchCall>{{1, 20, std::nullopt}, {2, 20, std::nullopt}, {3, 20, std::nullopt}}));
  test::click(in("productSearchDialog", "productSearchCancel"));
  test::runTask(std::move(task));
}

// A model written by another member is the row's tooltip. Shown as rich text it would be followed: an
// image of "file:///dev/zero" loaded on hover ran the client out of memory. It reads as written instead.
TEST_F(ProductSearchTest, ARowsTooltipShowsTheServicesTextAsWritten) {
  // The texts cover an image, formatting with an ampersand and a link, and a line break, which all
  // have to come through unchanged.
  const QString hostile[] = {
      QStringLiteral("<img src=\"file:///dev/zero\">"),
      QStringLiteral("<b>M-1</b> & <a href='x'>go</a>"),
      QStringLiteral("line 1\n<i>line 2</i>"),
  };
  for (const QString& text : hostile) {
    SCOPED_TRACE(text.toStdString());
    FakeCatalogue catalogue;
    catalogue.count = 1;
    catalogue.model = text;
    auto task = showProductSearchDialog(&window, {}, catalogue.loader(), QStringLiteral("Products"));
    ASSERT_NE(list(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return list()->isLoaded() && list()->rows().size() == 1; }));
    // The tooltip is read straight from the model, as the view would on hover, so nothing has to
    // be shown for the check.
    const QString tip =
        list()->view()->model()->data(list()->view()->model()->index(0, 0), Qt::ToolTipRole).toString();
    EXPECT_FALSE(tip.contains(u'<' + QStringLiteral("img")) || tip.contains(QStringLiteral("<b>")) ||
                 tip.contains(QStringLiteral("<a ")))
        << tip.toStdString();
    // Parsing the tooltip as rich text has to give back the original text. That proves more than
    // the absence of tags: a tooltip that simply dropped the markup would pass the check above and
    // fail here.
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), text);
    test::click(in("productSearchDialog", "productSearchCancel"));
    test::runTask(std::move(task));
  }
}

TEST_F(ProductSearchTest, TheFilterIsDebouncedAndNeverLost) {
  FakeCatalogue catalogue;
  std::vector<QString> picked;
  ProductSelectedCallback onSelected = [&](AppModalDialog* dialog, const Product& p) {
    picked.push_back(p.name);
    dialog->accept();
  };
  auto task = showProductSearchDialog(&window, onSelected, catalogue.loader(), QStringLiteral("Products"));
  ASSERT_TRUE(test::waitUntil([&] { return list() && list()->isLoaded(); }));

  keys(field(), QStringLiteral("Товар 1"));
  // 200 ms is shorter than the delay, so the next key starts it over and "Товар 1" is never sent
  // by itself.
  wait(200ms);
  keys(field(), QStringLiteral("2"));
  // Two calls are the load on opening and the filtered one. The wait after it gives a load for the
  // shorter text time to show up, if there were one.
  ASSERT_TRUE(test::waitUntil([&] { return catalogue.calls.size() == 2 && !list()->isLoading(); }));
  wait(500ms);
  EXPECT_EQ(catalogue.calls.size(), 2u) << "one load for both keystrokes";
  EXPECT_EQ(catalogue.calls.back(), (FetchCall{1, 20, QStringLiteral("Товар 12")}));
  ASSERT_EQ(list()->rows().size(), 1);
  EXPECT_EQ(list()->rows().at(0).title, QStringLiteral("Товар 12"));

  // A filter that comes due while page 2 is held runs right after that page.
  test::DialogHostTest::type(field(), QString());
  // Set before the emptied filter has loaded. That load asks for page 1 and passes, so only the
  // scroll below meets the gate.
  catalogue.holdPage = 2;
  ASSERT_TRUE(test::waitUntil([&] { return list()->rows().size() == 20 && !list()->isLoading(); }));
  scrollToEnd();
  ASSERT_TRUE(test::waitUntil([&] { return catalogue.gate.waitingCount() == 1; }));
  keys(field(), QStringLiteral("Товар 4"));
  // The delay for the new filter runs out while page 2 is still held, which is the very moment
  // when the filter could get lost.
  wait(500ms);
  const size_t before = catalogue.calls.size();
  EXPECT_EQ(catalogue.calls.back(), (FetchCall{2, 20, std::nullopt})) << "nothing new while the page loads";
  // Page 2 can finish now. Exactly one more call must follow it, page 1 with the new filter, and
  // its seven rows replace those loaded without a filter.
  catalogue.gate.open();
  ASSERT_TRUE(test::waitUntil([&] { return catalogue.calls.size() == before + 1 && !list()->isLoading(); }));
  EXPECT_EQ(catalogue.calls.back(), (FetchCall{1, 20, QStringLiteral("Товар 4")}));
  ASSERT_EQ(list()->rows().size(), 7);  // 4, 40 … 45
  EXPECT_EQ(list()->query(), QStringLiteral("Товар 4"));

  // The first of the seven is "Товар 4" itself. Its callback accepts the dialog, so the task can
  // be run without a cancel.
  QTest::mouseClick(list()->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list()->view()->rowRect(0).center());
  test::runTask(std::move(task));
  EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("Товар 4")});
}

TEST_F(ProductSearchTest, AFailingLoaderLeavesTheDialogUsable) {
  FakeCatalogue catalogue;
  catalogue.fail = true;
  auto task = showProductSearchDialog(&window, {}, catalogue.loader(), QStringLiteral("Products"));
  // A failed first load also counts as loaded. Without that the spinner would stay and this wait
  // would run out.
  ASSERT_TRUE(test::waitUntil([&] { return list() && list()->isLoaded(); }));
  wait(20ms);
  EXPECT_TRUE(list()->noDataText()->isVisible());
  EXPECT_FALSE(list()->firstLoadSpinner()->isVisible());
  EXPECT_EQ(in<QLabel>("productSearchDialog", "productSearchCounter")->text(), QStringLiteral("0 / 0"));

  // The dialog recovers through a new filter. All 45 names contain the word, so the first page is
  // full with 20 rows.
  catalogue.fail = false;
  keys(field(), QStringLiteral("Товар"));
  ASSERT_TRUE(test::waitUntil([&] { return list()->rows().size() == 20; }));
  test::click(in("productSearchDialog", "productSearchCancel"));
  test::runTask(std::move(task));
}

TEST_F(ProductSearchTest, CreatingAProductPicksItOrReloads) {
  FakeCatalogue catalogue;
  std::vector<QString> picked;
  // What the creation gives back. The callback reads it at each call, so the test can change the
  // outcome between two clicks.
  std::optional<Product> next;
  int creations = 0;
  CreateProductCallback create = [&](QWidget*) -> QCoro::Task<std::optional<Product>> {
    ++creations;
    co_return next;
  };
  ProductSelectedCallback onSelected = [&](AppModalDialog* dialog, const Product& p) {
    picked.push_back(p.name);
    dialog->accept();
  };
  auto task =
      showProductSearchDialog(&window, onSelected, catalogue.loader(), QStringLiteral("Products"), create);
  ASSERT_TRUE(test::waitUntil([&] { return list() && list()->isLoaded(); }));
  test::click(in("productSearchDialog", "productSearchAdd"));
  // The second call is the reload after a creation that gave nothing. It starts again at page 1,
  // and nothing is picked.
  ASSERT_TRUE(test::waitUntil([&] { return catalogue.calls.size() == 2 && !list()->isLoading(); }));
  EXPECT_EQ(catalogue.calls.back(), (FetchCall{1, 20, std::nullopt})) << "nothing made: the list reloads";
  EXPECT_TRUE(picked.empty());

  // A product that was made goes straight to the selection callback, though it isn't among the
  // catalogue's rows. The callback accepts the dialog, so the task ends without cancel.
  next = Product{};
  next->name = QStringLiteral("Новый");
  test::click(in("productSearchDialog", "productSearchAdd"));
  test::runTask(std::move(task));
  EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("Новый")});
  EXPECT_EQ(creations, 2);
}

}  // namespace
