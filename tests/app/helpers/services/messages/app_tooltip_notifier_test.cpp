#include "helpers/services/messages/app_tooltip_notifier.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "data/api_exception.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "support/hostile_texts.h"
#include "support/message_test_support.h"
#include "support/shown_bounds.h"

using msgtest::AssetDir;
using msgtest::UiEntry;
using msgtest::UiLogRecorder;

namespace {

const QString kPopupDetail = "UI popup. Server body is in the preceding RES.";

class AppTooltipNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.write("assets/errors/common_err.json", R"({
      "common.unknown_error": {"en": "Unknown"},
      "common.timeout": {"en": "Timeout"}
    })");
    assets.write("assets/event/issues_event.json", R"({
      "issues.created": {"en": "Issue created", "view": true},
      "issues.hidden": {"en": "Hidden", "view": false},
      "issues.warned": {"en": "Careful", "view": true, "stat": "warn"}
    })");
    msgtest::loadCatalog(Language::english());
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    dismissAll();
    test::processEventsFor(std::chrono::milliseconds(10));
    AppMessageCatalog::instance().resetForTesting();
  }

  static AppTooltipNotifier& notifier() { return AppTooltipNotifier::instance(); }
  static void dismissAll() {
    for (AppSnackbar* shown : notifier().snackbars()) shown->dismiss();
  }

  // The snackbars still alive on the window.
  QList<AppSnackbar*> snackbars() const {
    QList<AppSnackbar*> alive;
    for (AppSnackbar* s : window.findChildren<AppSnackbar*>()) {
      if (s->isVisible()) alive.append(s);
    }
    return alive;
  }

  static QString labelText(const AppSnackbar* snackbar, const char* name) {
    const auto* label = snackbar->findChild<QLabel*>(name);
    return label ? label->text() : QString("<no label %1>").arg(name);
  }

  AssetDir assets;
  UiLogRecorder uiLog;
  QMainWindow window;
};

TEST_F(AppTooltipNotifierTest, ShowsTitleTextAndColourOfTheStatusAtTheBottomOfTheWindow) {
  struct Case {
    ResolvedAppMessage message;
    const char* titleKey;
    QColor background;
    UiEntry logged;
  } cases[] = {
      {{AppMessageStatus::error, "Stock tree failed", "ws_stock.load_tree.failed"},
       "msg_error",
       QColor(211, 47, 47, 235),
       {"snackbar", "[ERROR] ws_stock.load_tree.failed: Stock tree failed", kPopupDetail}},
      {{AppMessageStatus::info, "Issue created", "issues.created"},
       "msg_info",
       QColor(56, 142, 60, 235),
       {"snackbar", "[INFO] issues.created: Issue created", kPopupDetail}},
      {{AppMessageStatus::warn, "Imported, errors: 3", std::nullopt},
       "msg_warning",
       QColor(255, 143, 0, 242),
       {"snackbar", "[WARN] no_key: Imported, errors: 3", kPopupDetail}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleKey);
    dismissAll();
    test::processEventsFor(std::chrono::milliseconds(5));
    uiLog.entries.clear();
    notifier().showResolved(c.message);
    test::processEventsFor(std::chrono::milliseconds(5));

    const auto shown = snackbars();
    ASSERT_EQ(shown.size(), 1);
    const AppSnackbar* snackbar = shown.first();
    EXPECT_EQ(snackbar, notifier().currentSnackbar());
    EXPECT_EQ(labelText(snackbar, "appSnackbarTitle"), Translator::translate(c.titleKey));
    EXPECT_EQ(labelText(snackbar, "appSnackbarText"), c.message.text);
    EXPECT_EQ(snackbar->status(), c.message.status);
    EXPECT_EQ(snackbar->backgroundColor().rgba(), c.background.rgba());
    EXPECT_EQ(snackbar->geometry().left(), 12);
    EXPECT_EQ(snackbar->geometry().width(), 800 - 24);
    EXPECT_EQ(snackbar->geometry().bottom() + 1, 600 - 12);
    EXPECT_EQ(uiLog.entries, QList<UiEntry>{c.logged});
  }
}

TEST_F(AppTooltipNotifierTest, TextsAreWhiteWithTheirOwnWeights) {
  notifier().showErrorText("Plain");
  const AppSnackbar* snackbar = notifier().currentSnackbar();
  ASSERT_TRUE(snackbar);
  struct Case {
    const char* label;
    qreal pointSize;
    QFont::Weight weight;
  } cases[] = {{"appSnackbarTitle", 16, QFont::ExtraBold}, {"appSnackbarText", 14, QFont::Light}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto* label = snackbar->findChild<QLabel*>(c.label);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().pointSizeF(), c.pointSize);
    EXPECT_EQ(label->font().weight(), c.weight);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  }
}

// An information goes after three seconds; an error is read: it stays three seconds and 50 ms a
// character more, at most 30 seconds (a snackbar can hold five texts of 600 characters).
TEST_F(AppTooltipNotifierTest, AnInformationStaysThreeSecondsAndAnErrorAsLongAsItTakesToReadIt) {
  using S = AppMessageStatus;
  const QString longest(kShownMessageBound.length, u'x');
  struct Case {
    const char* name;
    AppMessageStatus status;
    QString text;
    int msec;
  } rules[] = {
      {"an information, however long", S::info, longest, 3000},
      {"a warning, however long", S::warn, longest, 3000},
      {"an error of 40 characters", S::error, QString(40, u'x'), 5000},
      {"an error of 600 characters, at the cap", S::error, longest, 30000},
  };
  for (const Case& c : rules) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppSnackbar::displayMsecFor(c.status, c.text), c.msec);
  }

  // Both come at once, each in a snackbar of its own: the information goes at three seconds, the error
  // stays on until its own time. Measured from the moment they are shown, so a busy machine cannot
  // make the check early.
  const QString error = QStringLiteral("Refused: 7");  // 10 characters: 3500 ms
  QElapsedTimer sinceShown;
  sinceShown.start();
  notifier().showText("Saved");
  const QPointer<AppSnackbar> information = notifier().currentSnackbar();
  notifier().showErrorText(error);
  const QPointer<AppSnackbar> refusal = notifier().currentSnackbar();
  ASSERT_TRUE(information && refusal);
  ASSERT_NE(information, refusal);
  ASSERT_TRUE(test::waitUntil([&] { return information.isNull(); }, std::chrono::seconds(15)));
  EXPECT_GE(sinceShown.elapsed(), 2950);
  ASSERT_TRUE(refusal) << "the error went with the information";
  EXPECT_TRUE(refusal->isVisible());
  EXPECT_EQ(refusal->texts(), QStringList{error});
  ASSERT_TRUE(test::waitUntil([&] { return refusal.isNull(); }, std::chrono::seconds(15)));
  EXPECT_GE(sinceShown.elapsed(), 3450);
}

// Pointing at a message holds it, however long it is read; it goes on from where it stood once the
// pointer leaves.
TEST_F(AppTooltipNotifierTest, APointerRestingOnAMessageHoldsIt) {
  // An error of 7 characters on a base of 100 ms: 450 ms.
  QPointer<AppSnackbar> snackbar = new AppSnackbar(AppMessageStatus::error, "Error", "Refused", &window, 100);
  test::processEventsFor(std::chrono::milliseconds(5));
  QTest::mouseMove(snackbar.data(), snackbar->rect().center());
  ASSERT_TRUE(test::waitUntil([&] { return snackbar && snackbar->isHeld(); }));
  // Three times its time pass while it is read.
  test::processEventsFor(std::chrono::milliseconds(1350));
  ASSERT_TRUE(snackbar) << "it went while the pointer rested on it";
  EXPECT_TRUE(snackbar->isVisible());
  EXPECT_EQ(snackbar->texts(), QStringList{"Refused"});

  QTest::mouseMove(&window, QPoint(5, 5));
  ASSERT_TRUE(test::waitUntil([&] { return !snackbar || !snackbar->isHeld(); }));
  EXPECT_TRUE(test::waitUntil([&] { return snackbar.isNull(); }, std::chrono::seconds(15)))
      << "it stayed after the pointer left";
}

// The close control in the corner closes the message at once; its tooltip is in the language shown.
TEST(AppSnackbarCloseTest, TheCloseControlClosesTheMessageAndSaysSoInEitherLanguage) {
  QMainWindow window;
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const struct {
    const char* code;
    QString tooltip;
  } cases[] = {{"ru", QStringLiteral("Закрыть")}, {"en", QStringLiteral("Close")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(*Language::findFromCode(c.code))));
    QPointer<AppSnackbar> snackbar =
        new AppSnackbar(AppMessageStatus::error, "Error", QString(600, u'x'), &window);
    test::processEventsFor(std::chrono::milliseconds(5));
    auto* close = snackbar->findChild<QAbstractButton*>("appSnackbarClose");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->toolTip(), c.tooltip);
    // In the top right corner, clear of the text.
    const QRect at(close->mapTo(snackbar.data(), QPoint(0, 0)), close->size());
    EXPECT_GT(at.left(), snackbar->width() / 2);
    EXPECT_LT(at.top(), snackbar->height() / 2);
    EXPECT_FALSE(at.intersects(snackbar->findChild<QLabel*>("appSnackbarText")->geometry()));
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(snackbar);
    EXPECT_FALSE(snackbar->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(snackbar.isNull());
  }
  Translator::resetForTesting();
}

TEST_F(AppTooltipNotifierTest, ClickDismisses) {
  notifier().showErrorText("Click me away");
  QPointer<AppSnackbar> snackbar = notifier().currentSnackbar();
  ASSERT_TRUE(snackbar);
  QTest::mouseClick(snackbar.data(), Qt::LeftButton);
  ASSERT_TRUE(snackbar);
  EXPECT_FALSE(snackbar->isVisible());
  // The click came from outside an event loop here, so its deferred deletion is run by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(snackbar.isNull());
  EXPECT_EQ(notifier().currentSnackbar(), nullptr);
}

TEST_F(AppTooltipNotifierTest, FollowsTheWindowSize) {
  notifier().showErrorText("Resize");
  const AppSnackbar* snackbar = notifier().currentSnackbar();
  ASSERT_TRUE(snackbar);
  window.resize(500, 400);
  test::processEventsFor(std::chrono::milliseconds(5));
  EXPECT_EQ(snackbar->geometry().width(), 500 - 24);
  EXPECT_EQ(snackbar->geometry().bottom() + 1, 400 - 12);
}

TEST_F(AppTooltipNotifierTest, StaysOnTopOfAScreenOpenedAfterIt) {
  notifier().showErrorText("Saved, opening the list");
  const AppSnackbar* snackbar = notifier().currentSnackbar();
  ASSERT_TRUE(snackbar);
  auto* screen = new QWidget;
  screen->setAutoFillBackground(true);
  window.setCentralWidget(screen);
  test::processEventsFor(std::chrono::milliseconds(5));
  EXPECT_EQ(window.childAt(snackbar->geometry().center()), snackbar);
}

// A dialog lies over its whole window behind a barrier: a message put on the window under it is not
// seen. It shows in the dialog, above its content, and stays when the dialog closes.
TEST_F(AppTooltipNotifierTest, AMessageRaisedWhileADialogIsOpenShowsAboveTheDialog) {
  auto* dialog = new AppModalDialog(&window);
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  dialog->setContent(content);
  dialog->open();
  ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));

  notifier().showErrorText("Name is required");
  AppSnackbar* snackbar = notifier().currentSnackbar();
  ASSERT_TRUE(snackbar);
  EXPECT_EQ(snackbar->window(), dialog);
  EXPECT_TRUE(snackbar->isVisible());
  QWidget* onTop = dialog->childAt(snackbar->geometry().center());
  EXPECT_TRUE(onTop == snackbar || snackbar->isAncestorOf(onTop)) << "the dialog's content covers it";
  EXPECT_EQ(snackbar->geometry().bottom() + 1, dialog->height() - AppSnackbar::kMargin);

  // The dialog closes while the message shows: the message goes on in the window. A message that went
  // with the dialog fails the wait through this guard instead of being read after it was deleted.
  const QPointer<AppSnackbar> shown(snackbar);
  dialog->reject();
  ASSERT_TRUE(test::waitUntil([&] { return shown && snackbar->window() == &window; }));
  ASSERT_EQ(notifier().currentSnackbar(), snackbar);
  EXPECT_TRUE(snackbar->isVisible());
  delete dialog;
  EXPECT_EQ(notifier().currentSnackbar(), snackbar);
  EXPECT_EQ(labelText(snackbar, "appSnackbarText"), "Name is required");
}

// A form's error must not lie over the buttons the user presses next: a dialog whose buttons stand at
// the bottom of the window (a narrow window, where the form fills it) gets its message at the top; a
// card in the middle leaves the bottom free.
TEST_F(AppTooltipNotifierTest, AMessageInADialogKeepsOffItsButtons) {
  struct Case {
    const char* name;
    bool buttonsAtTheBottom;
    bool atTop;
  } cases[] = {{"the form fills the window", true, true}, {"a card in the middle", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* dialog = new AppModalDialog(&window);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addStretch(1);
    auto* save = new QPushButton("Save");
    save->setMinimumHeight(44);
    column->addWidget(save);
    if (!c.buttonsAtTheBottom) column->addStretch(1);
    dialog->setContent(content);
    dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible() && save->isVisible(); }));
    test::processEventsFor(std::chrono::milliseconds(5));

    notifier().showErrorText("Name is required");
    AppSnackbar* snackbar = notifier().currentSnackbar();
    ASSERT_TRUE(snackbar);
    ASSERT_EQ(snackbar->window(), dialog);
    const QRect button(save->mapTo(dialog, QPoint(0, 0)), save->size());
    EXPECT_FALSE(snackbar->geometry().intersects(button));
    EXPECT_EQ(snackbar->geometry().top() == AppSnackbar::kMargin, c.atTop);
    snackbar->dismiss();
    delete dialog;
    test::processEventsFor(std::chrono::milliseconds(5));
  }
}

// A window closed with a dialog open over it takes the dialog's message with it.
TEST_F(AppTooltipNotifierTest, AWindowClosedWithADialogShowingAMessageTakesTheMessageAlong) {
  auto* other = new QMainWindow;
  other->resize(600, 400);
  other->show();
  auto* dialog = new AppModalDialog(other);
  dialog->open();
  ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
  notifier().showErrorText("Refused");
  ASSERT_EQ(notifier().currentSnackbar()->window(), dialog);
  delete other;
  test::processEventsFor(std::chrono::milliseconds(10));
  EXPECT_EQ(notifier().currentSnackbar(), nullptr);
}

// Without a compositing manager a translucent window is black where it is not painted: the barrier
// paints the window under it, dimmed, itself.
TEST_F(AppTooltipNotifierTest, ADialogsBarrierShowsTheWindowUnderItDimmed) {
  auto* page = new QWidget;
  page->setObjectName("dimmedPage");
  page->setStyleSheet("QWidget#dimmedPage { background: rgb(200, 100, 40); }");
  page->setAttribute(Qt::WA_StyledBackground);
  window.setCentralWidget(page);
  test::processEventsFor(std::chrono::milliseconds(5));
  const QPoint inside = page->geometry().center();
  const QColor under = window.grab().toImage().pixelColor(inside);
  auto* dialog = new AppModalDialog(&window);
  dialog->setBarrierColor(QColor(0, 0, 0, 128));
  dialog->open();
  ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
  const QImage shot = dialog->grab().toImage();
  const QColor barrier = shot.pixelColor(inside);
  EXPECT_EQ(barrier.alpha(), 255);
  EXPECT_GT(under.red(), 150) << "the page under the dialog shows its colour";
  EXPECT_NEAR(barrier.red(), under.red() / 2, 2);
  EXPECT_NEAR(barrier.green(), under.green() / 2, 2);
  EXPECT_NEAR(barrier.blue(), under.blue() / 2, 2);
  delete dialog;
}

// A message on the window when dialogs open over it, one over another, would show under each barrier,
// dimmed again by each and half hidden by the cards: it goes up to the dialog on top as each opens, is
// the topmost thing where it stands there, and the barrier's picture of the window no longer holds it.
// As the dialogs close it comes down again, one by one.
TEST_F(AppTooltipNotifierTest, AMessageStaysAboveEveryDialogOpenedOverItsWindow) {
  auto* page = new QWidget;
  page->setObjectName("pageUnderDialogs");
  page->setStyleSheet("QWidget#pageUnderDialogs { background: rgb(200, 200, 200); }");
  page->setAttribute(Qt::WA_StyledBackground);
  window.setCentralWidget(page);
  // Its time runs out when the test says so: a busy machine can take longer to open three dialogs than
  // a short message lasts.
  const QPointer<AppSnackbar> snackbar =
      new AppSnackbar(AppMessageStatus::info, "Information", "Saved", &window, 600000);
  test::processEventsFor(std::chrono::milliseconds(5));
  const QPoint onMessage = snackbar->geometry().center();

  QList<QPointer<AppModalDialog>> dialogs;
  QWidget* over = &window;
  for (int depth = 1; depth <= 3; ++depth) {
    SCOPED_TRACE(depth);
    auto* dialog = new AppModalDialog(over);
    dialog->setBarrierColor(QColor(0, 0, 0, 128));
    dialog->open();
    dialogs.append(dialog);
    ASSERT_TRUE(test::waitUntil([&] {
      return dialog->isVisible() && snackbar && snackbar->window() == dialog;
    })) << "the message stays on "
        << (snackbar ? snackbar->window()->metaObject()->className() : "nothing");
    EXPECT_TRUE(snackbar->isVisible());
    EXPECT_EQ(dialog->childAt(snackbar->geometry().center()), snackbar.data());
    // Under the message the barrier (the dialog drawn without what it holds) shows the page dimmed, grey
    // as the page, never the message's green.
    const auto barrierAt = [&] {
      QPixmap barrier(dialog->size());
      dialog->render(&barrier, QPoint(), QRegion(), QWidget::DrawWindowBackground);
      return barrier.toImage().pixelColor(onMessage);
    };
    EXPECT_TRUE(test::waitUntil([&] {
      const QColor barrier = barrierAt();
      return std::abs(barrier.green() - barrier.red()) <= 2;
    })) << "the barrier keeps the message's picture: "
        << barrierAt().name().toStdString();
    over = dialog;  // the next dialog opens from the one on top
  }
  for (int depth = 3; depth >= 1; --depth) {
    SCOPED_TRACE(depth);
    dialogs[depth - 1]->reject();
    QWidget* expected = depth > 1 ? static_cast<QWidget*>(dialogs[depth - 2].data()) : &window;
    ASSERT_TRUE(test::waitUntil([&] { return snackbar && snackbar->window() == expected; }));
    EXPECT_TRUE(snackbar->isVisible());
  }
  for (const QPointer<AppModalDialog>& dialog : dialogs) delete dialog.data();
}

// A dialog's frame whose buttons stand at the bottom of the window (a tall card, or one filling a
// narrow window): the message would go to the top, over the frame's title and its close button. Where
// the window leaves room beside the card it goes there, at the bottom, covering nothing of the card;
// else just under the title bar. Either way it covers neither the title bar nor the buttons.
TEST_F(AppTooltipNotifierTest, AMessageInAFrameKeepsClearOfItsTitleBarAndButtons) {
  const auto reportFrame = [](double width) {
    return [width](QWidget* body) {
      ReportModalOptions options;
      options.title = "Issue #12";
      options.initialWidth = width;
      options.initialHeight = 2000;
      return static_cast<QWidget*>(new ReportModalTemplate(body, options));
    };
  };
  const auto formFrame = [](double width) {
    return [width](QWidget* body) {
      FormModalOptions options;
      options.title = QStringLiteral("Organisation");
      options.width = width;
      options.maxWidth = width;
      options.minHeight = 2000;
      options.maxHeightFactor = 1;
      return static_cast<QWidget*>(new FormModalTemplate(body, options));
    };
  };
  const auto reportParts = [](QWidget* frame) {
    auto* report = static_cast<ReportModalTemplate*>(frame);
    return std::pair(report->titleBar(), report->window());
  };
  const auto formParts = [](QWidget* frame) {
    return std::pair(frame->findChild<QWidget*>("formModalHeader"),
                     frame->findChild<QWidget*>("formModalCard"));
  };
  struct Case {
    const char* name;
    QSize window;
    std::function<QWidget*(QWidget* body)> frame;
    std::function<std::pair<QWidget*, QWidget*>(QWidget* frame)> parts;  // the title bar and the card
    bool beside;
  } cases[] = {
      {"a report's frame filling the window", {800, 600}, reportFrame(2000), reportParts, false},
      {"a form's frame filling the window", {800, 600}, formFrame(2000), formParts, false},
      {"a tall report's frame in a wide window", {1280, 800}, reportFrame(640), reportParts, true},
      {"a tall form's frame in a wide window", {1280, 800}, formFrame(560), formParts, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.resize(c.window);
    auto* dialog = new AppModalDialog(&window);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    auto* send = new QPushButton("Send");
    send->setMinimumHeight(44);
    column->addWidget(send);
    QWidget* frame = c.frame(body);
    dialog->setContent(frame);
    dialog->open();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->isVisible() && send->isVisible(); }));
    test::processEventsFor(std::chrono::milliseconds(5));
    const auto [titleBar, cardWidget] = c.parts(frame);
    ASSERT_TRUE(titleBar && cardWidget);
    const QRect title(titleBar->mapTo(dialog, QPoint(0, 0)), titleBar->size());
    const QRect card(cardWidget->mapTo(dialog, QPoint(0, 0)), cardWidget->size());
    const QRect button(send->mapTo(dialog, QPoint(0, 0)), send->size());

    // One message, and a refusal with a success, which stand one above the other.
    for (const bool withSuccess : {false, true}) {
      SCOPED_TRACE(withSuccess ? "a refusal and a success" : "a refusal");
      notifier().showErrorText("Refused");
      if (withSuccess) notifier().showText("Saved");
      ASSERT_EQ(notifier().snackbars().size(), withSuccess ? 2 : 1);
      for (AppSnackbar* snackbar : notifier().snackbars()) {
        ASSERT_EQ(snackbar->window(), dialog);
        const int fullWidth = dialog->width() - 2 * AppSnackbar::kMargin;
        const int fullHeight = snackbar->heightForWidth(fullWidth);
        const QRect atTheBottom(AppSnackbar::kMargin, dialog->height() - AppSnackbar::kMargin - fullHeight,
                                fullWidth, fullHeight);
        ASSERT_TRUE(atTheBottom.intersects(button)) << "the buttons leave room at the bottom";
        EXPECT_FALSE(snackbar->geometry().intersects(title)) << "over the title bar";
        EXPECT_FALSE(snackbar->geometry().intersects(button)) << "over the button";
        EXPECT_EQ(!snackbar->geometry().intersects(card), c.beside) << "beside the card";
      }
      if (withSuccess) {
        EXPECT_FALSE(
            notifier().snackbars().first()->geometry().intersects(notifier().snackbars().last()->geometry()));
      }
      dismissAll();
      test::processEventsFor(std::chrono::milliseconds(5));
    }
    delete dialog;
    test::processEventsFor(std::chrono::milliseconds(5));
  }
  window.resize(800, 600);
}

// The batch delete tells the service's reasons and then its count in one turn; a success after an
// error, or an error after a success, comes as often. No message hides another, and none is read as
// another's status: those of one status join one snackbar, one text a line; each other status stands in
// a snackbar of its own, in its colour and under its title, the column of them at the bottom of the
// window in the order they came.
TEST_F(AppTooltipNotifierTest, MessagesOfOneStatusJoinAndOfAnotherStandApart) {
  using S = AppMessageStatus;
  struct Box {
    AppMessageStatus status;
    QStringList texts;
  };
  struct Case {
    const char* name;
    QList<ResolvedAppMessage> messages;
    QList<Box> boxes;  // top to bottom
  } cases[] = {
      {"the reasons, then the count",
       {{S::error, "Строка 2: неверные данные, Строка 3: неверные данные", std::nullopt},
        {S::info, "Удалено (4)", std::nullopt}},
       {{S::error, {"Строка 2: неверные данные, Строка 3: неверные данные"}}, {S::info, {"Удалено (4)"}}}},
      {"a success, then a refusal",
       {{S::info, "The broadcast has been created", std::nullopt},
        {S::error, "The English title and text are required", std::nullopt}},
       {{S::info, {"The broadcast has been created"}},
        {S::error, {"The English title and text are required"}}}},
      {"an information, then a warning",
       {{S::info, "Imported (3)", std::nullopt}, {S::warn, "Imported: 3, errors: 1", std::nullopt}},
       {{S::info, {"Imported (3)"}}, {S::warn, {"Imported: 3, errors: 1"}}}},
      {"a warning, then an information",
       {{S::warn, "Careful", std::nullopt}, {S::info, "Done", std::nullopt}},
       {{S::warn, {"Careful"}}, {S::info, {"Done"}}}},
      {"the three statuses",
       {{S::error, "Refused", std::nullopt},
        {S::warn, "Careful", std::nullopt},
        {S::info, "Done", std::nullopt}},
       {{S::error, {"Refused"}}, {S::warn, {"Careful"}}, {S::info, {"Done"}}}},
      {"the same text twice shows once",
       {{S::info, "Copied", std::nullopt}, {S::info, "Copied", std::nullopt}},
       {{S::info, {"Copied"}}}},
      {"each status keeps its texts when they come in turns",
       {{S::info, "one", std::nullopt},
        {S::error, "refused", std::nullopt},
        {S::info, "two", std::nullopt},
        {S::error, "refused", std::nullopt},
        {S::info, "one", std::nullopt}},
       {{S::info, {"one", "two"}}, {S::error, {"refused"}}}},
      {"beyond five errors the oldest goes, and the success just come shows apart",
       {{S::error, "e1", std::nullopt},
        {S::error, "e2", std::nullopt},
        {S::error, "e3", std::nullopt},
        {S::error, "e4", std::nullopt},
        {S::error, "e5", std::nullopt},
        {S::error, "e6", std::nullopt},
        {S::info, "Your account has been created", std::nullopt}},
       {{S::error, {"e2", "e3", "e4", "e5", "e6"}}, {S::info, {"Your account has been created"}}}},
  };
  // The title of each status, in the order the statuses are declared.
  const char* const titleKeys[] = {"msg_error", "msg_info", "msg_warning"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dismissAll();
    test::processEventsFor(std::chrono::milliseconds(5));
    uiLog.entries.clear();
    for (const ResolvedAppMessage& message : c.messages) notifier().showResolved(message);
    test::processEventsFor(std::chrono::milliseconds(5));

    const auto shown = snackbars();
    ASSERT_EQ(shown.size(), c.boxes.size());
    ASSERT_EQ(notifier().snackbars().size(), c.boxes.size());
    for (qsizetype i = 0; i < c.boxes.size(); ++i) {
      SCOPED_TRACE(i);
      const Box& box = c.boxes[i];
      const AppSnackbar* snackbar = notifier().snackbars()[i];
      EXPECT_EQ(snackbar->texts(), box.texts);
      EXPECT_EQ(labelText(snackbar, "appSnackbarText"), box.texts.join('\n'));
      EXPECT_EQ(labelText(snackbar, "appSnackbarTitle"), Translator::translate(titleKeys[int(box.status)]));
      EXPECT_EQ(snackbar->status(), box.status);
      EXPECT_EQ(snackbar->backgroundColor(), AppSnackbar::backgroundFor(box.status));
      // The whole text shows: the snackbar is as tall as its lines.
      const auto* text = snackbar->findChild<QLabel*>("appSnackbarText");
      EXPECT_GE(text->height(), text->heightForWidth(text->width()));
      // One above another, in the order they came, the last at the bottom of the window.
      EXPECT_EQ(snackbar->geometry().left(), 12);
      EXPECT_EQ(snackbar->geometry().width(), 800 - 24);
      if (i + 1 < c.boxes.size()) {
        EXPECT_EQ(snackbar->geometry().bottom() + 1 + AppSnackbar::kGap,
                  notifier().snackbars()[i + 1]->geometry().top());
      } else {
        EXPECT_EQ(snackbar->geometry().bottom() + 1, 600 - 12);
      }
    }
    // Each message is logged as it came.
    EXPECT_EQ(uiLog.entries.size(), c.messages.size());
  }
}

// When one snackbar of a column goes, the others close up to the bottom of the window, and a message
// of its status comes back in a snackbar of its own.
TEST_F(AppTooltipNotifierTest, TheColumnClosesUpWhenOneOfItsSnackbarsGoes) {
  notifier().showText("Saved");
  const QPointer<AppSnackbar> information = notifier().currentSnackbar();
  notifier().showErrorText("Refused");
  const QPointer<AppSnackbar> refusal = notifier().currentSnackbar();
  ASSERT_TRUE(information && refusal);
  ASSERT_LT(information->geometry().bottom(), refusal->geometry().top());
  QTest::mouseClick(refusal->findChild<QAbstractButton*>("appSnackbarClose"), Qt::LeftButton);
  // The click came from outside an event loop here, so its deferred deletion is run by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(refusal.isNull());
  ASSERT_TRUE(information);
  EXPECT_EQ(information->geometry().bottom() + 1, 600 - 12);
  notifier().showErrorText("Refused again");
  ASSERT_EQ(notifier().snackbars().size(), 2);
  EXPECT_EQ(notifier().snackbars().first(), information.data());
  EXPECT_EQ(notifier().snackbars().last()->status(), AppMessageStatus::error);
  EXPECT_EQ(notifier().snackbars().last()->texts(), QStringList{"Refused again"});
  EXPECT_EQ(information->texts(), QStringList{"Saved"});
}

// Each text stays its own time: one that joins late is not taken away with the earlier one.
TEST_F(AppTooltipNotifierTest, EachJoinedTextStaysItsOwnTime) {
  // The first text's time runs from the snackbar's making, which lays it out after its timer started.
  QElapsedTimer clock;
  clock.start();
  QPointer<AppSnackbar> snackbar =
      new AppSnackbar(AppMessageStatus::warn, "Warning", "Careful", &window, 1000);
  test::processEventsFor(std::chrono::milliseconds(600));
  ASSERT_TRUE(snackbar);
  QElapsedTimer sinceJoined;
  sinceJoined.start();
  snackbar->add("Imported: 3, errors: 1");
  EXPECT_EQ(snackbar->texts(), QStringList({"Careful", "Imported: 3, errors: 1"}));
  ASSERT_TRUE(test::waitUntil([&] { return !snackbar || snackbar->texts().size() == 1; }));
  EXPECT_GE(clock.elapsed(), 950);
  if (sinceJoined.elapsed() < 900) {
    ASSERT_TRUE(snackbar) << "gone with the first message's time";
    EXPECT_TRUE(snackbar->isVisible());
    EXPECT_EQ(snackbar->texts(), QStringList{"Imported: 3, errors: 1"});
    EXPECT_EQ(labelText(snackbar, "appSnackbarTitle"), "Warning");
  }
  ASSERT_TRUE(test::waitUntil([&] { return snackbar.isNull(); }, std::chrono::seconds(15)));
  EXPECT_GE(sinceJoined.elapsed(), 950);
}

// A service's list of reasons can be of any length and of any shape: each text shows as far as a
// message is read (kShownMessageBound), and what the snackbar's label ends up holding, its texts joined,
// lies within the shown bounds, also five hostile texts together.
TEST_F(AppTooltipNotifierTest, WhatTheSnackbarHoldsIsWithinTheShownBounds) {
  const QString manyReasons = QStringList(400, QStringLiteral("Строка 2: неверные данные")).join(", ");
  const QString manyLines = QStringList(20, QStringLiteral("line")).join('\n');
  const qsizetype most = kShownMessageBound.length;
  constexpr int kBytes = 64 * 1024;
  struct Case {
    const char* name;
    QString text;
    std::optional<QString> shown;  // the text as the snackbar keeps it, where it is known exactly
    int times = 1;                 // the same shape sent again, each a text of its own
  } cases[] = {
      {"short", "Deleted (4)", QStringLiteral("Deleted (4)")},
      {"exactly the limit", QString(most, u'x'), QString(most, u'x')},
      {"many reasons", manyReasons, manyReasons.left(most - 1) + "…"},
      {"many lines", manyLines,
       QStringList(kShownMessageBound.lines, QStringLiteral("line")).join('\n') + "…"},
      {"a pair of surrogates at the cut", QString(most - 1, u'x') + QString::fromUtf8("😀"),
       QString(most - 1, u'x') + "…"},
      {"line separators", QString(kBytes, QChar::LineSeparator), std::nullopt},
      {"many short lines", QString::fromStdString(test::manyShortLines(kBytes)), std::nullopt},
      {"bidirectional controls", QString::fromStdString(test::bidiOverrides(kBytes)), std::nullopt},
      {"combining marks", QString::fromStdString(test::combiningMarks(kBytes)), std::nullopt},
      {"one word", QString(kBytes, u'w'), std::nullopt},
      {"five texts of bidirectional controls", QString::fromStdString(test::bidiOverrides(kBytes)),
       std::nullopt, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dismissAll();
    test::processEventsFor(std::chrono::milliseconds(5));
    for (int i = 0; i < c.times; ++i)
      notifier().showErrorText(c.times > 1 ? QString::number(i) + c.text : c.text);
    AppSnackbar* snackbar = notifier().currentSnackbar();
    ASSERT_TRUE(snackbar);
    ASSERT_EQ(snackbar->texts().size(), c.times);
    for (const QString& text : snackbar->texts())
      EXPECT_TRUE(test::withinShownBound(text, kShownMessageBound));
    if (c.shown) {
      EXPECT_EQ(snackbar->texts().front(), *c.shown);
    }
    EXPECT_TRUE(test::withinShownBound(labelText(snackbar, "appSnackbarText")));
    EXPECT_TRUE(test::withinShownBound(labelText(snackbar, "appSnackbarTitle"), kShownValueBound));
  }
}

// Service texts can contain anything; what the user sees is the text itself.
TEST_F(AppTooltipNotifierTest, MarkupInATextIsShownAsIs) {
  notifier().showErrorText("<b>bold</b> <img src=x>");
  const AppSnackbar* snackbar = notifier().currentSnackbar();
  ASSERT_TRUE(snackbar);
  const auto* label = snackbar->findChild<QLabel*>("appSnackbarText");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), "<b>bold</b> <img src=x>");
}

TEST_F(AppTooltipNotifierTest, ShowOperations) {
  struct Case {
    const char* name;
    std::function<void()> show;
    std::optional<ResolvedAppMessage> shown;
    QList<UiEntry> logged;
  } cases[] = {
      {"event to show",
       [] { notifier().showEvent("issues.created"); },
       ResolvedAppMessage{AppMessageStatus::info, "Issue created", "issues.created"},
       {{"snackbar", "[INFO] issues.created: Issue created", kPopupDetail}}},
      {"event with its status",
       [] { notifier().showEvent("issues.warned"); },
       ResolvedAppMessage{AppMessageStatus::warn, "Careful", "issues.warned"},
       {{"snackbar", "[WARN] issues.warned: Careful", kPopupDetail}}},
      {"event not to show", [] { notifier().showEvent("issues.hidden"); }, std::nullopt, {}},
      {"unknown event", [] { notifier().showEvent("issues.nothing"); }, std::nullopt, {}},
      {"ready text",
       [] { notifier().showErrorText("Fill in the name"); },
       ResolvedAppMessage{AppMessageStatus::error, "Fill in the name", std::nullopt},
       {{"snackbar", "[ERROR] no_key: Fill in the name", kPopupDetail}}},
      {"failure, default key",
       [] { notifier().showErrorFromException(std::make_exception_ptr(std::runtime_error("boom"))); },
       ResolvedAppMessage{AppMessageStatus::error, "Unknown", "common.unknown_error"},
       {{"resolveError", "[CLIENT] common.unknown_error",
         "rule:      common.unknown_error  [CLIENT]\ndisplay:   Unknown\nraw:       boom\n"},
        {"snackbar", "[ERROR] common.unknown_error: Unknown", kPopupDetail}}},
      {"service failure with a client key",
       [] {
         ApiException e(408, "");
         e.clientKey = "common.timeout";
         notifier().showErrorFromException(std::make_exception_ptr(e), "issues.create.failed");
       },
       ResolvedAppMessage{AppMessageStatus::error, "Timeout", "common.timeout"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dismissAll();
    test::processEventsFor(std::chrono::milliseconds(5));
    uiLog.entries.clear();

    c.show();
    test::processEventsFor(std::chrono::milliseconds(5));
    const auto shown = snackbars();
    if (!c.shown) {
      EXPECT_TRUE(shown.isEmpty());
      EXPECT_TRUE(uiLog.entries.isEmpty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->status(), c.shown->status);
    EXPECT_EQ(labelText(shown.first(), "appSnackbarText"), c.shown->text);
    ASSERT_FALSE(uiLog.entries.isEmpty());
    const QString key = c.shown->key.value_or("no_key");
    EXPECT_EQ(
        uiLog.entries.last().headline,
        QString("[%1] %2: %3").arg(appMessageStatusName(c.shown->status).toUpper(), key, c.shown->text));
    if (!c.logged.isEmpty()) {
      EXPECT_EQ(uiLog.entries, c.logged);
    }
  }
}

TEST(AppTooltipNotifierWithoutWindowTest, LogsTheMessageEvenWithNothingToShowItIn) {
  UiLogRecorder uiLog;
  AppTooltipNotifier::instance().showErrorText("Nobody sees this");
  EXPECT_EQ(AppTooltipNotifier::instance().currentSnackbar(), nullptr);
  const QList<UiEntry> expected = {{"snackbar", "[ERROR] no_key: Nobody sees this", kPopupDetail}};
  EXPECT_EQ(uiLog.entries, expected);
}

}  // namespace

// The snackbar shows what it was given; the support log gets the redacted text.
TEST_F(AppTooltipNotifierTest, SecretsInAShownTextAreMaskedInTheLog) {
  const QString text = QStringLiteral("Code sent. PIN: 4321, link z://cb#access_token=at-secret-1");
  notifier().showText(text, AppMessageStatus::info);
  ASSERT_EQ(snackbars().size(), 1);
  EXPECT_EQ(labelText(snackbars().first(), "appSnackbarText"), text);
  ASSERT_EQ(uiLog.entries.size(), 1);
  EXPECT_EQ(uiLog.entries.first().headline,
            QStringLiteral("[INFO] no_key: Code sent. PIN: ********, link z://cb#access_token=##########"));
}
