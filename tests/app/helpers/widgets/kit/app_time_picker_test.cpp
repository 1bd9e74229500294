/*
 * Opens the time picker dialog over a bare window, drives it with simulated clicks and keys, and
 * checks the QTime or nullopt its task ends with. In the dialog tests the task is started first,
 * the picker is then looked up in the dialog now shown, and the task is run to its end only after
 * the input has been given. The geometry of the dial is checked apart, on a dial without a dialog.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_time_picker.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

class TimePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    test::showWindow(&window, QSize(1024, 768));
  }
  // The default locale belongs to the whole process, so one set by a test would otherwise leak
  // into the tests after it.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  // Looks the picker up afresh on each call and waits until its dialog is exposed, so input sent
  // afterwards reaches a visible window. Gives null without a dialog; child() dereferences the
  // result unchecked and so needs an open picker.
  AppTimePicker* picker() {
    auto* dialog = test::shownDialog(&window);
    if (!dialog || !QTest::qWaitForWindowExposed(dialog)) return nullptr;
    return dialog->findChild<AppTimePicker*>();
  }
  QWidget* child(const char* name) { return picker()->findChild<QWidget*>(QString::fromLatin1(name)); }

  QWidget window;
};

TEST(TimePickerDialTest, EveryHourAndMinuteHasItsPlaceOnTheDial) {
  TimePickerDial dial;
  for (int hour = 0; hour < 24; ++hour) {
    SCOPED_TRACE(hour);
    // The centre of a label must map back to its own value, so labelCenter() and valueAt() have to
    // agree for all 24 hours and 60 minutes.
    EXPECT_EQ(dial.valueAt(TimePickerDial::Mode::hour, dial.labelCenter(TimePickerDial::Mode::hour, hour)),
              hour);
  }
  for (int minute = 0; minute < 60; ++minute) {
    SCOPED_TRACE(minute);
    EXPECT_EQ(
        dial.valueAt(TimePickerDial::Mode::minute, dial.labelCenter(TimePickerDial::Mode::minute, minute)),
        minute);
  }
  const QPointF top = dial.labelCenter(TimePickerDial::Mode::hour, 0);
  EXPECT_NEAR(top.x(), 128, 1e-9);
  // Both labels lie in the upper half and y grows downwards, so the smaller y of 00 puts it on the
  // outer ring.
  EXPECT_LT(top.y(), dial.labelCenter(TimePickerDial::Mode::hour, 12).y()) << "00 outside, 12 inside";
}

TEST_F(TimePickerTest, PickingOnTheDialGivesA24HourTimeWhateverTheLocale) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // a 12-hour locale
  auto task = showAppTimePicker(&window, QTime(9, 30));
  AppTimePicker* p = picker();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->hourDisplay()->text(), "09");
  EXPECT_EQ(p->minuteDisplay()->text(), "30");
  EXPECT_EQ(p->hourDisplay()->font().pixelSize(), 48);
  EXPECT_EQ(p->hourDisplay()->font().weight(), 500);
  EXPECT_EQ(p->hourDisplay()->font().family(), "Inter");
  EXPECT_EQ(p->helpText()->font().pixelSize(), 12);

  TimePickerDial* dial = p->dial();
  // toPoint() rounds the centre to whole pixels, and the click must still hit 21.
  test::click(dial, dial->labelCenter(TimePickerDial::Mode::hour, 21).toPoint());
  EXPECT_EQ(p->hourDisplay()->text(), "21");
  EXPECT_EQ(dial->mode(), TimePickerDial::Mode::minute) << "minutes come next";
  test::click(dial, dial->labelCenter(TimePickerDial::Mode::minute, 45).toPoint());
  EXPECT_EQ(p->minuteDisplay()->text(), "45");
  test::click(child("timePickerOkButton"));
  EXPECT_EQ(test::runTask(std::move(task)), QTime(21, 45));
}

TEST_F(TimePickerTest, CancellingOrClosingGivesNoTime) {
  auto task = showAppTimePicker(&window, QTime(9, 30));
  test::click(child("timePickerCancelButton"));
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);

  task = showAppTimePicker(&window, QTime(9, 30));
  ASSERT_NE(picker(), nullptr);
  // A point near the dialog's corner, away from the picker, counts as a click outside and closes
  // it.
  test::click(test::shownDialog(&window), QPoint(5, 5));
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);

  task = showAppTimePicker(&window, QTime(9, 30));
  ASSERT_NE(picker(), nullptr);
  QTest::keyClick(test::shownDialog(&window), Qt::Key_Escape);
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);
}

TEST_F(TimePickerTest, TypedTimesAreCheckedBeforeTheyAreTaken) {
  auto task = showAppTimePicker(&window, QTime(9, 30));
  AppTimePicker* p = picker();
  test::click(child("timePickerModeButton"));
  ASSERT_TRUE(p->inputMode());
  EXPECT_FALSE(p->dial()->isVisible());
  EXPECT_EQ(p->hourField()->text(), "09");

  p->hourField()->clear();
  test::click(child("timePickerOkButton"));
  EXPECT_TRUE(p->errorText()->isVisible()) << "an empty hour is not a time";
  EXPECT_NE(test::shownDialog(&window), nullptr);

  QTest::keyClicks(p->hourField(), "7");
  p->minuteField()->setFocus();
  // With the old 30 selected, the typed digit replaces it; a lone 5 is then read as minute 5,
  // which gives 07:05.
  p->minuteField()->selectAll();
  QTest::keyClicks(p->minuteField(), "5");
  QTest::keyClick(p->minuteField(), Qt::Key_Return);
  EXPECT_EQ(test::runTask(std::move(task)), QTime(7, 5));
}

}  // namespace
