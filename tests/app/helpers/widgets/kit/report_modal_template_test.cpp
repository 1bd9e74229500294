#include "helpers/widgets/kit/report_modal_template.h"

#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "support/hostile_texts.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

ModalMetrics reportWindowOf(double w, double h) {
  ViewMetrics m;
  m.size = QSizeF(w, h);
  return {m, m};
}

ReportModalOptions options(double w, double h, double minW, double minH, bool fill = true) {
  ReportModalOptions o;
  o.title = QStringLiteral("Report");
  o.initialWidth = w;
  o.initialHeight = h;
  o.minWidth = minW;
  o.minHeight = minH;
  o.fillPhoneScreen = fill;
  return o;
}

QRectF frameOf(const ReportModalLayout& layout) {
  return {layout.position(), layout.size()};
}

// A layout placed and fitted the way the frame does it on its first build.
ReportModalLayout opened(const ReportModalOptions& o, const ModalMetrics& m) {
  ReportModalLayout layout(o);
  layout.place(m);
  layout.fit(m);
  return layout;
}

TEST(ReportModalLayoutTest, FirstPlacement) {
  struct Case {
    const char* name;
    ReportModalOptions options;
    QSizeF window;
    QRectF frame;
    bool maximised;
  } cases[] = {
      {"report results in a 900 x 700 window",
       options(1100, 600, 240, 420),
       {900, 700},
       {8, 50, 884, 600},
       false},
      {"centred at the preferred size",
       options(800, 560, 480, 420),
       {1200, 800},
       {200, 120, 800, 560},
       false},
      {"an initial width below minWidth opens at minWidth",
       options(300, 300, 500, 420),
       {1200, 800},
       {350, 190, 500, 420},
       false},
      {"narrower than minWidth plus margins",
       options(1100, 600, 800, 420),
       {700, 700},
       {8, 50, 684, 600},
       false},
      {"a phone screen is filled", options(800, 560, 480, 420), {400, 800}, {0, 0, 400, 800}, true},
      {"compact, portrait: the preferred width within the insets",
       options(560, 380, 320, 260, false),
       {400, 800},
       {0, 0, 368, 380},
       false},
      {"compact, landscape: 88 % of the available width",
       options(560, 380, 320, 260, false),
       {800, 500},
       {0, 0, 0.88 * 768, 380},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportModalLayout layout = opened(c.options, reportWindowOf(c.window.width(), c.window.height()));
    EXPECT_EQ(frameOf(layout), c.frame);
    EXPECT_EQ(layout.maximised(), c.maximised);
  }
}

TEST(ReportModalLayoutTest, DraggingStaysInsideTheSafeArea) {
  const ModalMetrics m = reportWindowOf(1200, 800);
  ReportModalLayout layout = opened(options(800, 560, 480, 420), m);
  layout.drag({-5000, -5000}, m);
  EXPECT_EQ(layout.position(), QPointF(0, 0));
  layout.drag({5000, 5000}, m);
  EXPECT_EQ(layout.position(), QPointF(400, 240));
  layout.drag({-100, -40}, m);
  EXPECT_EQ(layout.position(), QPointF(300, 200));

  // A window as wide as the room moves sideways by at most twice the margin.
  const ModalMetrics narrow = reportWindowOf(900, 700);
  ReportModalLayout wide = opened(options(1100, 600, 240, 420), narrow);
  wide.drag({-100, 0}, narrow);
  EXPECT_EQ(wide.position().x(), 0);
  wide.drag({100, 0}, narrow);
  EXPECT_EQ(wide.position().x(), 16);
}

TEST(ReportModalLayoutTest, MaximiseAndRestore) {
  const ModalMetrics m = reportWindowOf(1200, 800);
  ReportModalLayout layout = opened(options(800, 560, 480, 420), m);
  layout.drag({-50, 30}, m);
  const QRectF before = frameOf(layout);
  layout.toggleMaximize(m);
  layout.fit(m);
  EXPECT_TRUE(layout.maximised());
  EXPECT_EQ(frameOf(layout), QRectF(8, 8, 1184, 784));
  layout.drag({10, 10}, m);  // no dragging while maximised
  layout.resizeRight(10, m);
  EXPECT_EQ(frameOf(layout), QRectF(8, 8, 1184, 784));

  // A resized window keeps its maximised state in the new room.
  const ModalMetrics smaller = reportWindowOf(1000, 700);
  layout.fit(smaller);
  EXPECT_EQ(frameOf(layout), QRectF(8, 8, 984, 684));

  layout.toggleMaximize(m);
  layout.fit(m);
  EXPECT_FALSE(layout.maximised());
  EXPECT_EQ(frameOf(layout), before);
}

TEST(ReportModalLayoutTest, PhoneScreens) {
  // Flag on below a safe width of 600: maximising and dragging do nothing.
  const ModalMetrics phone = reportWindowOf(400, 800);
  ReportModalLayout layout = opened(options(800, 560, 480, 420), phone);
  layout.toggleMaximize(phone);
  layout.drag({10, 10}, phone);
  layout.fit(phone);
  EXPECT_TRUE(layout.maximised());
  EXPECT_EQ(frameOf(layout), QRectF(0, 0, 400, 800));
  EXPECT_TRUE(layout.terms(phone).fillsPhone);
  EXPECT_EQ(layout.terms(phone).margin, 0);

  // Widened, it stays maximised until the user restores it; with nothing remembered it keeps its size,
  // fitted to the room.
  const ModalMetrics desktop = reportWindowOf(1000, 900);
  layout.fit(desktop);
  EXPECT_TRUE(layout.maximised());
  EXPECT_EQ(frameOf(layout), QRectF(8, 8, 984, 884));
  layout.toggleMaximize(desktop);
  layout.fit(desktop);
  EXPECT_FALSE(layout.maximised());
  EXPECT_EQ(frameOf(layout), QRectF(8, 8, 984, 884));

  // Flag off on a phone-sized screen: compact, neither maximised nor dragged.
  const ModalMetrics landscape = reportWindowOf(800, 500);
  ReportModalLayout compact = opened(options(560, 380, 320, 260, false), landscape);
  const ReportModalLayout::Terms t = compact.terms(landscape);
  EXPECT_TRUE(t.compactPhone);
  EXPECT_EQ(t.compactInsets, QMarginsF(16, 12, 16, 12));
  compact.toggleMaximize(landscape);
  compact.drag({30, 30}, landscape);
  EXPECT_FALSE(compact.maximised());
  EXPECT_EQ(compact.position(), QPointF(0, 0));
}

TEST(ReportModalLayoutTest, Resizing) {
  const ModalMetrics m = reportWindowOf(1200, 800);
  ReportModalLayout layout = opened(options(600, 400, 480, 300), m);
  ASSERT_EQ(frameOf(layout), QRectF(300, 200, 600, 400));

  // The left edge moves, the right one stays.
  layout.resizeLeft(-50, m);
  EXPECT_EQ(frameOf(layout), QRectF(250, 200, 650, 400));
  layout.resizeLeft(500, m);
  EXPECT_EQ(frameOf(layout), QRectF(420, 200, 480, 400));  // stopped at minWidth
  layout.resizeLeft(-5000, m);
  EXPECT_EQ(frameOf(layout), QRectF(0, 200, 900, 400));  // stopped at the safe area's left edge

  // Never past the right or bottom edge of the safe area.
  layout.resizeRight(5000, m);
  EXPECT_EQ(layout.size().width(), 1200);
  layout.resizeBottom(5000, m);
  EXPECT_EQ(layout.size().height(), 600);
  layout.fit(m);
  EXPECT_EQ(frameOf(layout), QRectF(0, 200, 1184, 600));  // the fit keeps the size within the room

  layout.resizeCorner({-2000, -2000}, m);
  EXPECT_EQ(layout.size(), QSizeF(480, 300));

  // A room narrower than minWidth: the room's limit wins.
  const ModalMetrics narrow = reportWindowOf(700, 700);
  ReportModalLayout tight = opened(options(1100, 600, 800, 420), narrow);
  tight.resizeRight(50, narrow);
  tight.fit(narrow);
  EXPECT_EQ(tight.size().width(), 684);
}

// A window with the report dialog open over it.
class ReportModalTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
  void TearDown() override {
    if (dialog) dialog->reject();
    if (task) test::runTask(std::move(*task));
  }

  ReportModalTemplate* open(QSize windowSize, const ReportModalOptions& o) {
    test::showWindow(&window, windowSize);
    dialog = new AppModalDialog(&window);
    auto* frame = new ReportModalTemplate(new QWidget, o);
    dialog->setContent(frame);
    task.emplace(runModalDialog(dialog));
    if (!QTest::qWaitForWindowExposed(dialog)) ADD_FAILURE() << "dialog not shown";
    QCoreApplication::processEvents();
    return frame;
  }

  QWidget* grip(ReportModalTemplate* frame, const char* name) { return frame->findChild<QWidget*>(name); }

  QWidget window;
  QPointer<AppModalDialog> dialog;
  std::optional<QCoro::Task<std::any>> task;

 private:
  test::PreferencesFixture _prefs{{.language = Language::english()}};
};

TEST_F(ReportModalTest, OpensCentredAndMovesResizesAndMaximises) {
  ReportModalTemplate* frame = open({900, 700}, options(1100, 600, 240, 420));
  EXPECT_EQ(frame->window()->geometry(), QRect(8, 50, 884, 600));
  EXPECT_EQ(frame->maximizeButton()->toolTip(), QStringLiteral("Maximize"));
  EXPECT_EQ(frame->closeButton()->toolTip(), QStringLiteral("Close"));
  EXPECT_EQ(frame->titleBar()->cursor().shape(), Qt::SizeAllCursor);
  for (const char* name :
       {"reportModalGripLeft", "reportModalGripRight", "reportModalGripBottom", "reportModalGripCorner"}) {
    EXPECT_TRUE(grip(frame, name)->isVisible()) << name;
  }

  // Dragging the title bar.
  QWidget* bar = frame->titleBar();
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 10));
  QTest::mouseMove(bar, QPoint(95, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(95, 0));
  EXPECT_EQ(frame->window()->geometry(), QRect(3, 40, 884, 600));

  // The corner grip: narrower and taller.
  QWidget* corner = grip(frame, "reportModalGripCorner");
  QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(9, 9));
  QTest::mouseMove(corner, QPoint(-91, 29));
  QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(-91, 29));
  EXPECT_EQ(frame->window()->geometry(), QRect(3, 40, 784, 620));

  // A double click on the title bar maximises; the button restores.
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_TRUE(frame->layoutState().maximised());
  EXPECT_EQ(frame->window()->geometry(), QRect(8, 8, 884, 684));
  EXPECT_EQ(frame->maximizeButton()->toolTip(), QStringLiteral("Restore"));
  EXPECT_FALSE(grip(frame, "reportModalGripCorner")->isVisible());
  EXPECT_EQ(frame->titleBar()->cursor().shape(), Qt::ArrowCursor);
  test::click(frame->maximizeButton());
  EXPECT_EQ(frame->window()->geometry(), QRect(3, 40, 784, 620));

  // A smaller window brings the frame back inside.
  window.resize(700, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->window()->geometry(), QRect(3, 16, 684, 484));
}

// A frame's title may be another user's text (a notice's title, a product's name): the frame measured
// it whole at every layout, and a window dragged wider lays the frame out at each step. Whatever its
// shape, the dialog opens and follows a drag of its window in about the time it takes with an ordinary
// title, the title on one line.
TEST_F(ReportModalTest, ATitleFromOutsideOpensAndFollowsItsWindowInBoundedTime) {
  // Opens the frame titled so over the window and drags the window wider in twenty steps: the
  // interface thread's time of it.
  const auto openAndDrag = [this](const QString& title, bool form) {
    test::showWindow(&window, {880, 700});
    const qint64 started = test::threadCpuMs();
    auto* opened = new AppModalDialog(&window);
    if (form) {
      FormModalOptions o;
      o.title = title;
      opened->setContent(new FormModalTemplate(new QWidget, o));
    } else {
      ReportModalOptions o = options(800, 560, 480, 420);
      o.title = title;
      opened->setContent(new ReportModalTemplate(new QWidget, o));
    }
    auto running = runModalDialog(opened);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    for (int step = 1; step <= 20; ++step) {
      window.resize(880 + 2 * step, 700);
      QCoreApplication::processEvents();
    }
    (void)opened->grab();
    const qint64 ms = test::threadCpuMs() - started;
    QWidget* shownTitle = opened->findChild<QWidget*>(form ? "formModalTitle" : "reportModalTitle");
    EXPECT_NE(shownTitle, nullptr);
    if (shownTitle) {
      EXPECT_LE(shownTitle->sizeHint().height(), shownTitle->fontMetrics().height());
    }
    opened->reject();
    test::runTask(std::move(running));
    return ms;
  };
  constexpr int kBytes = 4 * 1024 * 1024;
  const struct {
    const char* name;
    QString title;
  } cases[] = {
      {"many short lines", QString::fromStdString(test::manyShortLines(kBytes))},
      {"bidirectional controls", QString::fromStdString(test::bidiOverrides(kBytes))},
      {"combining marks", QString::fromStdString(test::combiningMarks(kBytes))},
      {"one word", QString(kBytes, u'w')},
  };
  for (const bool form : {false, true}) {
    SCOPED_TRACE(form ? "a form's frame" : "a report's frame");
    const qint64 ordinary = openAndDrag(QStringLiteral("Issue #12"), form);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const qint64 ms = openAndDrag(c.title, form);
      std::cout << "  " << (form ? "a form" : "a report") << " titled with " << c.name << ": " << ms
                << " ms, with an ordinary title " << ordinary << " ms" << std::endl;
      EXPECT_LT(ms, 1000 + 4 * ordinary);
    }
  }
}

TEST_F(ReportModalTest, CloseButtonClosesWithoutResult) {
  ReportModalTemplate* frame = open({900, 700}, options(800, 560, 480, 420));
  test::click(frame->closeButton());
  const std::any result = test::runTask(std::move(*task));
  task.reset();
  EXPECT_FALSE(result.has_value());
  EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull(); })) << "the closed dialog is deleted";
}

TEST_F(ReportModalTest, CompactPhoneDialogHasNoMaximiseButtonOrGrips) {
  ReportModalTemplate* frame = open({800, 500}, options(560, 380, 320, 260, false));
  EXPECT_FALSE(frame->maximizeButton()->isVisible());
  EXPECT_FALSE(grip(frame, "reportModalGripCorner")->isVisible());
  const QRect geometry = frame->window()->geometry();
  EXPECT_EQ(geometry.size(), QSize(676, 380));
  EXPECT_EQ(geometry.center().x(), 400 - 1);
}

}  // namespace
