// The product analogs dialog of the connected workspace against the fake back end: the member's
// rights decide the add and delete buttons and what Enter does; the links are listed for both ends,
// their articles asked once, added through the product search and the add form, and deleted after a
// confirmation.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/ws_products.pb.h"
#include "controller/apps/workspace/product_analogs_opener.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/products_use_cases.h"
#include "fake_backend/fake_ws_product_analogs.h"
#include "fake_backend/fake_ws_products.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/catalogue/product_analogs_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/linked_items_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "support/display_test_support.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"
#include "support/whole_text_steps.h"
#include "support/workspace_pages_test.h"

using namespace std::chrono_literals;

namespace {

// The full call name is this prefix plus the method, such as "/zenmor.WsProductsService/GetBatch".
// The same string counts calls, reads the last request, holds a call at a gate and queues a reply,
// so the closing slash must stay.
const std::string kProducts = "/zenmor.WsProductsService/";

// The accepted text is sent as typed apart from the trimming and the comma: "2,5" gives "2.5",
// while "1e2" stays "1e2" and is not rewritten as 100. A zero, a negative number, a second comma
// or a unit after the number gives no value.
TEST(ProductAnalogRatioTest, IsTheTrimmedTextWithAPointWhenAboveZero) {
  const struct {
    const char* typed;
    std::optional<QString> sent;
  } cases[] = {
      {"2,5", QStringLiteral("2.5")}, {" 3 ", QStringLiteral("3")}, {"0.001", QStringLiteral("0.001")},
      {"1e2", QStringLiteral("1e2")}, {"0", std::nullopt},          {"0,0", std::nullopt},
      {"-1", std::nullopt},           {"abc", std::nullopt},        {"", std::nullopt},
      {"1,2,3", std::nullopt},        {"2.5 кг", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(productAnalogRatio(QString::fromUtf8(c.typed)), c.sent);
  }
}

// Each test seeds links straight into the fake service, opens the dialog with open(), drives it by
// object names and then reads both the widgets and the recorded requests. A test ends by closing
// the dialog and running the task that open() returned.
class ProductAnalogsDialogTest : public test::WorkspacePagesTest {
 protected:
  // The base set-up comes first, as the seeding needs its back end and workspace. The bolt and the
  // nut have a model, the screw and the stud have none: that difference decides whose article the
  // dialog must ask for.
  void SetUp() override {
    WorkspacePagesTest::SetUp();
    bolt = seedProduct("Болт", "М8х40", "B-840");
    screw = seedProduct("Винт", "", "V-6");
    stud = seedProduct("Шпилька", "", "S-10");
    nut = seedProduct("Гайка", "М8", "N-8");
  }

  // Returns the id the fake service gave the product. Links and expected requests are built from
  // it.
  std::string seedProduct(const char* name, const char* model, const char* article) {
    zenmor::WsProduct product;
    product.set_name(name);
    product.set_model(model);
    product.set_article(article);
    product.set_is_active(true);
    return backend.state().area<test::FakeWsProducts>().seedProduct(workspaceId, product);
  }
  // The link is written into the fake's state, not through the dialog. `from` is its product end
  // and `to` its analog end, so a dialog opened for `to` sees the link inverted.
  std::string seedLink(const std::string& from, const std::string& to, const char* ratio, bool both = false,
                       const char* note = "") {
    zenmor::ProductAnalog link;
    link.set_product_id(from);
    link.set_analog_product_id(to);
    link.set_ratio(ratio);
    link.set_is_bidirectional(both);
    link.set_note(note);
    return backend.state().area<test::FakeWsProductAnalogs>().seedAnalog(workspaceId, link);
  }

  // Builds the product handed to the dialog without asking the service. The name and model must
  // repeat what was seeded under this id, because the dialog's title is checked against them.
  static Product productOf(const std::string& id, const char* name, const char* model) {
    Product product;
    product.id = QString::fromStdString(id);
    product.name = QString::fromUtf8(name);
    product.model = QString::fromUtf8(model);
    product.isActive = true;
    return product;
  }

  // Opens the dialog for the product and waits until its list has loaded.
  QCoro::Task<> open(const Product& product) {
    // The loader takes the page first and the limit second, while listProducts takes the limit
    // first. Both are integers, so a mix-up would compile and ask for the wrong page.
    ProductPageLoader loader = [](int page, int limit, std::optional<QString> search) {
      return getIt().get<ProductsUseCases>()->listProducts(limit, page, std::move(search));
    };
    // The coroutine starts on this call and stays suspended while the dialog is open. The task
    // goes back to the test, which finishes it after closing the dialog.
    auto task = showProductAnalogsDialog(&window, product, loader);
    // EXPECT is used because a failed ASSERT returns without a value, which does not compile in a
    // function returning a task. A failure here therefore still lets the test go on.
    EXPECT_TRUE(test::waitUntil([&] { return body() && !body()->progress(); })) << "the list loads";
    return task;
  }

  // Hidden dialogs are skipped, so one that was closed but is still a child of the window does not
  // count as open. The waits for a dialog to close rely on this null.
  AppModalDialog* dialog(const char* name) {
    for (auto* d : window.findChildren<AppModalDialog*>(QString::fromLatin1(name)))
      if (d->isVisible()) return d;
    return nullptr;
  }
  // Gives null both when the dialog is not open and when it has no such child, so the result can
  // be polled while dialogs come and go.
  template <typename T = QWidget>
  T* in(const char* dialogName, const QString& name) {
    AppModalDialog* d = dialog(dialogName);
    return d ? d->findChild<T*>(name) : nullptr;
  }
  // Looked up anew on each call, so no pointer to a list body is kept while the dialog opens,
  // reloads or closes.
  LinkedItemsListBody* body() {
    return in<LinkedItemsListBody>("productAnalogsDialog", QStringLiteral("productAnalogsList"));
  }
  // The tile's object name carries the link's id, not the product's. Two links to the same product
  // thus have separate tiles, and null means the link is not shown.
  QWidget* tile(const std::string& linkId) {
    return in("productAnalogsDialog", QStringLiteral("productAnalogTile:") + QString::fromStdString(linkId));
  }
  static QString labelOf(QWidget* tile, const char* name) {
    auto* label = tile ? tile->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
  }
  // The event is sent straight to the target and handled before the call returns, so the target
  // needs no focus. A key press the target ignores goes on to its parent widgets, as usual in Qt.
  static void pressEnter(QWidget* target) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  // Opens the product search from the add button and picks the row holding `name`.
  void pickInSearch(const char* name) {
    // A failed ASSERT leaves only this helper, not the calling test. The callers therefore wait
    // for the form themselves after the pick.
    ASSERT_NE(body()->addButton(), nullptr);
    test::click(body()->addButton());
    ASSERT_TRUE(test::waitUntil([&] { return dialog("productSearchDialog") != nullptr; }));
    auto* list = in<PagedPickerList>("productSearchDialog", QStringLiteral("productSearchList"));
    ASSERT_TRUE(test::waitUntil([&] { return list->isLoaded(); }));
    // Both lines of a row are searched, since a product with a model need not have its name in the
    // title. If several rows match, the last one is taken; -1 means none did.
    int row = -1;
    for (int i = 0; i < list->rows().size(); ++i)
      if (list->rows()[i].title.contains(QString::fromUtf8(name)) ||
          list->rows()[i].subtitle.contains(QString::fromUtf8(name)))
        row = i;
    ASSERT_GE(row, 0) << name;
    // Pending events run first, so that the row's rectangle is read from a list that has settled.
    test::processEventsFor(50ms);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->view()->rowRect(row).center());
  }

  // Ids of the seeded products, set anew for each test by SetUp.
  std::string bolt, screw, stud, nut;
};

TEST_F(ProductAnalogsDialogTest, TilesShowTheOtherEndAndArticlesAreAskedOncePerProduct) {
  // Two links whose other end is the screw (no model), one seen from its analog end, and one to the nut.
  const std::string forward = seedLink(bolt, screw, "2.5", true, "по ГОСТ");
  const std::string inverted = seedLink(screw, bolt, "0.4");
  const std::string toNut = seedLink(bolt, nut, "1");
  auto task = open(productOf(bolt, "Болт", "М8х40"));

  // The call count comes first because it also guards the next line: lastCall has a request to
  // give only if one was made.
  ASSERT_EQ(backend.callCount(kProducts + "GetBatch"), 1);
  const auto batch = backend.lastCall(kProducts + "GetBatch")->requestAs<zenmor::GetProductBatchRequest>();
  ASSERT_EQ(batch.ids_size(), 1) << "the screw once; the nut has a model";
  EXPECT_EQ(batch.ids(0), screw);

  // The title is the model, or the article when there is no model. "V-6" was not in the link, so
  // it shows that the batch answer reached the tile.
  EXPECT_EQ(labelOf(tile(forward), "productAnalogTitle"), QStringLiteral("V-6")) << "article for no model";
  EXPECT_EQ(labelOf(tile(forward), "productAnalogName"), QStringLiteral("Винт"));
  EXPECT_EQ(labelOf(tile(forward), "productAnalogRatio"), tr_(QStringLiteral("ws_analog_ratio")) + ": 2.5");
  EXPECT_EQ(labelOf(tile(forward), "productAnalogNote"), QStringLiteral("по ГОСТ"));
  EXPECT_NE(tile(forward)->findChild<QWidget*>(QStringLiteral("productAnalogBidirectionalBadge")), nullptr);
  EXPECT_EQ(tile(forward)->findChild<QWidget*>(QStringLiteral("productAnalogInvertedBadge")), nullptr);
  // Seen from its analog end, the link names its product side.
  EXPECT_EQ(labelOf(tile(inverted), "productAnalogTitle"), QStringLiteral("V-6"));
  EXPECT_NE(tile(inverted)->findChild<QWidget*>(QStringLiteral("productAnalogInvertedBadge")), nullptr);
  EXPECT_EQ(labelOf(tile(toNut), "productAnalogTitle"), QStringLiteral("М8"));
  // The link to the nut was seeded with an empty note, and its tile has no note label at all
  // rather than a blank one.
  EXPECT_EQ(labelOf(tile(toNut), "productAnalogNote"), QStringLiteral("<none>"));
  test::processEventsFor(100ms);
  test::saveWindowShot(&window, QStringLiteral("product_analogs.png"));

  // An added link reloads the list; the screw's article is known and not asked for again.
  pickInSearch("Шпилька");
  ASSERT_TRUE(test::waitUntil([&] { return dialog("productAnalogFormDialog") != nullptr; }));
  // The form is saved untouched, which works because its ratio field starts at "1".
  test::click(in("productAnalogFormDialog", QStringLiteral("linkedItemSaveButton")));
  // The first listing came from opening the dialog, the second from the saved link.
  ASSERT_TRUE(backend.waitForCalls(kProducts + "ListAnalogs", 2));
  // The listing call alone is not enough: the articles are asked for as part of the reload, so the
  // counts below are read once the progress is gone.
  ASSERT_TRUE(test::waitUntil([&] { return body() && !body()->progress(); }));
  ASSERT_EQ(backend.callCount(kProducts + "GetBatch"), 2);
  const auto second = backend.lastCall(kProducts + "GetBatch")->requestAs<zenmor::GetProductBatchRequest>();
  ASSERT_EQ(second.ids_size(), 1);
  // The reload brings the screw's two links again, yet the second request holds the stud alone.
  // Asking for the screw again would make the size 2.
  EXPECT_EQ(second.ids(0), stud);
  // Three seeded links and the one just added.
  EXPECT_EQ(body()->items().size(), 4);
  // The dialog has to be closed before the task is run to its end, since the task waits for the
  // dialog.
  dialog("productAnalogsDialog")->reject();
  test::runTask(std::move(task));
}

// Two products of one model were both titled "Analogs — М8х40": the title names the product too.
TEST_F(ProductAnalogsDialogTest, TwoProductsOfOneModelAreTitledEachByItsName) {
  // Shares the bolt's model "М8х40" and differs in name and article, which is the case where a
  // title built from the model alone would be ambiguous.
  const std::string galvanised = seedProduct("Болт оцинкованный", "М8х40", "B-840Z");
  // With a model the title ends in model and name, without one in the name alone. The second
  // product is passed with spaces around its name, and the title must show it trimmed.
  const struct {
    Product product;
    QString title;
  } cases[] = {
      {productOf(bolt, "Болт", "М8х40"), QStringLiteral(" — М8х40 · Болт")},
      {productOf(galvanised, " Болт оцинкованный ", "М8х40"), QStringLiteral(" — М8х40 · Болт оцинкованный")},
      {productOf(screw, "Винт", ""), QStringLiteral(" — Винт")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product.name.toStdString());
    auto task = open(c.product);
    EXPECT_EQ(dialog("productAnalogsDialog")->findChild<ReportModalTemplate*>()->title(),
              tr_(QStringLiteral("ws_analog_title")) + c.title);
    // Each round closes its dialog, so the next lookup by the same name finds the new one.
    dialog("productAnalogsDialog")->reject();
    test::runTask(std::move(task));
  }
}

TEST_F(ProductAnalogsDialogTest, TheAddFormSendsTheRatioWithAPointAndRefusesNoPositiveNumber) {
  test::ShownMessages messages;
  auto task = open(productOf(bolt, "Болт", "М8х40"));
  // No link was seeded here, so the list shows its empty text.
  EXPECT_EQ(body()->emptyLabel()->text(), tr_(QStringLiteral("ws_analog_empty")));
  EXPECT_EQ(dialog("productAnalogsDialog")->findChild<ReportModalTemplate*>()->title(),
            tr_(QStringLiteral("ws_analog_title")) + QStringLiteral(" — М8х40 · Болт"));

  pickInSearch("Винт");
  ASSERT_TRUE(test::waitUntil([&] { return dialog("productAnalogFormDialog") != nullptr; }));
  EXPECT_EQ(in<QLabel>("productAnalogFormDialog", QStringLiteral("productAnalogFormProduct"))->text(),
            QStringLiteral("Винт"))
      << "no model: the name alone";
  // A refusal keeps the form; one closed by mistake would delete the field typed into next.
  const QPointer<QLineEdit> ratio =
      in<QLineEdit>("productAnalogFormDialog", QStringLiteral("productAnalogRatioField"));
  ASSERT_TRUE(ratio);
  EXPECT_EQ(ratio->text(), QStringLiteral("1"));
  test::processEventsFor(100ms);
  test::saveWindowShot(&window, QStringLiteral("product_analog_form.png"));
  // The values cover zero, a negative number and text that is no number. The messages are cleared
  // in each round, otherwise the text left from the round before would satisfy the check.
  for (const char* bad : {"0", "-1", "abc"}) {
    SCOPED_TRACE(bad);
    messages.clear();
    // The guarded pointer turns null if the form and its field are destroyed, so a form closed by
    // the previous refusal fails here instead of crashing in setText.
    ASSERT_TRUE(ratio);
    ratio->setText(QString::fromUtf8(bad));
    test::click(in("productAnalogFormDialog", QStringLiteral("linkedItemSaveButton")));
    test::processEventsFor(30ms);
    EXPECT_EQ(messages.last(), tr_(QStringLiteral("ws_analog_ratio_required")));
  }
  EXPECT_EQ(backend.callCount(kProducts + "CreateAnalog"), 0) << "nothing sent";

  ASSERT_TRUE(ratio);
  // The comma and the spaces around the note are typed on purpose: the request must carry "2.5"
  // and the trimmed note.
  ratio->setText(QStringLiteral("2,5"));
  in<QCheckBox>("productAnalogFormDialog", QStringLiteral("productAnalogBidirectional"))->setChecked(true);
  in<QPlainTextEdit>("productAnalogFormDialog", QStringLiteral("productAnalogNoteField"))
      ->setPlainText(QStringLiteral("  взаимозаменяемы  "));
  // The gate has to be in place before Enter is pressed. It holds the create call, which keeps the
  // form in its saving state long enough to be examined.
  auto gate = backend.gate(kProducts + "CreateAnalog");
  pressEnter(ratio);
  ASSERT_TRUE(gate.waitForHeld(1));
  // While saving, the inputs are disabled and a second Enter sends nothing.
  ASSERT_TRUE(ratio);
  EXPECT_FALSE(ratio->isEnabled());
  pressEnter(in("productAnalogFormDialog", QStringLiteral("productAnalogNoteField")));
  test::processEventsFor(30ms);
  // Still one held call, so the second Enter did not send another create.
  EXPECT_EQ(gate.heldCount(), 1);
  gate.release();
  ASSERT_TRUE(test::waitUntil([&] { return dialog("productAnalogFormDialog") == nullptr; }));
  const auto sent =
      backend.lastCall(kProducts + "CreateAnalog")->requestAs<zenmor::CreateProductAnalogRequest>();
  EXPECT_EQ(sent.ratio(), "2.5");
  EXPECT_EQ(sent.product_id(), bolt);
  EXPECT_EQ(sent.analog_product_id(), screw);
  EXPECT_TRUE(sent.is_bidirectional());
  EXPECT_EQ(sent.note(), "взаимозаменяемы");
  EXPECT_TRUE(messages.texts().contains(tr_(QStringLiteral("ws_analog_created"))));
  // The new link shows up in the list once the form has closed, without the dialog being reopened.
  ASSERT_TRUE(test::waitUntil([&] { return body() && body()->items().size() == 1; }));
  dialog("productAnalogsDialog")->reject();
  test::runTask(std::move(task));
}

// The picker offered the product itself and refused it only once picked (the picker gone, an error
// shown): it is listed faded, saying why, and a click on it does nothing; the others stay as they were.
// The reason read "Этот товар: он не может быть аналогом с…": it reads whole in either language.
TEST_F(ProductAnalogsDialogTest, TheProductItselfIsOfferedFadedAndCannotBePicked) {
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    // The language is changed before the dialog opens, so that its texts are built in that
    // language.
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    test::ShownMessages messages;
    auto task = open(productOf(bolt, "Болт", "М8х40"));
    // The helper really clicks the bolt's row. The checks below, an open picker, no form and no
    // message, show that the click had no effect.
    pickInSearch("Болт");
    test::processEventsFor(100ms);
    ASSERT_NE(dialog("productSearchDialog"), nullptr) << "the picker stays open";
    auto* list = in<PagedPickerList>("productSearchDialog", QStringLiteral("productSearchList"));
    ASSERT_NE(list, nullptr);
    for (const PickerRow& row : list->rows()) {
      // Each row carries its product, so the dialog's own product is recognised by id and not by
      // the shown text. A row holding another type would throw here.
      const Product product = std::any_cast<Product>(row.item);
      SCOPED_TRACE(product.name.toStdString());
      const bool itself = product.id == QString::fromStdString(bolt);
      EXPECT_EQ(row.enabled, !itself);
      EXPECT_EQ(row.mark,
                itself ? std::optional(tr_(QStringLiteral("ws_analog_this_product"))) : std::nullopt);
    }
    // The product itself is not filtered out: a row dropped by the dialog would make the total
    // larger than the number of rows.
    EXPECT_EQ(list->total(), list->rows().size()) << "listed and counted as the service answers";
    // The reason shown on the faded row is among the texts checked here, and it may be longer in
    // one language than in the other.
    for (const test::CutText& cut : test::cutInterfaceTexts(dialog("productSearchDialog")))
      ADD_FAILURE() << cut.describe();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(dialog("productAnalogFormDialog"), nullptr);
    test::click(in("productSearchDialog", QStringLiteral("productSearchCancel")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog("productSearchDialog") == nullptr; }));
    dialog("productAnalogsDialog")->reject();
    test::runTask(std::move(task));
  }
}

// A link's note is a text of its own: one of 3,001 lines shows its start on the tile, which opens the
// whole note (past the label's 200 lines it was reachable nowhere).
TEST_F(ProductAnalogsDialogTest, ALongNoteOpensWholeFromItsTile) {
  std::string note;
  // Each line ends with a line break, the last one too, and the whole text is compared with it
  // below. The numbers make every line different, so a lost or repeated part would show.
  for (int i = 1; i <= 3001; ++i) note += "замена " + std::to_string(i) + "\n";
  const std::string link = seedLink(bolt, nut, "1", false, note.c_str());
  auto task = open(productOf(bolt, "Болт", "М8х40"));
  ASSERT_NE(tile(link), nullptr);
  OutsideTextView* view = test::openWholeText(&window, tile(link));
  ASSERT_NE(view, nullptr) << "no way to the rest";
  EXPECT_EQ(view->shownText(), QString::fromStdString(note));
  EXPECT_NE(dialog("productAnalogsDialog"), nullptr) << "the list stays under it";
  EXPECT_EQ(dialog("productAnalogFormDialog"), nullptr) << "the tile's own action did not run";
  dialog("wholeTextDialog")->reject();
  ASSERT_TRUE(test::waitUntil([&] { return dialog("wholeTextDialog") == nullptr; }));
  dialog("productAnalogsDialog")->reject();
  test::runTask(std::move(task));
}

TEST_F(ProductAnalogsDialogTest, AFailedCreateKeepsTheFormAndItsInput) {
  test::ShownMessages messages;
  auto task = open(productOf(bolt, "Болт", "М8х40"));
  pickInSearch("Гайка");
  ASSERT_TRUE(test::waitUntil([&] { return dialog("productAnalogFormDialog") != nullptr; }));
  // The refused save must keep the form: its field is watched through a guard.
  const QPointer<QLineEdit> ratio =
      in<QLineEdit>("productAnalogFormDialog", QStringLiteral("productAnalogRatioField"));
  ASSERT_TRUE(ratio);
  // "3" differs from the starting "1", so finding it later shows that the input was kept and not
  // that a fresh form was opened.
  ratio->setText(QStringLiteral("3"));
  // The service refuses: the member lost the rights meanwhile.
  backend.state().locked(
      [&](test::FakeModel& model) { model.workspaces[workspaceId].memberAcls[userId] = 1; });
  test::click(in("productAnalogFormDialog", QStringLiteral("linkedItemSaveButton")));
  ASSERT_TRUE(backend.waitForCalls(kProducts + "CreateAnalog", 1));
  // The field is disabled while saving, so its being enabled again marks the end of the failed
  // save. The guard in the condition also covers a form that was destroyed.
  ASSERT_TRUE(test::waitUntil([&] { return ratio && ratio->isEnabled(); }));
  EXPECT_NE(dialog("productAnalogFormDialog"), nullptr);
  ASSERT_TRUE(ratio);
  EXPECT_EQ(ratio->text(), QStringLiteral("3"));
  EXPECT_FALSE(messages.texts().isEmpty());
  EXPECT_FALSE(messages.texts().contains(tr_(QStringLiteral("ws_analog_created"))));
  EXPECT_EQ(backend.callCount(kProducts + "ListAnalogs"), 1) << "no reload";
  // The refused link was not stored in the fake service either.
  EXPECT_TRUE(backend.state().area<test::FakeWsProductAnalogs>().analogs(workspaceId).empty());
  // The form lies over the list, so it is closed first and the list after it.
  dialog("productAnalogFormDialog")->reject();
  ASSERT_TRUE(test::waitUntil([&] { return dialog("productAnalogFormDialog") == nullptr; }));
  dialog("productAnalogsDialog")->reject();
  test::runTask(std::move(task));
}

TEST_F(ProductAnalogsDialogTest, DeleteAfterConfirmationAndAFailedDeleteKeepsTheLink) {
  test::ShownMessages messages;
  const std::string first = seedLink(bolt, nut, "1");
  const std::string second = seedLink(bolt, screw, "2");
  auto task = open(productOf(bolt, "Болт", "М8х40"));
  // Gives null in two cases: the tile is gone, or the tile is there but shows the spinner in place
  // of its button. The checks below use tile() to tell them apart.
  const auto deleteButton = [&](const std::string& id) {
    return tile(id) ? tile(id)->findChild<QToolButton*>(QStringLiteral("productAnalogDelete")) : nullptr;
  };
  // Waits for the question before pressing its button, as the dialog opens after the click on the
  // tile.
  const auto confirm = [&] {
    ASSERT_TRUE(test::waitUntil([&] { return dialog("deleteConfirmDialog") != nullptr; }));
    test::click(in("deleteConfirmDialog", QStringLiteral("confirmDeleteButton")));
  };

  // A refused delete: the spinner while it runs, then the link and its button are back.
  auto gate = backend.gate(kProducts + "DeleteAnalog");
  test::click(deleteButton(first));
  confirm();
  ASSERT_TRUE(gate.waitForHeld(1));
  ASSERT_TRUE(test::waitUntil([&] { return tile(first) && tile(first)->findChild<BusySpinner*>(); }));
  EXPECT_EQ(deleteButton(first), nullptr);
  EXPECT_NE(deleteButton(second), nullptr) << "other links can be deleted meanwhile";
  // The refusal is queued while the call is held, so it is ready when the gate lets the call be
  // answered.
  backend.queueReply(kProducts + "DeleteAnalog", test::fakeNotFound("analog"));
  gate.release();
  // The button coming back marks the end of the refused delete. The link stays in the list, so
  // there are still two items.
  ASSERT_TRUE(test::waitUntil([&] { return deleteButton(first) != nullptr; }));
  EXPECT_EQ(body()->items().size(), 2);

  // Cancelled: nothing sent.
  test::click(deleteButton(first));
  ASSERT_TRUE(test::waitUntil([&] { return dialog("deleteConfirmDialog") != nullptr; }));
  test::click(in("deleteConfirmDialog", QStringLiteral("confirmCancelButton")));
  test::processEventsFor(50ms);
  // The one call counted is the refused delete from before; cancelling added none.
  EXPECT_EQ(backend.callCount(kProducts + "DeleteAnalog"), 1);

  test::click(deleteButton(first));
  confirm();
  // The third attempt has no queued refusal and succeeds, so the tile disappears and the other
  // link remains.
  ASSERT_TRUE(test::waitUntil([&] { return tile(first) == nullptr; }));
  EXPECT_EQ(
      backend.lastCall(kProducts + "DeleteAnalog")->requestAs<zenmor::DeleteProductAnalogRequest>().id(),
      first);
  EXPECT_EQ(body()->items().size(), 1);
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("ws_analog_deleted")));
  EXPECT_EQ(backend.callCount(kProducts + "ListAnalogs"), 1) << "a delete changes the list locally";
  dialog("productAnalogsDialog")->reject();
  test::runTask(std::move(task));
}

TEST_F(ProductAnalogsDialogTest, WithoutWriteRightsTheListIsReadOnlyAndEnterCloses) {
  seedLink(bolt, nut, "1");
  // The new rights must be served before the reconnect and the dialog opened after it, so that the
  // dialog is built with the read right alone.
  serveMemberAcl(1 << 0);
  reconnect();
  auto task = open(productOf(bolt, "Болт", "М8х40"));
  ASSERT_EQ(body()->items().size(), 1);
  EXPECT_EQ(body()->addButton(), nullptr);
  EXPECT_TRUE(dialog("productAnalogsDialog")
                  ->findChildren<QToolButton*>(QStringLiteral("productAnalogDelete"))
                  .isEmpty());
  // Enter goes to the dialog's content, not to a button. With no add button it closes the dialog,
  // and the last check makes sure it did not open the product search.
  pressEnter(dialog("productAnalogsDialog")->content());
  ASSERT_TRUE(test::waitUntil([&] { return dialog("productAnalogsDialog") == nullptr; }));
  test::runTask(std::move(task));
  EXPECT_EQ(dialog("productSearchDialog"), nullptr);
}

TEST_F(ProductAnalogsDialogTest, AFailedListingKeepsThePreviousListAndStopsTheSpinner) {
  test::ShownMessages messages;
  // Queued before open(), because opening the dialog sends the first listing. open() itself waits
  // for the progress to end, so it would report a spinner left running after the failure.
  backend.queueReply(kProducts + "ListAnalogs", test::fakeNotFound("product"));
  auto task = open(productOf(bolt, "Болт", "М8х40"));
  // Nothing had been listed before the failure, so the body shows its empty label, and the user
  // also gets a message.
  EXPECT_NE(body()->emptyLabel(), nullptr);
  EXPECT_FALSE(messages.texts().isEmpty());
  dialog("productAnalogsDialog")->reject();
  test::runTask(std::move(task));
}

}  // namespace
