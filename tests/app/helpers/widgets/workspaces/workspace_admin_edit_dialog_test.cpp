// The workspace edit dialog family: its texts and rules, the edit dialog with recording callbacks, the
// subscriptions and invitations dialogs, and the members dialog over a real list controller against the
// fake back end.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api/pb/workspaces.pb.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_service_state.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"
#include "support/dialog_host.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/outside_field_text.h"
#include "support/preferences_fixture.h"
#include "support/session_harness.h"
#include "support/shown_bounds.h"
#include "support/shown_text_net.h"
#include "support/task_gate.h"
#include "support/thread_cpu.h"

namespace {

using namespace std::chrono_literals;
using namespace workspace_edit;

// Checks the workspace dialogs from outside, by clicking and typing into widgets found by object
// name and then comparing what is shown and what reached the callbacks. The pure text and rule
// functions are called directly. A dialog test calls a show function, keeps the returned task,
// drives the open dialog, closes it by Save or reject, and hands the task to runTask so that the
// dialog's coroutine finishes before the test's locals go. The callbacks record into locals or
// fixture fields, so their order and arguments can be compared afterwards. The members tests send
// the same clicks through a real controller and read the requests the fake back end received.
MicroDateTime localAt(int year, int month, int day, int hour = 0, int minute = 0) {
  return MicroDateTime::fromCalendarFields(year, month, day, hour, minute, 0, 0, MicroDateTime::Zone::Local);
}

// The drawn list of a list dialog and what its tiles show.
TileListView* tileList(AppModalDialog* d) {
  // Null stands for both a dialog that is not open and one without a list, so callers can pass the
  // result of a dialog lookup straight in.
  return d ? d->findChild<TileListView*>(QStringLiteral("wsList")) : nullptr;
}
QStringList tileTitles(AppModalDialog* d) {
  // The list stays empty when the dialog or its list is missing, which looks the same as a list
  // without tiles. Tests that wait for tiles therefore compare with a size or with exact titles.
  QStringList titles;
  if (TileListView* list = tileList(d))
    for (const TileRow& row : list->tileModel()->rows()) titles << row.title;
  return titles;
}
// Clicks the tile of that key as the pointer does.
void clickTile(AppModalDialog* d, const QString& key) {
  // A failed ASSERT leaves only this helper, not the test that called it. The failure is recorded
  // and the test goes on with its next line.
  TileListView* list = tileList(d);
  ASSERT_NE(list, nullptr);
  // Row 0 is a valid answer, so only a negative number counts as not found. The key is the id of
  // the entry, not its title.
  const int row = list->tileModel()->rowOf(key);
  ASSERT_GE(row, 0) << key.toStdString();
  // The click below is sent to a point of the viewport, so the row has to be scrolled into it
  // first. Without this a tile further down would have its centre outside the visible area.
  list->scrollTo(list->tileModel()->index(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
}

// Builds a plan with a fixed price and a period of 30 days. Only id, name and activity vary
// between tests; a test that needs another price or period changes the field afterwards.
BillingPlan plan(const QString& id, const QString& name, bool active = true) {
  BillingPlan p;
  p.id = id;
  p.name = name;
  p.price = QStringLiteral("990.00");
  p.periodDays = 30;
  p.isActive = active;
  return p;
}

// Values as a broken service or another administrator may give them, each past a shown bound of its
// own: the read-only fields show them as one line within a value's bound.
struct OutsideValue {
  // Names the case in the failure trace, since the text itself is far too long to print there.
  const char* name;
  QString text;
};
std::vector<OutsideValue> outsideValues() {
  // 128 * 1024 is 131,072 bytes of UTF-8. A QString counts UTF-16 units instead, so a text with
  // multi-byte characters comes out shorter than this number.
  constexpr int kBytes = 128 * 1024;
  const auto of = [](const std::string& utf8) { return QString::fromStdString(utf8); };
  return {
      {"a long line", of(test::unbrokenLine(kBytes))},
      {"many short lines", of(test::manyShortLines(kBytes))},
      {"bidirectional controls", of(test::bidiOverrides(kBytes))},
      {"combining marks", of(test::combiningMarks(kBytes))},
      {"every shape", of(test::shapedText(test::HostileShape::mixedText, kBytes))},
  };
}

// ----- Texts and rules

TEST(WorkspaceEditTextsTest, ATopUpsJsonDescriptionNamesThePayerAndAnythingElseStaysAsReceived) {
  // The texts of the Russian interface.
  test::PreferencesFixture prefs({.language = Language::getLanguageFromCode(QStringLiteral("ru"))});
  // Each row gives a description, the transaction type and the text expected. In the first row the
  // desc comes first, then name and inn in brackets: "Оплата (ООО Ромашка ИНН 123)". A missing
  // part drops out along with its space, and with neither name nor inn there are no brackets. An
  // individual's JSON without a desc has nothing to show, so the raw text stays.
  const struct {
    const char* description;
    const char* type;
    // An empty optional means there is no description to show at all, which differs from showing
    // an empty string. The row of blanks expects it.
    std::optional<QString> shown;
  } cases[] = {
      {R"({"desc":"Оплата","paytype":"legal_entity","name":"ООО Ромашка","inn":"123"})", "topup",
       QStringLiteral("Оплата (ООО Ромашка ИНН 123)")},
      {R"({"desc":"Оплата","paytype":"legal_entity","inn":"123"})", "topup",
       QStringLiteral("Оплата (ИНН 123)")},
      {R"({"paytype":"legal_entity","name":"ООО Ромашка"})", "topup", QStringLiteral("(ООО Ромашка)")},
      {R"({"desc":"Оплата","paytype":"legal_entity"})", "topup", QStringLiteral("Оплата")},
      {R"({"desc":"Оплата","paytype":"individual"})", "topup", QStringLiteral("Оплата")},
      {R"({"paytype":"individual"})", "topup", QStringLiteral(R"({"paytype":"individual"})")},
      // A number keeps all its digits.
      {R"({"paytype":"legal_entity","inn":770708389312345678})", "topup",
       QStringLiteral("(ИНН 770708389312345678)")},
      {"  Пополнение вручную  ", "topup", QStringLiteral("Пополнение вручную")},
      {R"({"desc":"Оплата",)", "topup", QStringLiteral(R"({"desc":"Оплата",)")},
      {R"(["desc"])", "topup", QStringLiteral(R"(["desc"])")},
      // Not a top-up: the letter case counts, and nothing is decoded.
      {R"({"desc":"Оплата"})", "TopUp", QStringLiteral(R"({"desc":"Оплата"})")},
      {"   ", "topup", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // The descriptions hold Cyrillic letters and must be decoded as UTF-8; the types are plain
    // ASCII, for which Latin-1 is enough.
    EXPECT_EQ(formatTxDescription(QString::fromUtf8(c.description), QString::fromLatin1(c.type)), c.shown);
  }
  // A transaction without a description gives the same answer as one made of blanks only.
  EXPECT_EQ(formatTxDescription(std::nullopt, QStringLiteral("topup")), std::nullopt);
}

TEST(WorkspaceEditTextsTest, EventsAreFoundByTheirCodeAndUnknownCodesShowAsThemselves) {
  EXPECT_EQ(localizeEventAction(QStringLiteral("user_joined")),
            tr_(QStringLiteral("workspace_event_action_user_joined")));
  // A code without a translation has to come back unchanged, so that an event kind added by the
  // service later still shows something readable.
  EXPECT_EQ(localizeEventAction(QStringLiteral("mystery_code")), QStringLiteral("mystery_code"));
  WorkspaceAuditEvent event;
  event.action = QStringLiteral("user_joined");
  event.userName = QStringLiteral("Павел");
  EXPECT_TRUE(eventMatches(event, QStringLiteral("joined")));
  EXPECT_TRUE(eventMatches(event, QStringLiteral("павел")));
  // The search looks at the code of the action and not at its translated label. The label is
  // lower-cased here so that letter case cannot be the reason it is not found.
  EXPECT_FALSE(eventMatches(event, localizeEventAction(event.action).toLower()));
  // No e-mail: the name stands for the user.
  EXPECT_EQ(eventSubtitle(event), tr_(QStringLiteral("workspace_event_user")) + QStringLiteral(": Павел"));
}

TEST(WorkspaceEditTextsTest, ThePickerOffersActivePlansAndKeepsTheSelectedOne) {
  // One listed plan is active and one is not. The plan "old" below is in no list, as happens when
  // a workspace keeps a plan that is no longer offered.
  const QList<BillingPlan> plans = {plan("a", "Active"), plan("i", "Inactive", false)};
  const BillingPlan current = plan("old", "Old", false);
  // Reduces the plans to their ids, so each comparison covers both which plans are offered and
  // their order.
  const auto ids = [](const QList<BillingPlan>& list) {
    QStringList out;
    for (const BillingPlan& p : list) out << p.id;
    return out;
  };
  // The arguments are the listed plans, the workspace's own plan, the selected id and whether to
  // offer active plans only. With nothing selected and the filter on, the inactive "i" drops out.
  EXPECT_EQ(ids(resolveVisiblePlansForPicker(plans, std::nullopt, std::nullopt, true)), QStringList({"a"}));
  // Selecting "i" brings it back in spite of the filter; otherwise the picker would open without
  // the plan it has to mark.
  EXPECT_EQ(ids(resolveVisiblePlansForPicker(plans, std::nullopt, QStringLiteral("i"), true)),
            QStringList({"a", "i"}));
  EXPECT_EQ(ids(resolveVisiblePlansForPicker(plans, std::nullopt, std::nullopt, false)),
            QStringList({"a", "i"}));
  // The workspace's own plan, not listed, while it is the selected one.
  EXPECT_EQ(ids(resolveVisiblePlansForPicker(plans, current, QStringLiteral("old"), true)),
            QStringList({"a", "old"}));
  // The same unlisted plan goes away once another plan is selected: being the workspace's own is
  // not enough to be offered.
  EXPECT_EQ(ids(resolveVisiblePlansForPicker(plans, current, QStringLiteral("a"), true)), QStringList({"a"}));
  // Even with no plans listed at all, the selected own plan is still offered.
  EXPECT_EQ(ids(resolveVisiblePlansForPicker({}, current, QStringLiteral("old"), false)),
            QStringList({"old"}));
  BillingPlan free = plan("f", "Free");
  // A period of zero days stands for a plan that does not run out, and the subtitle has to say so
  // instead of showing a period of 0 days.
  free.periodDays = 0;
  EXPECT_TRUE(planSubtitle(free).contains(tr_(QStringLiteral("workspace_tariff_unlimited"))));
}

TEST(WorkspaceEditTextsTest, InvitationRules) {
  // Maximum uses as typed.
  EXPECT_EQ(parseMaxUses(QStringLiteral(" 10 ")), 10);
  // The number base follows the prefix, so 0x10 is read as 16 and not refused. The invitation test
  // further down types the same text into the dialog.
  EXPECT_EQ(parseMaxUses(QStringLiteral("0x10")), 16);
  // Parsing only turns text into a number; it does not judge the range, so a negative number comes
  // through.
  EXPECT_EQ(parseMaxUses(QStringLiteral("-1")), -1);
  EXPECT_EQ(parseMaxUses(QStringLiteral("ten")), std::nullopt);
  EXPECT_EQ(parseMaxUses(QString()), std::nullopt);

  // The first matching status wins.
  const QDateTime now = QDateTime::currentDateTime();
  // One invitation is changed step by step and keeps its earlier states, so each later check
  // proves an order of precedence and not just a single status.
  WorkspaceInvite invite;
  invite.isActive = true;
  invite.maxUses = 5;
  EXPECT_EQ(inviteStatus(invite, now).key, QStringLiteral("workspace_invite_status_active"));
  // The flag only chooses the spacing around the slash. A fresh invitation counts as used 0 times.
  EXPECT_EQ(inviteUses(invite, false), QStringLiteral("0/5"));
  EXPECT_EQ(inviteUses(invite, true), QStringLiteral("0 / 5"));
  invite.maxUses = 3;
  // Three uses of three: the limit is reached as soon as the count equals it, while the
  // invitation's active flag is still set.
  invite.usedCount = 3;
  EXPECT_EQ(inviteStatus(invite, now).key, QStringLiteral("workspace_invite_status_exhausted"));
  // The invitation is now both used up and a day past its end, and the end has to win.
  invite.expiresAt = MicroDateTime::fromQDateTime(now.addDays(-1));
  EXPECT_EQ(inviteStatus(invite, now).key, QStringLiteral("workspace_invite_status_expired"));
  // Switched off, used up and expired at once, it has to read as deactivated: that status comes
  // before the other two.
  invite.isActive = false;
  EXPECT_EQ(inviteStatus(invite, now).key, QStringLiteral("workspace_invite_status_deactivated"));

  // A picked day is sent as its start in local time.
  EXPECT_EQ(inviteExpiryText(QDate(2025, 3, 7)), QStringLiteral("2025-03-07T00:00:00.000"));

  // The member address is checked at its start only.
  EXPECT_TRUE(isAcceptedMemberEmail(QStringLiteral("a@b.ru")));
  // Text after a valid beginning is let through, here a second at sign.
  EXPECT_TRUE(isAcceptedMemberEmail(QStringLiteral("a@b.ru@more")));
  // What is missing here is a dot after the at sign. The members test relies on the same rule when
  // it types "irina@example".
  EXPECT_FALSE(isAcceptedMemberEmail(QStringLiteral("a@bru")));
  EXPECT_FALSE(isAcceptedMemberEmail(QString()));
}

TEST(WorkspaceEditTextsTest, DatesAndTheUnlimitedSentinel) {
  // Built from local fields and shown in local time, so the expected text holds in whatever time
  // zone the test runs. The month and the hour are padded to two digits.
  EXPECT_EQ(fmtDtFull(localAt(2025, 3, 7, 9, 5)), QStringLiteral("2025-03-07 09:05"));
  EXPECT_EQ(fmtDt(std::nullopt), QStringLiteral("-"));
  EXPECT_EQ(fmtDtExpires(std::nullopt), QStringLiteral("-"));
  // The sentinel is the start of year 9999 in UTC, handed over in local time as a received date
  // would be. West of UTC its local date still lies in 9998: five hours behind it reads 31
  // December 9998, 19:00. A check of the local year alone would miss it there.
  const MicroDateTime sentinel =
      MicroDateTime::fromCalendarFields(9999, 1, 1, 0, 0, 0, 0, MicroDateTime::Zone::Utc).toLocal();
  EXPECT_EQ(fmtDtExpires(sentinel), tr_(QStringLiteral("workspace_tariff_unlimited")));
  // A transaction is found by the local day of its creation.
  BalanceTransaction t;
  t.type = QStringLiteral("topup");
  t.amount = QStringLiteral("10.00");
  // Created from local fields, so the day in the search text is 2025-03-07 in every time zone.
  t.createdAt = localAt(2025, 3, 7, 9, 5);
  EXPECT_TRUE(transactionSearchIndex(t).contains(QStringLiteral("2025-03-07")));
  // Type and amount stand first in the search text, separated by one space.
  EXPECT_TRUE(transactionSearchIndex(t).startsWith(QStringLiteral("topup 10.00")));
}

// A layout asks a wrapped value's height for one width again and again (its minimum and its preferred
// height, each nested layout once more): a workspace's long texts were laid out whole each time, and
// the dialog of such a workspace held the window 1.7-2.0 s sanitized. One layout a width now.
TEST(WorkspaceEditTextsTest, ALongValueIsLaidOutOnceForEachWidth) {
  // Words of different numbers make a text of at least 9,000 characters that has to wrap, so that
  // a layout costs something measurable.
  QString text;
  for (int i = 0; text.size() < 9000; ++i) text += QStringLiteral("word%1 ").arg(i);
  // The label has no parent widget, so the test owns it and has to delete it.
  std::unique_ptr<QLabel> label(dataText(text));
  // Counts the processor time of this thread, not the time on the clock, so other work on the
  // machine does not lengthen the measurement.
  qint64 started = test::threadCpuMs();
  const int wide = label->heightForWidth(400);
  const int narrow = label->heightForWidth(300);
  const qint64 firstMs = test::threadCpuMs() - started;
  EXPECT_GT(narrow, wide) << "another width, another height";
  // As nested layouts ask: the two widths in turn.
  started = test::threadCpuMs();
  // Eight further questions against the two measured first. Alternating the widths matters:
  // remembering only the last width would lay the text out anew on every call and still give the
  // right heights.
  for (int again = 0; again < 4; ++again) {
    EXPECT_EQ(label->heightForWidth(400), wide);
    EXPECT_EQ(label->heightForWidth(300), narrow);
  }
  const qint64 againMs = test::threadCpuMs() - started;
  std::cout << "  two widths " << firstMs << " ms, four times more " << againMs << " ms" << std::endl;
  // Laying out each time would take about four times firstMs. The limit is half of it but at least
  // 5 ms, because with a first run of, say, 4 ms half would be 2 ms and the whole-millisecond
  // clock too coarse to judge by.
  EXPECT_LT(againMs, std::max<qint64>(firstMs / 2, 5));
}

// ----- The edit dialog with recording callbacks

class WorkspaceEditDialogTest : public test::DialogHostTest {
 protected:
  // A workspace with its own plan "p1", a balance, and neither description nor subscription. That
  // is why a plain save is recorded as "save Склад|" with nothing after the bar. Tests add what
  // they need to their copy.
  WorkspaceDetail detail() {
    WorkspaceDetail d;
    d.workspace.id = QStringLiteral("w1");
    d.workspace.name = QStringLiteral("Склад");
    d.workspace.isActive = true;
    d.ownerEmail = QStringLiteral("owner@example.ru");
    d.plan = plan("p1", "Базовый");
    d.balance = WorkspaceBalance{QStringLiteral("100.00")};
    return d;
  }
  // The callbacks write what they were given into calls, in the order they were called. They hold
  // a pointer to the fixture, so the dialog's task has to end within the test.
  WorkspaceEditCallbacks recording() {
    WorkspaceEditCallbacks c;
    c.onSave = [this](QString name, QString description) -> QCoro::Task<bool> {
      // Passing both texts to one arg call fills the two places in a single pass. Chained calls
      // would search the inserted name for place markers as well.
      calls << QStringLiteral("save %1|%2").arg(name, description);
      // Read when the save arrives, not when the callbacks are made, so a test can refuse the
      // first save and accept the second in the same dialog.
      co_return saveAnswer;
    };
    c.onPlan = [this](QString id) -> QCoro::Task<bool> {
      calls << QStringLiteral("plan ") + id;
      co_return false;
    };
    c.onAutoRenew = [this](bool on) -> QCoro::Task<bool> {
      // No test here clicks the renewal box, but recording it means that a renewal sent without
      // being asked for would show as an extra entry in calls.
      calls << QStringLiteral("renew %1").arg(on);
      co_return true;
    };
    return c;
  }
  // Goes the user's way through the picker and returns once it has closed, so that the next click
  // meets the edit dialog and not the picker above it.
  void pickPlan(const QString& id) {
    test::click(in<QWidget>("wsAdminEditDialog", "wsPlanPickButton"));
    clickTile(dialog("wsPlanPickerDialog"), id);
    ASSERT_TRUE(test::waitUntil([&] { return !isOpen("wsPlanPickerDialog"); }));
  }
  void save() {
    // The button pair is found by its type, as it carries no object name here. Returning from the
    // click does not mean the save is done: callers go on to wait for the task or for calls.
    test::click(dialog("wsAdminEditDialog")->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  }

  // One list for all kinds of callback, because the tests check the order between a save and a
  // plan change and not only that both happened.
  QStringList calls;
  bool saveAnswer = true;
};

TEST_F(WorkspaceEditDialogTest, SavingWithAnotherPlanSavesFirstAndThenAssignsThePlan) {
  const QList<BillingPlan> plans = {plan("p1", "Базовый"), plan("p2", "Расширенный")};
  // The dialog is already open when this returns, and the task stands for its end. Keeping the
  // task lets the test work on the widgets in between.
  auto task = showWorkspaceAdminEditDialog(plans, &window, detail(), recording());
  type(in<QLineEdit>("wsAdminEditDialog", "wsEditNameField"), QStringLiteral("Склад 2"));
  pickPlan(QStringLiteral("p2"));
  EXPECT_EQ(in<QLabel>("wsAdminEditDialog", "wsPlanName")->text(), QStringLiteral("Расширенный"));
  EXPECT_TRUE(calls.isEmpty()) << "nothing is sent before Save";
  save();
  // Runs the event loop until the dialog's coroutine has finished, so calls is complete when it is
  // compared.
  test::runTask(std::move(task));
  // The save has to come first. The recorded plan answer is false, which here takes back neither
  // the save nor the entry.
  EXPECT_EQ(calls, QStringList({"save Склад 2|", "plan p2"}));
}

TEST_F(WorkspaceEditDialogTest, ThePlansPriceFromTheServiceShowsAsOneBoundedLine) {
  for (const OutsideValue& value : outsideValues()) {
    SCOPED_TRACE(value.name);
    // A fresh copy for each value, with the text placed in the price of its own plan. The same
    // plan is also given as the listed one, so the dialog meets the value by both routes.
    WorkspaceDetail workspace = detail();
    workspace.plan->price = value.text;
    auto task = showWorkspaceAdminEditDialog({*workspace.plan}, &window, workspace, recording());
    auto* price = in<QLineEdit>("wsAdminEditDialog", "wsPlanPrice");
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(test::withinOneShownLine(price->text()));
    // Its start, the line breaks read as spaces.
    EXPECT_EQ(price->text().left(20), value.text.left(20).replace(u'\n', u' ')) << "its start";
    // Goes over the texts shown in the whole dialog, since the same price could also appear
    // outside the price field.
    const std::vector<test::ShownTextBreach> breaches =
        test::shownTextBreaches({dialog("wsAdminEditDialog")});
    EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
    // Closed and finished before the next value, so the lookups by object name find the new dialog
    // and not the one before.
    dialog("wsAdminEditDialog")->reject();
    test::runTask(std::move(task));
  }
}

// A description of 131,072 short lines (another administrator's, or a broken service's) was built line by
// line into the field: the dialog held the window 0.26-0.32 s in the plain tree. Past the lines a field
// edits it shows read-only under its note, and is saved back as it came; up to them it is edited.
TEST_F(WorkspaceEditDialogTest, ADescriptionOfTooManyLinesToEditShowsReadOnlyAndIsSavedAsItCame) {
  // The two cases stand on either side of the limit. The second repeats "x\n" one time fewer than
  // the limit and adds a last "x": with a limit of 3 it would be "x\nx\nx", exactly 3 lines, and
  // has to stay editable.
  const struct {
    const char* name;
    QString description;
    bool editable;
  } cases[] = {
      {"many short lines", QString::fromStdString(test::manyShortLines(256 * 1024)), false},
      {"as many lines as a field edits", QStringLiteral("x\n").repeated(kMaxEditableLines - 1) + u'x', true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceDetail workspace = detail();
    workspace.workspace.description = c.description;
    const qint64 started = test::threadCpuMs();
    auto task = showWorkspaceAdminEditDialog({*workspace.plan}, &window, workspace, recording());
    auto* description = in<QPlainTextEdit>("wsAdminEditDialog", "wsEditDescriptionField");
    ASSERT_NE(description, nullptr);
    (void)dialog("wsAdminEditDialog")->grab();
    // The time covers building the dialog and painting it once into a picture, since a slow text
    // layout may show only at the first painting.
    const qint64 spent = test::threadCpuMs() - started;
    std::cout << "  " << c.name << ": opened in " << spent << " ms" << std::endl;
    EXPECT_LT(spent, test::kOutsideFieldBoundMs);
    EXPECT_EQ(description->isReadOnly(), !c.editable);
    if (!c.editable) {
      EXPECT_TRUE(test::showsTooLongToEdit(description, c.description));
    }
    // The list belongs to the fixture and outlives one round of the loop, so the entry of the case
    // before has to go.
    calls.clear();
    save();
    test::runTask(std::move(task));
    // The description sent has to equal the one received even when the field shows something else
    // in its place. Reading it back from a read-only field would overwrite the stored text with
    // what is merely shown.
    EXPECT_EQ(calls, QStringList({QStringLiteral("save Склад|") + c.description}));
  }
}

TEST_F(WorkspaceEditDialogTest, ARefusedSaveKeepsTheDialogAndAnUnchangedPlanIsNotSent) {
  // The service's refusal is set before the dialog opens; it is turned round further down while
  // the same dialog is still open.
  saveAnswer = false;
  const QList<BillingPlan> plans = {plan("p1", "Базовый"), plan("p2", "Расширенный")};
  auto task = showWorkspaceAdminEditDialog(plans, &window, detail(), recording());
  pickPlan(QStringLiteral("p2"));
  save();
  ASSERT_TRUE(test::waitUntil([&] { return !calls.isEmpty(); }));
  // Something that must not happen cannot be waited for. The short pause gives a wrong closing, or
  // a plan sent after the refused save, the time to show.
  wait(30ms);
  EXPECT_TRUE(isOpen("wsAdminEditDialog"));
  // The plan was changed but must not go out after a refused save, or the workspace would change
  // by half.
  EXPECT_EQ(calls, QStringList({"save Склад|"}));

  // Back to the workspace's own plan: only the save goes out.
  saveAnswer = true;
  pickPlan(QStringLiteral("p1"));
  save();
  test::runTask(std::move(task));
  // Two saves and no plan. The comparison is with the workspace's own plan at the moment of
  // saving, so choosing p2 and going back to p1 counts as no change.
  EXPECT_EQ(calls, QStringList({"save Склад|", "save Склад|"}));
}

TEST_F(WorkspaceEditDialogTest, TheUsersListOffersOneTopUpButtonAndNoTopDown) {
  WorkspaceEditOptions options;
  // With this option one button takes the place of the separate pair for adding to and taking from
  // the balance.
  options.useSingleTopUpButton = true;
  bool toppedUp = false;
  options.onTopUpDirect = [&]() -> QCoro::Task<> {
    toppedUp = true;
    co_return;
  };
  // Given on purpose: the button for taking money off has to stay away because of the
  // single-button option, not because nothing could answer it.
  options.onTopDownDirect = [] {};
  auto task = showWorkspaceAdminEditDialog({}, &window, detail(), recording(), options);
  AppModalDialog* d = dialog("wsAdminEditDialog");
  EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("wsTopDownButton")), nullptr);
  EXPECT_EQ(d->findChild<QCheckBox*>(QStringLiteral("wsAutoRenewBox")), nullptr) << "no subscription";
  EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("wsTransferOwnerButton")), nullptr)
      << "no transfer offered";
  auto* single = d->findChild<FormTextActionButton*>(QStringLiteral("wsTopUpSingleButton"));
  ASSERT_NE(single, nullptr);
  test::click(single);
  ASSERT_TRUE(test::waitUntil([&] { return toppedUp; }));
  // The direct top-up returns no new balance, so the dialog goes on showing the amount it was
  // opened with.
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("wsBalanceText"))->text(), QStringLiteral("100.00"));
  d->reject();
  test::runTask(std::move(task));
}

TEST_F(WorkspaceEditDialogTest, DirectBalanceChangesShowTheNewBalanceAndARefusalKeepsTheAmount) {
  WorkspaceEditOptions options;
  std::vector<QString> sent;
  // What the service answers to the next amount: empty is a refusal, a text is the new balance.
  // The callback reads it at each call, so the test can change it between two attempts.
  std::optional<QString> answer;
  options.onTopUpBalance = [&](QString amount) -> QCoro::Task<std::optional<QString>> {
    sent.push_back(amount);
    co_return answer;
  };
  // Taking off uses the same recorder. Having this callback is what the check for its button below
  // depends on.
  options.onTopDownBalance = options.onTopUpBalance;
  auto task = showWorkspaceAdminEditDialog({}, &window, detail(), recording(), options);
  ASSERT_NE(in<QWidget>("wsAdminEditDialog", "wsTopDownButton"), nullptr);
  test::click(in<QWidget>("wsAdminEditDialog", "wsTopUpButton"));
  // A refusal keeps the dialog; one closed by mistake would delete the field the second Enter goes to.
  const QPointer<QLineEdit> amount = in<QLineEdit>("wsBalanceEditDialog", "wsBalanceAmountField");
  ASSERT_TRUE(amount);
  // The letter is dropped while typing and the rest stays, so "5a0.5" becomes 50.5. Without that
  // filter a mistyped amount could be sent.
  type(amount, QStringLiteral("5a0.5"));
  EXPECT_EQ(amount->text(), QStringLiteral("50.5"));
  pressEnter(amount);
  ASSERT_TRUE(test::waitUntil([&] { return sent.size() == 1; }));
  wait(30ms);
  EXPECT_TRUE(isOpen("wsBalanceEditDialog"));
  answer = QStringLiteral("150.50");
  // Checked again after the pause: had the refusal closed the dialog, the guarded pointer would be
  // null and the test would stop here instead of crashing.
  ASSERT_TRUE(amount);
  pressEnter(amount);
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("wsBalanceEditDialog"); }));
  // The same amount twice shows that the refusal left the field as it was; nothing was typed in
  // between.
  EXPECT_EQ(sent, std::vector<QString>({QStringLiteral("50.5"), QStringLiteral("50.5")}));
  EXPECT_EQ(in<QLabel>("wsAdminEditDialog", "wsBalanceText")->text(), QStringLiteral("150.50"));
  dialog("wsAdminEditDialog")->reject();
  test::runTask(std::move(task));
}

// The name field is the first thing of the dialog: its section title and its label stay in view when
// the dialog opens on it and the user types a new name, in either language, also when the rest of the
// dialog does not fit the window.
TEST_F(WorkspaceEditDialogTest, TheNameFieldKeepsItsLabelInViewWhileTyped) {
  // A fixed window size, so whether the dialog fits does not depend on the screen or on the test
  // before.
  window.resize(1280, 800);
  WorkspaceDetail tall = detail();
  // A member limit and a subscription add content and make the dialog taller than the plain
  // workspace would.
  tall.plan->maxMembers = 2;
  tall.subscription = BillingSubscription{};
  tall.subscription->planId = QStringLiteral("p1");
  tall.subscription->status = QStringLiteral("active");
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    // The language is changed while no dialog is open, so the dialog is built with the new texts
    // from the start.
    test::runTask(ThemeCustomizer::changeLanguage(language));
    auto task = showWorkspaceAdminEditDialog({plan("p1", "Базовый")}, &window, tall, recording());
    AppModalDialog* d = dialog("wsAdminEditDialog");
    ASSERT_NE(d, nullptr);
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("wsEditNameField"));
    ASSERT_NE(name, nullptr);
    // The dialog puts the focus into the name field by itself, and that is when a scroll area may
    // move to the focused widget. Measuring earlier would miss the shift.
    ASSERT_TRUE(test::waitUntil([&] { return name->hasFocus(); }));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    for (const QChar c : QStringLiteral("Склад на Речной")) {
      // The key helpers of QTest take a char, which cannot hold a Cyrillic letter. The event is
      // therefore made by hand: the key code stays unknown and the text carries the letter.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(name, &press);
    }
    // On X11 the frame's first layout (a resize from no size at all) comes after the field took the
    // focus: it is the dialog appearing, not the window changing, and must not scroll.
    auto* frame = d->findChild<FormModalTemplate*>();
    ASSERT_NE(frame, nullptr);
    // An old size of -1 by -1 is invalid and marks a first layout. Sending the event by hand
    // repeats the X11 order on every platform.
    QResizeEvent firstLayout(frame->size(), QSize(-1, -1));
    QApplication::sendEvent(frame, &firstLayout);
    wait(30ms);
    auto* scroll = d->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect view = scroll->viewport()->rect();
    QWidget* section = d->findChild<QWidget*>(QStringLiteral("section:workspace_name"));
    ASSERT_NE(section, nullptr);
    // The section's place is turned into viewport coordinates, so any scrolling is already counted
    // in: scrolled down by 40, a title at the top would come out at -40 and no longer lie within
    // the view.
    const QRect sectionShown(section->mapTo(scroll->viewport(), QPoint(0, 0)), section->size());
    EXPECT_TRUE(view.contains(sectionShown)) << "the section title is at " << sectionShown.y()
                                             << ", scrolled by " << scroll->verticalScrollBar()->value();
    const QRect fieldShown(name->mapTo(scroll->viewport(), QPoint(0, 0)), name->size());
    // The whole title is in view and the field lies below it, so the label between the two is not
    // scrolled off the top either.
    EXPECT_GT(fieldShown.top(), sectionShown.bottom()) << "the label stands between them";
    d->reject();
    test::runTask(std::move(task));
  }
  // Leaves the application in English and not in whichever language the loop ended with, as the
  // setting outlives this dialog.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(WorkspaceEditDialogTest, ASubscriptionOfAnUnlistedPlanIsTitledAndFoundByItsPlanId) {
  BillingSubscription listed;
  listed.planId = QStringLiteral("p1");
  listed.status = QStringLiteral("active");
  // Its plan id is in no listed plan, so there is no name to show and the id itself has to serve
  // as title.
  BillingSubscription unlisted;
  unlisted.planId = QStringLiteral("gone-plan");
  unlisted.status = QStringLiteral("expired");
  auto task = showWorkspaceSubscriptionsDialog({plan("p1", "Базовый")}, &window,
                                               SubscriptionsList{{listed, unlisted}});
  AppModalDialog* d = dialog("wsSubscriptionsDialog");
  const auto titles = [&] { return tileTitles(d); };
  wait(30ms);
  EXPECT_EQ(titles(), QStringList({"Базовый", "gone-plan"}));
  // The counter reads matching entries first and then all entries. The search below brings it to
  // "1 / 2", while the total stays.
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("wsListCounter"))->text(), QStringLiteral("2 / 2"));
  // Typed in capitals while the id is in small letters: the search must not depend on case, and it
  // must cover the plan id.
  type(d->findChild<PickerSearchField*>()->edit(), QStringLiteral("GONE"));
  wait(30ms);
  EXPECT_EQ(titles(), QStringList({"gone-plan"}));
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("wsListCounter"))->text(), QStringLiteral("1 / 2"));
  d->reject();
  test::runTask(std::move(task));
}

// The service lists every subscription a workspace has had in one answer: thousands (a broken or hostile
// service) held the window for many seconds with a tile each. The dialog lists every one that matches
// the search, drawn, within the bound of the interface thread's work, and says how many matched.
TEST_F(WorkspaceEditDialogTest, TwentyThousandSubscriptionsAreListedAndSearchedInTime) {
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
  QList<BillingSubscription> subscriptions;
  // Every plan id is unlisted, so the ids become the titles and can be searched for. The running
  // number makes each one unique and lets the number of matches be worked out.
  for (int i = 0; i < 20000; ++i) {
    BillingSubscription s;
    s.planId = QStringLiteral("plan-%1").arg(i);
    s.status = i % 2 ? QStringLiteral("expired") : QStringLiteral("active");
    s.createdByEmail = QStringLiteral("admin%1@romashka.ru").arg(i);
    subscriptions << s;
  }
  qint64 started = test::threadCpuMs();
  auto task =
      showWorkspaceSubscriptionsDialog({plan("p1", "Базовый")}, &window, SubscriptionsList{subscriptions});
  // The dialog deletes itself after closing. The guarded pointer turns null at that moment, which
  // is how the end of the test knows that it is gone.
  const QPointer<AppModalDialog> d = dialog("wsSubscriptionsDialog");
  ASSERT_NE(d, nullptr);
  (void)d->grab();
  const qint64 opened = test::threadCpuMs() - started;
  const auto counter = [&] { return d->findChild<QLabel*>(QStringLiteral("wsListCounter"))->text(); };
  // The label for an empty list may exist and be hidden, so being found is not enough; it has to
  // be visible.
  const auto empty = [&] {
    auto* label = d->findChild<QLabel*>(QStringLiteral("wsListEmpty"));
    return label && label->isVisible();
  };
  // Each search gives the number of tiles, the first title and the counter. "plan-19" matches by
  // substring: 1 + 10 + 100 + 1,000 = 1,111 rows. "plan-1999" matches itself and plan-19990 to
  // plan-19999, together 11. With no match the counter is a bare "0".
  const struct {
    const char* search;
    int rows;
    const char* first;
    const char* counter;
  } cases[] = {
      {"", 20000, "plan-0", "20000 / 20000"},
      // plan-19, plan-190 to plan-199, plan-1900 to plan-1999, plan-19000 to plan-19999.
      {"plan-19", 1111, "plan-19", "1111 / 20000"},
      {"plan-1999", 11, "plan-1999", "11 / 20000"},
      {"nobody", 0, "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    // The whole search at once (typed, each key would list its rows).
    started = test::threadCpuMs();
    d->findChild<PickerSearchField*>()->edit()->setText(QString::fromLatin1(c.search));
    (void)d->grab();
    const qint64 searched = test::threadCpuMs() - started;
    // A fifth of the general bound for hostile input, taken for each search alone. The picture
    // taken before it makes the painting count too.
    EXPECT_LT(searched, test::kHostileBoundMs / 5);
    const QStringList titles = tileTitles(d);
    EXPECT_EQ(titles.size(), c.rows);
    // value(0) gives an empty string when there is no title, so the search without matches needs
    // no branch of its own.
    EXPECT_EQ(titles.value(0), QString::fromLatin1(c.first));
    EXPECT_EQ(counter(), QString::fromLatin1(c.counter));
    EXPECT_EQ(empty(), c.rows == 0);
  }
  // The list scrolls to its end like any other, once its rows are measured a batch at a time.
  d->findChild<PickerSearchField*>()->edit()->clear();
  // The same list widget is used after the search is cleared, when all 20,000 rows are back.
  TileListView* list = tileList(d);
  QElapsedTimer measuring;
  measuring.start();
  // Each try scrolls to the bottom anew, since the bottom moves while rows are still being
  // measured. Row 19999 is the last of 20,000; it has arrived once its rectangle meets the
  // viewport.
  EXPECT_TRUE(test::waitUntil([&] {
    list->scrollToBottom();
    const QRect lastRow = list->visualRect(list->model()->index(19999, 0));
    return lastRow.isValid() && list->viewport()->rect().intersects(lastRow);
  }));
  std::cout << "  20,000 subscriptions: the last in sight after " << measuring.elapsed() << " ms"
            << std::endl;
  // The expected number is one more than the index of that same row in the model.
  EXPECT_EQ(list->lastVisibleRow(), 20000);
  started = test::threadCpuMs();
  d->reject();
  test::runTask(std::move(task));
  // Closing is over only when the dialog is deleted, so the time taken after this includes giving
  // up its rows and widgets.
  ASSERT_TRUE(test::waitUntil([&] { return !d; }));
  const qint64 closed = test::threadCpuMs() - started;
  std::cout << "  20,000 subscriptions: open " << opened << " ms, close " << closed << " ms" << std::endl;
  EXPECT_LT(opened, test::kHostileBoundMs / 5);
  EXPECT_LT(closed, test::kHostileBoundMs / 5);
}

// ----- Invitations with recording callbacks

class WorkspaceInvitationsDialogTest : public test::DialogHostTest {
 protected:
  // The replaced date picker is held outside the test object and refers to locals of the test. It
  // has to be emptied after each test, or a later dialog would call into variables that are gone.
  void TearDown() override { setInviteDatePickerForTesting({}); }
};

TEST_F(WorkspaceInvitationsDialogTest,
       CreatingSendsTheTypedLimitAndThePickedDayAndCopyingTakesTheWholeToken) {
  WorkspaceInvite invite;
  invite.id = QStringLiteral("i1");
  invite.token = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789");
  invite.acl = 1 << 1;
  invite.isActive = true;
  // Keeps what one creation sent, with expiry and limit still optional, so "not given" can be told
  // from a value.
  struct Created {
    qint64 acl;
    std::optional<QString> expiresAt;
    std::optional<qint64> maxUses;
  };
  std::vector<Created> created;
  // The list is loaded once on opening and once more after a creation. Counting the loads gives
  // the test something definite to wait for.
  int fetches = 0;
  WorkspaceInvitationsCallbacks callbacks;
  callbacks.onFetch = [&](std::optional<QString>) -> QCoro::Task<QList<WorkspaceInvite>> {
    ++fetches;
    co_return QList<WorkspaceInvite>{invite};
  };
  callbacks.onCreate = [&](qint64 acl, std::optional<QString> expiresAt,
                           std::optional<qint64> maxUses) -> QCoro::Task<bool> {
    created.push_back({acl, expiresAt, maxUses});
    co_return true;
  };
  callbacks.onDeactivate = [](QString) -> QCoro::Task<bool> { co_return true; };
  QDate first, last, initial;
  const QDate picked = QDate::currentDate().addDays(10);
  setInviteDatePickerForTesting(
      [&](QWidget*, QDate shown, QDate from, QDate to) -> QCoro::Task<std::optional<QDate>> {
        initial = shown;
        first = from;
        last = to;
        co_return picked;
      });
  // The number beside a role is a bit position, not a value: assistant with 2 stands for 1 << 2,
  // which is 4 in the rights sent.
  const QList<AclRole> roles = {{QStringLiteral("manager"), 1}, {QStringLiteral("assistant"), 2}};
  auto task = showWorkspaceInvitationsDialog(&window, callbacks, roles);
  ASSERT_TRUE(test::waitUntil([&] { return fetches == 1; }));
  wait(30ms);
  // The tile shows the first 20 characters of the token.
  EXPECT_EQ(tileTitles(dialog("wsInvitationsDialog")),
            QStringList{invite.token.left(20) + QStringLiteral("…")});

  test::click(in<QWidget>("wsInvitationsDialog", "wsListAdd"));
  // Taken while the dialog is open and used only until its Save; after that the dialog is closing
  // and the pointer must not be touched.
  AppModalDialog* create = dialog("wsCreateInviteDialog");
  create->findChild<QCheckBox*>(QStringLiteral("roleBit:2"))->click();
  type(create->findChild<QLineEdit*>(QStringLiteral("wsInviteMaxUsesField")), QStringLiteral("0x10"));
  test::click(create->findChild<QWidget*>(QStringLiteral("wsInviteExpiryPick")));
  // The picked day arrives through a coroutine, so the field may be filled only after the click
  // has returned.
  ASSERT_TRUE(test::waitUntil([&] {
    return !create->findChild<QLineEdit*>(QStringLiteral("wsInviteExpiryField"))->text().isEmpty();
  }));
  // No invitation is born expired: today cannot be picked.
  EXPECT_EQ(first, QDate::currentDate().addDays(1));
  // The last day is ten years of 365 days ahead, and the calendar opens at 30 days. The picked
  // day, 10 days ahead, lies within that range and differs from the suggestion, so it can only
  // come from the pick.
  EXPECT_EQ(last, QDate::currentDate().addDays(3650));
  EXPECT_EQ(initial, QDate::currentDate().addDays(30));
  EXPECT_EQ(create->findChild<QLineEdit*>(QStringLiteral("wsInviteExpiryField"))->text(),
            picked.toString(QStringLiteral("dd.MM.yyyy")));
  test::click(create->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  // Both conditions are needed: the creation has been sent, and the list has been loaded again
  // with its result.
  ASSERT_TRUE(test::waitUntil([&] { return created.size() == 1 && fetches == 2; }));
  // Only the assistant's box was ticked, so the rights are 4. The typed 0x10 below arrives as 16.
  EXPECT_EQ(created[0].acl, 1 << 2);
  EXPECT_EQ(created[0].maxUses, 16);
  EXPECT_EQ(created[0].expiresAt, picked.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));

  // The form of the invitation copies the whole token.
  clickTile(dialog("wsInvitationsDialog"), QStringLiteral("i1"));
  QWidget* copy = in<QWidget>("wsInviteFormDialog", "wsInviteCopy");
  ASSERT_NE(copy, nullptr);
  // Emptied first, so that a text left from before cannot pass for a successful copy.
  QApplication::clipboard()->clear();
  test::click(copy);
  EXPECT_EQ(QApplication::clipboard()->text(), invite.token);
  dialog("wsInviteFormDialog")->reject();
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("wsInviteFormDialog"); }));
  dialog("wsInvitationsDialog")->reject();
  test::runTask(std::move(task));
}

// An invitation's token as the service gave it: its form shows it as one bounded line, and the copy
// takes it whole.
TEST_F(WorkspaceInvitationsDialogTest, AnOutsideTokenShowsAsOneBoundedLineAndIsCopiedWhole) {
  for (const OutsideValue& value : outsideValues()) {
    SCOPED_TRACE(value.name);
    WorkspaceInvite invite;
    invite.id = QStringLiteral("i1");
    invite.token = value.text;
    invite.isActive = true;
    WorkspaceInvitationsCallbacks callbacks;
    // The callback refers to this round's invitation, which is why the dialog's task is run to its
    // end at the bottom of the loop, before the invitation goes out of scope.
    callbacks.onFetch = [&](std::optional<QString>) -> QCoro::Task<QList<WorkspaceInvite>> {
      co_return QList<WorkspaceInvite>{invite};
    };
    auto task = showWorkspaceInvitationsDialog(&window, callbacks, {{QStringLiteral("manager"), 1}});
    ASSERT_TRUE(test::waitUntil([&] { return tileTitles(dialog("wsInvitationsDialog")).size() == 1; }));
    clickTile(dialog("wsInvitationsDialog"), QStringLiteral("i1"));
    auto* token = in<QLineEdit>("wsInviteFormDialog", "wsInviteTokenField");
    ASSERT_NE(token, nullptr);
    EXPECT_TRUE(test::withinOneShownLine(token->text()));
    const std::vector<test::ShownTextBreach> breaches =
        test::shownTextBreaches({dialog("wsInviteFormDialog")});
    EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
    QApplication::clipboard()->clear();
    test::click(in<QWidget>("wsInviteFormDialog", "wsInviteCopy"));
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of up to 128 KB into
    // the log.
    EXPECT_TRUE(QApplication::clipboard()->text() == invite.token) << "the copy is whole";
    dialog("wsInviteFormDialog")->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !isOpen("wsInviteFormDialog"); }));
    dialog("wsInvitationsDialog")->reject();
    test::runTask(std::move(task));
  }
}

// A used-up invitation ("1/1") read "Active: ✓" in the list, its flag alone, and a deactivated one
// "Active: ✗" with no reason while its card said "Deactivated": the tile reads as active only what can
// still be redeemed, and says why one cannot. The card of one that cannot be deactivated any more
// offers to close it, not to "cancel" anything.
TEST_F(WorkspaceInvitationsDialogTest, AUsedUpOrExpiredInvitationDoesNotReadAsActive) {
  // One moment is taken for all cases, and the ends lie whole days away from it, so the running
  // time of the test cannot move an invitation across its end.
  const QDateTime now = QDateTime::currentDateTime();
  const auto invite = [](const char* id, bool active, std::optional<qint64> maxUses, qint64 used,
                         std::optional<QDateTime> expires) {
    WorkspaceInvite i;
    i.id = QString::fromLatin1(id);
    i.token = QStringLiteral("TOKEN-") + i.id;
    i.acl = 1 << 1;
    i.isActive = active;
    i.maxUses = maxUses;
    i.usedCount = used;
    if (expires) i.expiresAt = MicroDateTime::fromQDateTime(*expires);
    return i;
  };
  const QString yes = QStringLiteral("✓");
  const QString no = QStringLiteral("✗");
  // Builds the reason that follows the cross, in brackets and in the current language, from the
  // key of the status.
  const auto why = [](const char* key) {
    return QStringLiteral(" (") + tr_(QString::fromLatin1(key)) + u')';
  };
  // The rows follow the order of the status rules. "off" is used up (1 of 1) as well as switched
  // off and has to give the deactivation as its reason; "unlimited" has 40 uses and no limit, so
  // no count can exhaust it.
  const struct {
    WorkspaceInvite invite;
    QString shown;  // after "Active: "
  } cases[] = {
      {invite("open", true, 5, 1, now.addDays(3)), yes},
      {invite("unlimited", true, std::nullopt, 40, std::nullopt), yes},
      {invite("usedup", true, 1, 1, std::nullopt), no + why("workspace_invite_status_exhausted")},
      {invite("expired", true, 5, 0, now.addDays(-1)), no + why("workspace_invite_status_expired")},
      {invite("off", false, 1, 1, std::nullopt), no + why("workspace_invite_status_deactivated")},
      {invite("off-unused", false, std::nullopt, 0, std::nullopt),
       no + why("workspace_invite_status_deactivated")},
  };
  QList<WorkspaceInvite> all;
  for (const auto& c : cases) all.append(c.invite);
  WorkspaceInvitationsCallbacks callbacks;
  int fetches = 0;
  callbacks.onFetch = [&](std::optional<QString>) -> QCoro::Task<QList<WorkspaceInvite>> {
    ++fetches;
    // The whole list is returned on each load, and the rows are looked up by id below, so the
    // order in which the dialog shows them does not matter.
    co_return all;
  };
  callbacks.onCreate = [](qint64, std::optional<QString>, std::optional<qint64>) -> QCoro::Task<bool> {
    co_return false;
  };
  callbacks.onDeactivate = [](QString) -> QCoro::Task<bool> { co_return false; };
  auto task = showWorkspaceInvitationsDialog(&window, callbacks, {{QStringLiteral("manager"), 1}});
  ASSERT_TRUE(test::waitUntil([&] { return fetches == 1; }));
  wait(30ms);
  const QString label = tr_(QStringLiteral("workspace_invite_is_active")) + QStringLiteral(": ");
  TileListView* list = tileList(dialog("wsInvitationsDialog"));
  ASSERT_NE(list, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.invite.id.toStdString());
    const int row = list->tileModel()->rowOf(c.invite.id);
    ASSERT_GE(row, 0);
    // The active state stands on the last line of the tile's subtitle; the lines above it are not
    // looked at here.
    EXPECT_EQ(list->tileModel()->rows()[std::size_t(row)].subtitle.split(u'\n').last(), label + c.shown);
  }
  clickTile(dialog("wsInvitationsDialog"), QStringLiteral("off"));
  auto* close = in<FormPrimaryButton>("wsInviteFormDialog", "wsInviteClose");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->findChild<QLabel*>()->text(), tr_(QStringLiteral("close")));
  // An invitation already switched off must not offer to be switched off again.
  EXPECT_EQ(in<QWidget>("wsInviteFormDialog", "wsInviteDeactivate"), nullptr);
  test::click(close);
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("wsInviteFormDialog"); }));
  // Still the one load from opening. A second would mean that closing the card was taken for a
  // change.
  EXPECT_EQ(fetches, 1) << "closing the card changes nothing";
  dialog("wsInvitationsDialog")->reject();
  test::runTask(std::move(task));
}

// Letters in the limit once meant "no limit", and no ticked role an invitation without rights: the
// dialog refuses each at its entry, sends nothing and keeps what was typed; fixed, it sends.
TEST_F(WorkspaceInvitationsDialogTest, ALimitThatIsNoNumberAndNoRoleAreRefusedAtTheirEntries) {
  // Records rights and limit of each invitation sent. It has to stay empty through all refused
  // cases, so one wrong sending would also be noticed in every case after it.
  std::vector<std::pair<qint64, std::optional<qint64>>> created;
  WorkspaceInvitationsCallbacks callbacks;
  callbacks.onFetch = [](std::optional<QString>) -> QCoro::Task<QList<WorkspaceInvite>> {
    co_return QList<WorkspaceInvite>{};
  };
  callbacks.onCreate = [&](qint64 acl, std::optional<QString>,
                           std::optional<qint64> maxUses) -> QCoro::Task<bool> {
    created.emplace_back(acl, maxUses);
    co_return true;
  };
  callbacks.onDeactivate = [](QString) -> QCoro::Task<bool> { co_return true; };
  const QList<AclRole> roles = {{QStringLiteral("manager"), 1}, {QStringLiteral("assistant"), 2}};
  auto task = showWorkspaceInvitationsDialog(&window, callbacks, roles);
  test::click(in<QWidget>("wsInvitationsDialog", "wsListAdd"));
  AppModalDialog* create = dialog("wsCreateInviteDialog");
  ASSERT_NE(create, nullptr);
  auto* limit = create->findChild<QLineEdit*>(QStringLiteral("wsInviteMaxUsesField"));
  // The error labels exist from the start and are only hidden, so the test can hold on to them and
  // ask for their visibility after each try.
  auto* limitError = create->findChild<QLabel*>(QStringLiteral("wsInviteMaxUsesError"));
  auto* rolesError = create->findChild<QLabel*>(QStringLiteral("wsInviteRolesError"));
  QWidget* save = create->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton();
  ASSERT_TRUE(limit && limitError && rolesError);
  EXPECT_FALSE(limitError->isVisible());
  EXPECT_FALSE(rolesError->isVisible());

  struct Case {
    const char* name;
    const char* limit;
    // Says whether to click the role's box in this round, not whether it is ticked. The rounds
    // share one dialog and a click toggles: the third ticks the box, and the fourth leaves it
    // alone because another click would clear it.
    bool tickRole;
    bool limitRefused;
    bool rolesRefused;
  } cases[] = {
      {"letters and no role", "десять", false, true, true},
      {"a number and no role", "10", false, false, true},
      {"a role and letters", "10 раз", true, true, false},
      {"a role and a number too big to hold", "99999999999999999999", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tickRole) create->findChild<QCheckBox*>(QStringLiteral("roleBit:2"))->click();
    type(limit, QString::fromUtf8(c.limit));
    test::click(save);
    // Nothing is expected to be sent, so there is no event to wait for. The pause gives a wrong
    // creation or closing time to happen.
    wait(50ms);
    EXPECT_TRUE(created.empty());
    ASSERT_TRUE(isOpen("wsCreateInviteDialog"));
    EXPECT_EQ(limitError->isVisible(), c.limitRefused);
    if (c.limitRefused) {
      EXPECT_EQ(limitError->text(), tr_(QStringLiteral("workspace_invite_max_uses_invalid")));
      // The entry itself is marked as well: its style has to contain the colour used for errors.
      EXPECT_TRUE(limit->styleSheet().contains(formDestructiveColor().name()));
    }
    EXPECT_EQ(rolesError->isVisible(), c.rolesRefused);
    if (c.rolesRefused) {
      EXPECT_EQ(rolesError->text(), tr_(QStringLiteral("workspace_invite_roles_required")));
    }
    EXPECT_EQ(limit->text(), QString::fromUtf8(c.limit)) << "what was typed stays";
  }

  // Emptied, the limit means no limit, as before; with a role ticked the invitation goes out.
  type(limit, QString());
  EXPECT_FALSE(limitError->isVisible()) << "typing clears the mark";
  test::click(save);
  ASSERT_TRUE(test::waitUntil([&] { return created.size() == 1; }));
  EXPECT_EQ(created[0].first, 1 << 2);
  // An empty field is sent as no limit at all, which is not the same as zero.
  EXPECT_EQ(created[0].second, std::nullopt);
  dialog("wsInvitationsDialog")->reject();
  test::runTask(std::move(task));
}

// ----- Members over a real list controller against the fake

class WorkspaceMembersDialogTest : public test::DialogHostTest {
 protected:
  // The order matters: accounts and workspace have to exist before the login, and the login and
  // the workspace connection before the controller starts, since it works through that session.
  void SetUp() override {
    test::DialogHostTest::SetUp();
    anna = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    pavel =
        backend.state().addAccount({.email = "pavel@example.ru", .password = "secret-pass", .name = "Павел"});
    irina =
        backend.state().addAccount({.email = "irina@example.ru", .password = "secret-pass", .name = "Ирина"});
    // Pavel's rights are (1 << 1) | (1 << 5), that is 2 + 32 = 34. Bit 1 is the manager role of
    // the list below; no role listed there has bit 5.
    workspaceId =
        backend.state().addWorkspace({.name = "Склад",
                                      .memberIds = {anna, pavel},
                                      .memberAcls = {{anna, 1 << 3}, {pavel, (1 << 1) | (1 << 5)}}});
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    // Adding a member speaks with the connected workspace's token.
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId), "Склад"));
    controller = std::make_unique<WorkspaceListController>(false);
    controller->onInit();
  }
  // The controller goes while the back end and the session harness it works with still exist.
  void TearDown() override { controller.reset(); }

  // The callbacks the workspace lists pass, with the list loads held at the gate while it is shut.
  WorkspaceMembersCallbacks callbacks() {
    // The callbacks keep a plain pointer to the controller and their own copy of the id, so the
    // dialog has to be closed before TearDown drops the controller.
    WorkspaceListController* c = controller.get();
    const QString id = QString::fromStdString(workspaceId);
    WorkspaceMembersCallbacks m;
    // The dialog gives address and rights; the controller takes rights, address and workspace. The
    // lambda is where the order is turned round.
    m.onAdd = [c, id](QString email, qint64 acl) { return c->addMemberToWorkspace(acl, email, id); };
    m.onFetch = [this, c, id](std::optional<QString> search) -> QCoro::Task<QList<WorkspaceMember>> {
      // Noted before the gate, so a load counts as started even while it is held. The typing test
      // depends on seeing it at that point.
      searches.push_back(search);
      if (!gate.isOpen()) co_await gate.wait();
      // The first load has no search text and asks with an empty one, while searches keeps the
      // difference between none and empty.
      co_return co_await c->fetchWorkspaceMembers(id, search.value_or(QString()));
    };
    m.onRemove = [c, id](QString userId) { return c->removeMemberFromWorkspace(userId, id); };
    m.onUpdateAcl = [c, id](QString userId, qint64 acl) {
      return c->updateMemberAclForWorkspace(userId, acl, id);
    };
    return m;
  }
  QStringList shownEmails() { return tileTitles(dialog("wsMembersDialog")); }
  QList<AclRole> roles = {{QStringLiteral("manager"), 1}, {QStringLiteral("assistant"), 2}};

  test::FakeBackend backend;
  // Built on the back end, so it must be declared after it: members are made in this order and
  // destroyed in reverse.
  test::SessionHarness harness{backend};
  std::string anna, pavel, irina, workspaceId;
  std::unique_ptr<WorkspaceListController> controller;
  // Shut until a test opens it. A test that does not care about loading order has to open it
  // before showing the dialog, or the list never arrives.
  test::TaskGate gate;
  std::vector<std::optional<QString>> searches;
};

TEST_F(WorkspaceMembersDialogTest, TickedRolesAreTheAclAndABitWithoutARoleSurvivesARoleChange) {
  gate.open();
  auto task = showWorkspaceMembersDialog(&window, callbacks(), roles);
  // The titles of the tiles are the members' addresses. Two are expected, as Irina has an account
  // but does not belong to the workspace yet.
  ASSERT_TRUE(test::waitUntil([&] { return shownEmails().size() == 2; }));

  // Adding Irina with two roles ticked.
  test::click(in<QWidget>("wsMembersDialog", "wsListAdd"));
  AppModalDialog* add = dialog("wsAddMemberDialog");
  ASSERT_NE(add, nullptr);
  // The refused address must keep the dialog: it is read after the wait only through a guard.
  const QPointer<AppModalDialog> addShown(add);
  type(add->findChild<QLineEdit*>(QStringLiteral("wsMemberEmailField")), QStringLiteral("irina@example"));
  add->findChild<QCheckBox*>(QStringLiteral("roleBit:1"))->click();
  add->findChild<QCheckBox*>(QStringLiteral("roleBit:2"))->click();
  test::click(add->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  wait(50ms);
  // Asked of the back end, so it proves that no request was sent, not just that the dialog showed
  // a refusal.
  EXPECT_EQ(backend.callCount("/zenmor.WorkspaceService/AddMemberByEmail"), 0) << "no dot after the at sign";
  ASSERT_TRUE(addShown);
  type(add->findChild<QLineEdit*>(QStringLiteral("wsMemberEmailField")),
       QStringLiteral("  irina@example.ru "));
  test::click(add->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  // The third tile comes from loading the list again after the addition. Once it is there, the
  // request has been answered and can be read.
  ASSERT_TRUE(test::waitUntil([&] { return shownEmails().size() == 3; }));
  const auto& added = backend.lastCall("/zenmor.WorkspaceService/AddMemberByEmail")
                          ->requestAs<zenmor::AddMemberByEmailRequest>();
  // The spaces typed around the address must not reach the service.
  EXPECT_EQ(added.email(), "irina@example.ru");
  // Both ticked roles together: 2 + 4 = 6. The click on Save that was refused must not have
  // cleared the boxes.
  EXPECT_EQ(added.acl(), (1 << 1) | (1 << 2));

  // Pavel holds bit 5, which no listed role carries: it stays when his roles change.
  clickTile(dialog("wsMembersDialog"), QString::fromStdString(pavel));
  AppModalDialog* form = dialog("wsMemberFormDialog");
  // The box has to show the role Pavel holds already, otherwise the click below would add it
  // instead of taking it away.
  EXPECT_TRUE(form->findChild<QCheckBox*>(QStringLiteral("roleBit:1"))->isChecked());
  form->findChild<QCheckBox*>(QStringLiteral("roleBit:1"))->click();
  form->findChild<QCheckBox*>(QStringLiteral("roleBit:2"))->click();
  test::click(form->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("wsMemberFormDialog"); }));
  const auto& updated = backend.lastCall("/zenmor.WorkspaceService/UpdateMemberACL")
                            ->requestAs<zenmor::UpdateMemberACLRequest>();
  EXPECT_EQ(updated.member_id(), pavel);
  // From 34 the manager bit goes and the assistant bit comes: 34 - 2 + 4 = 36. Rights made up from
  // the visible boxes alone would be 4 and would silently take bit 5 from him.
  EXPECT_EQ(updated.new_acl(), (1 << 2) | (1 << 5));
  dialog("wsMembersDialog")->reject();
  test::runTask(std::move(task));
}

TEST_F(WorkspaceMembersDialogTest, TypingDuringALoadEndsWithTheListOfTheLastText) {
  auto task = showWorkspaceMembersDialog(&window, callbacks(), roles);
  // The first load is now held at the gate, which is the state the rest of the test needs:
  // everything typed from here on meets a running load.
  ASSERT_TRUE(test::waitUntil([&] { return gate.waitingCount() == 1; }));
  QLineEdit* search = dialog("wsMembersDialog")->findChild<PickerSearchField*>()->edit();
  type(search, QStringLiteral("anna"));
  // Long enough between the two texts that they count as separate searches and not as one burst of
  // typing.
  wait(450ms);
  type(search, QStringLiteral("pav"));
  wait(450ms);
  EXPECT_EQ(searches.size(), 1u) << "the searches wait for the running load";
  // Lets the held load finish. The dialog then has to ask again by itself, as nothing more is
  // typed.
  gate.open();
  ASSERT_TRUE(test::waitUntil(
      [&] { return searches.size() == 2 && shownEmails() == QStringList({"pavel@example.ru"}); }));
  // A superfluous third load would come only after the right list is already shown, so the test
  // waits a little before comparing the searches.
  wait(50ms);
  // The text "anna" must not appear: it was replaced while the load was running, and only the
  // latest text is worth a request.
  EXPECT_EQ(searches, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("pav")}));
  // The text has to reach the service, which shows that the members were searched there and not
  // merely filtered among those already loaded.
  EXPECT_EQ(backend.lastCall("/zenmor.WorkspaceService/ListMembers")
                ->requestAs<zenmor::ListMembersRequest>()
                .search(),
            "pav");
  dialog("wsMembersDialog")->reject();
  test::runTask(std::move(task));
}

}  // namespace
