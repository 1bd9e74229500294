// The broadcast create and view dialogs and the template dialog in a shown window: the save rules in
// their order (nothing sent, every value kept), the input a save builds from the form, the template
// picker, the send-time pickers, and the actions a view offers for each status.
#include "helpers/widgets/inbox/broadcast_edit_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/inbox/broadcast_template_edit_dialog.h"
#include "helpers/widgets/kit/app_time_picker.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/dialog_host.h"
#include "support/outside_field_text.h"

namespace {

using namespace std::chrono_literals;

// Fills in only the English texts, the audience, the users and the version. Platforms, send time
// and template id stay at their defaults, so whatever a save reports for those comes from the
// test's own clicks or from the dialog.
CreateBroadcastInput draft(const QString& titleEn, const QString& bodyEn, const QString& target,
                           QStringList userIds = {}, const QString& version = {}) {
  CreateBroadcastInput input;
  input.title = localeMap(titleEn, QString());
  input.body = localeMap(bodyEn, QString());
  input.target = target;
  input.userIds = std::move(userIds);
  input.version = version;
  return input;
}

// Each test starts a dialog as a task, drives its widgets and then runs the task to its end, which
// comes only when the dialog closes. What the dialog did is read back from `sent` and `errors`.
// GoogleTest builds a new fixture for each test, so both start empty, but a loop inside one test
// has to clear them itself.
class BroadcastDialogsTest : public test::DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    // Keeps only the text after the headline's first colon and the space behind it: "Error: No
    // users" has its colon at 5, so the copy starts at 7 and gives "No users". That lets the tests
    // compare with the bare translation.
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) errors.append(headline.mid(headline.indexOf(u':') + 2));
    });
  }
  void TearDown() override {
    // The sink holds `this`, so it is taken out before the fixture goes, and before the dialogs
    // below are rejected.
    UiMessageLog::setSinkForTesting({});
    // An ASSERT that fails returns from the test at once and can leave dialogs shown; they are
    // closed here.
    for (auto* d : window.findChildren<AppModalDialog*>())
      if (d->isVisible()) d->reject();
    wait(20ms);
  }

  // Opens the create dialog; every create is recorded and answered with `answer`.
  QCoro::Task<> openCreate(std::optional<CreateBroadcastInput> from, QList<BroadcastTemplate> templates = {},
                           BroadcastTemplateLoader loader = {}) {
    // `answer` is read when a save happens, not when the dialog opens, so a test may change it
    // while the dialog is shown. The action itself is a plain function that hands back the task of
    // answerTask.
    BroadcastCreateAction create = [this](CreateBroadcastInput input) {
      sent.append(input);
      return answerTask(answer);
    };
    // Without a loader of its own a test gets one that answers with an empty template. It captures
    // nothing, so its coroutine depends on no closure staying alive.
    if (!loader) loader = [](QString) -> QCoro::Task<BroadcastTemplate> { co_return BroadcastTemplate{}; };
    return showBroadcastCreateDialog(&window, std::move(from), loader, create, std::move(templates));
  }
  // A coroutine copies a parameter taken by value into its own frame, so the answer stays valid
  // however long the task is kept.
  static QCoro::Task<bool> answerTask(bool value) { co_return value; }

  template <typename T = QWidget>
  T* field(const char* name) {
    // Searches the create dialog only; tests of the other dialogs call in() with that dialog's
    // name.
    return in<T>("broadcastCreateDialog", name);
  }
  // The form's own save button (the first primary button of the dialog).
  FormPrimaryButton* primary(const char* dialogName) {
    // The dialog must be open: its pointer is used unchecked, which is why tests assert
    // dialog(...) before they press save.
    return dialog(dialogName)->findChild<FormPrimaryButton*>(QStringLiteral("saveButton"));
  }
  // Flips the box rather than setting it, so a second call unticks it. The click goes to the inner
  // check box, not to the labelled widget around it. A failed ASSERT leaves only this helper; the
  // test goes on.
  void tick(const char* name) {
    auto* box = field<BroadcastLabeledCheckbox>(name);
    ASSERT_NE(box, nullptr) << name;
    test::click(box->checkBox());
  }
  // Picks a row as a user would, by opening the menu and clicking the row. `row` counts from 0 in
  // the menu's own model. In the template picker row 0 is not a template, so the first template
  // given to openCreate is row 1.
  void choose(const char* selectName, int row) {
    auto* select = field<BroadcastSelectFieldBase>(selectName);
    ASSERT_NE(select, nullptr);
    test::click(select->box());
    ASSERT_TRUE(select->isMenuOpen());
    QListView* rows = select->menuList();
    ASSERT_NE(rows, nullptr);
    // An item view takes its mouse events on the viewport, and visualRect() is in the viewport's
    // coordinates, so the click has to be sent there.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(rows->model()->index(row, 0)).center());
    wait(20ms);
  }

  // The caption is a MyText inside the button, not the button's own text. A label of another type
  // gives an empty string, so a comparison fails instead of crashing.
  static QString labelOf(FormButtonBase* button) {
    auto* text = qobject_cast<MyText*>(button->label());
    return text ? text->text() : QString();
  }

  // The inputs of the saves that passed the form's rules, in order; a save stopped by a rule adds
  // nothing.
  QList<CreateBroadcastInput> sent;
  // What the create action reports: true lets the dialog close, false keeps it open with its
  // values.
  bool answer = true;
  QStringList errors;
};

// The order of the rules shows in the cases that break two at once. The first lacks both the
// English title and the users, and the title is named. The third lacks the users and, with the
// schedule ticked, the time, and the users are named. The version case breaks nothing else, so
// this table does not fix the version's place in the order.
TEST_F(BroadcastDialogsTest, EachSaveRuleInItsOrderShowsItsKeyAndKeepsTheForm) {
  struct Case {
    const char* what;
    CreateBroadcastInput from;
    bool schedule;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"no English title, and no users for the audience either", draft("", "Body", "ids"), false,
       "admin_broadcast_en_required"},
      {"no English body", draft("Title", "", "all"), false, "admin_broadcast_en_required"},
      {"audience ids without users", draft("Title", "Body", "ids"), true, "admin_broadcast_users_required"},
      {"scheduled without a time", draft("Title", "Body", "all"), true, "admin_broadcast_send_at_required"},
      {"a two-part version", draft("Title", "Body", "all", {}, "1.2"), false,
       "admin_broadcast_version_invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture lives through all the cases; a message left from the one before would end the
    // wait below at once.
    errors.clear();
    auto task = openCreate(c.from);
    ASSERT_NE(dialog("broadcastCreateDialog"), nullptr);
    if (c.schedule) tick("broadcastSchedule");
    test::click(primary("broadcastCreateDialog"));
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
    // Compares the whole list, so a second message for another broken rule fails the case too.
    EXPECT_EQ(errors, QStringList{tr_(QString::fromLatin1(c.key))});
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_TRUE(isOpen("broadcastCreateDialog"));
    EXPECT_EQ(field<QLineEdit>("broadcastTitleEn")->text(), c.from.title.value(QStringLiteral("en")));
    EXPECT_EQ(field<QLineEdit>("broadcastVersionField")->text(), c.from.version);
    // The refused save left the dialog open. It is closed and its task finished here, so that the
    // next case finds its own dialog under the same name.
    dialog("broadcastCreateDialog")->reject();
    test::runTask(std::move(task));
  }
}

TEST_F(BroadcastDialogsTest, SaveBuildsTheInputFromTheFormAndTheSendTimeFromBothPickers) {
  auto task = openCreate(draft("Hello", "World", "ids", {"u1", " ", "u2"}, " 1.2.3 "));
  ASSERT_NE(dialog("broadcastCreateDialog"), nullptr);
  // A draft's users are picked by id; the blank one is left out.
  EXPECT_TRUE(field("broadcastPickUsers")->isVisible());
  // Ticked as macos, then web, but expected below as web, then macos: the input follows the form's
  // order, not the order of the clicks.
  tick("broadcastPlatform_macos");
  tick("broadcastPlatform_web");
  tick("broadcastSchedule");
  EXPECT_EQ(labelOf(primary("broadcastCreateDialog")), tr_(QStringLiteral("admin_broadcast_schedule")));

  // The day from the calendar (today to a year ahead), then the time of day.
  test::click(field("broadcastPickSendAt"));
  AppModalDialog* dayDialog = dialog("appDatePickerDialog");
  ASSERT_NE(dayDialog, nullptr);
  auto* calendar = dayDialog->findChild<QCalendarWidget*>(QStringLiteral("datePickerCalendar"));
  const QDate today = QDate::currentDate();
  EXPECT_EQ(calendar->minimumDate(), today);
  // 31,536,000 seconds are 365 days of 86,400.
  EXPECT_EQ(calendar->maximumDate(), QDateTime::currentDateTime().addSecs(31536000).date());
  const QDate day = today.addDays(2);
  calendar->setSelectedDate(day);
  // Setting the selected date does not emit activated(), which Qt sends for a double click or
  // Enter. It is emitted by hand to accept the day and bring up the time picker.
  emit calendar->activated(day);
  wait(20ms);
  AppModalDialog* timeDialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // The time dialog is recognised by the AppTimePicker inside it. The visibility check passes
    // over dialogs already closed but not yet deleted.
    for (auto* d : window.findChildren<AppModalDialog*>())
      if (d->isVisible() && d->findChild<AppTimePicker*>()) timeDialog = d;
    return timeDialog != nullptr;
  }));
  emit timeDialog->findChild<AppTimePicker*>()->accepted(QTime(10, 30));
  // The day and the time are joined in the local zone. The saved value is compared below in
  // seconds since the epoch, so it may be held in another zone: 10:30 at UTC+3 and 07:30 UTC are
  // the same second.
  const QDateTime local(day, QTime(10, 30), Qt::LocalTime);
  const QString shown = local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  EXPECT_TRUE(test::waitUntil([&] {
    return labelOf(field<FormOutlinedButton>("broadcastPickSendAt")) == shown;
  })) << labelOf(field<FormOutlinedButton>("broadcastPickSendAt")).toStdString();

  test::click(primary("broadcastCreateDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !sent.isEmpty(); }));
  const CreateBroadcastInput& input = sent.first();
  EXPECT_EQ(input.platforms, (QStringList{"web", "macos"}));
  EXPECT_EQ(input.target, "ids");
  EXPECT_EQ(input.userIds, (QStringList{"u1", "u2"}));
  ASSERT_TRUE(input.sendAt);
  EXPECT_EQ(input.sendAt->toQDateTime().toSecsSinceEpoch(), local.toSecsSinceEpoch());
  // The draft held " 1.2.3 "; the spaces around it are trimmed before it is sent.
  EXPECT_EQ(input.version, "1.2.3");
  // The draft set no format, so this value comes from the dialog.
  EXPECT_EQ(input.bodyFormat, "markdown");
  EXPECT_TRUE(input.templateId.isEmpty());
  // The create answered true, so the dialog closes by itself and the task ends without a reject().
  test::runTask(std::move(task));
  EXPECT_FALSE(isOpen("broadcastCreateDialog"));
}

TEST_F(BroadcastDialogsTest, AudienceAllSendsNoUsersAndScheduleOffSendsNoTimeAndAFailedCreateKeepsTheForm) {
  answer = false;
  auto task = openCreate(draft("Hello", "World", "ids", {"u1", "u2"}));
  ASSERT_NE(dialog("broadcastCreateDialog"), nullptr);
  // The draft's u1 and u2 were chosen for the audience "ids". After the switch to "all" they must
  // not reach the input.
  choose("broadcastTargetPicker", 0);  // "all"
  EXPECT_FALSE(field("broadcastPickUsers")->isVisible());
  // On and off again: a schedule that was only tried leaves no time in the input, and the button
  // goes back to its label for sending now.
  tick("broadcastSchedule");
  tick("broadcastSchedule");
  test::click(primary("broadcastCreateDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !sent.isEmpty(); }));
  EXPECT_EQ(sent.first().target, "all");
  EXPECT_TRUE(sent.first().userIds.isEmpty());
  EXPECT_FALSE(sent.first().sendAt);
  EXPECT_EQ(labelOf(primary("broadcastCreateDialog")), tr_(QStringLiteral("admin_broadcast_send_now")));
  // Refused: the dialog stays with its values and can try again.
  ASSERT_TRUE(isOpen("broadcastCreateDialog"));
  EXPECT_EQ(field<QLineEdit>("broadcastTitleEn")->text(), "Hello");
  EXPECT_FALSE(primary("broadcastCreateDialog")->isLoading());
  dialog("broadcastCreateDialog")->reject();
  test::runTask(std::move(task));
}

TEST_F(BroadcastDialogsTest, ATemplateFillsTheFormAndLetsEmptyTextsGoToTheService) {
  // The template has no title and no body. Without a template the same empty texts are refused for
  // want of English ones, as the rules test shows; with one chosen they go through.
  BroadcastTemplate blank;
  blank.id = QStringLiteral("t1");
  blank.name = QStringLiteral("Пустой");
  blank.target = QStringLiteral("admins");
  blank.platforms = {QStringLiteral("ios")};
  int loads = 0;
  // Knows only t1. For t2 the exception is thrown inside the coroutine, so it reaches the dialog
  // when it awaits the task, as a failed fetch would.
  BroadcastTemplateLoader loader = [&loads, blank](QString id) -> QCoro::Task<BroadcastTemplate> {
    ++loads;
    if (id != blank.id) throw std::runtime_error("no such template");
    co_return blank;
  };
  BroadcastTemplate missing;
  missing.id = QStringLiteral("t2");
  missing.name = QStringLiteral("Пропавший");
  auto task = openCreate(draft("Hello", "World", "all"), {blank, missing}, loader);
  ASSERT_NE(dialog("broadcastCreateDialog"), nullptr);

  // A template that cannot be fetched stays chosen; the form is usable again.
  choose("broadcastTemplatePicker", 2);
  ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(field<QLineEdit>("broadcastTitleEn")->text(), "Hello");
  EXPECT_TRUE(field<BroadcastSelectFieldBase>("broadcastTemplatePicker")->isFieldEnabled());

  choose("broadcastTemplatePicker", 1);
  // The failed fetch of t2 was the first load, so this one is the second.
  ASSERT_TRUE(test::waitUntil([&] { return loads == 2; }));
  // The counter rises before the template is returned, so the form gets a moment to take the
  // values in.
  wait(20ms);
  EXPECT_EQ(field<QLineEdit>("broadcastTitleEn")->text(), "");
  test::click(primary("broadcastCreateDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !sent.isEmpty(); }));
  EXPECT_EQ(sent.first().templateId, "t1");
  EXPECT_TRUE(sent.first().title.isEmpty());
  EXPECT_TRUE(sent.first().body.isEmpty());
  EXPECT_EQ(sent.first().target, "admins");
  EXPECT_EQ(sent.first().platforms, QStringList{"ios"});
  test::runTask(std::move(task));
}

// A template's title longer than a one-line field keeps (32,767 characters) was shown cut, to edit,
// and an edit sent what was left of it: it shows read-only with the note that it is too long to edit
// here, and goes to the service whole. A template with a short title makes the field editable again.
TEST_F(BroadcastDialogsTest, AnOverlongTemplateTitleShowsReadOnlyAndGoesWhole) {
  const QString title = test::overlongName();
  BroadcastTemplate overlong;
  overlong.id = QStringLiteral("t1");
  overlong.name = QStringLiteral("Длинный");
  // Only the English title is too long. The short Russian one shows that each field becomes
  // read-only on its own.
  overlong.title = localeMap(title, QStringLiteral("Коротко"));
  overlong.body = localeMap(QStringLiteral("Body"), QString());
  // A copy, so it differs from the first template only in its id, name and title and keeps the
  // English body that a save needs.
  BroadcastTemplate plain = overlong;
  plain.id = QStringLiteral("t2");
  plain.name = QStringLiteral("Обычный");
  plain.title = localeMap(QStringLiteral("Short"), QString());
  BroadcastTemplateLoader loader = [overlong, plain](QString id) -> QCoro::Task<BroadcastTemplate> {
    co_return id == overlong.id ? overlong : plain;
  };
  answer = false;  // refused: the dialog stays for the next step
  auto task = openCreate(draft("Hello", "World", "all"), {overlong, plain}, loader);
  ASSERT_NE(dialog("broadcastCreateDialog"), nullptr);
  auto* english = field<QLineEdit>("broadcastTitleEn");
  // Remembered before a template is chosen, to check at the end that the field is back to its own
  // placeholder.
  const QString ownPlaceholder = english->placeholderText();

  choose("broadcastTemplatePicker", 1);
  ASSERT_TRUE(test::waitUntil([&] { return english->isReadOnly(); }));
  EXPECT_TRUE(test::showsTooLongToEdit(english));
  EXPECT_EQ(field<QLineEdit>("broadcastTitleRu")->text(), QStringLiteral("Коротко"));
  EXPECT_FALSE(field<QLineEdit>("broadcastTitleRu")->isReadOnly());
  test::click(primary("broadcastCreateDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !sent.isEmpty(); }));
  // Compared inside EXPECT_TRUE so that a failure prints the number of characters and not the
  // whole title.
  EXPECT_TRUE(sent.first().title.value(QStringLiteral("en")) == title)
      << sent.first().title.value(QStringLiteral("en")).size() << " characters sent";

  // Emptied so that the wait after the second save cannot be met by the first one's input.
  sent.clear();
  ASSERT_TRUE(test::waitUntil([&] { return !primary("broadcastCreateDialog")->isLoading(); }));
  choose("broadcastTemplatePicker", 2);
  ASSERT_TRUE(test::waitUntil([&] { return english->text() == u"Short"; }));
  EXPECT_FALSE(english->isReadOnly());
  EXPECT_EQ(english->placeholderText(), ownPlaceholder);
  // Moves the cursor to the end without selecting, so the keys are appended: "Short" becomes
  // "Shorter". Typed keys also prove that the field is editable, since a read-only one ignores
  // them.
  english->end(false);
  QTest::keyClicks(english, "er");
  test::click(primary("broadcastCreateDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !sent.isEmpty(); }));
  EXPECT_EQ(sent.first().title.value(QStringLiteral("en")), QStringLiteral("Shorter"));
  dialog("broadcastCreateDialog")->reject();
  test::runTask(std::move(task));
}

// ----- the view

NotificationBroadcast broadcastOf(const QString& status) {
  // The title is in both languages and the body in English only. The status is the one thing that
  // varies, so a difference between two views comes from it alone.
  NotificationBroadcast broadcast;
  broadcast.id = QStringLiteral("b1");
  broadcast.status = status;
  broadcast.title = localeMap(QStringLiteral("Hello"), QStringLiteral("Привет"));
  broadcast.body = localeMap(QStringLiteral("**World**"), QString());
  broadcast.target = QStringLiteral("all");
  broadcast.createdByEmail = QStringLiteral("root@example.ru");
  broadcast.recipientCount = 3;
  return broadcast;
}

TEST_F(BroadcastDialogsTest, AViewOffersWhatTheStatusAllows) {
  int calls = 0;
  // One action serves for both cancel and purge; the count stays 0 because opening and closing a
  // view must run neither.
  BroadcastViewAction action = [&calls]() -> QCoro::Task<bool> {
    ++calls;
    co_return true;
  };
  struct Case {
    const char* status;
    bool cancel;
    bool purge;
  };
  for (const Case& c :
       {Case{"canceled", false, false}, Case{"pending", true, false}, Case{"sent", false, true}}) {
    SCOPED_TRACE(c.status);
    auto task = showBroadcastViewDialog(&window, broadcastOf(QString::fromLatin1(c.status)), action, action);
    ASSERT_NE(dialog("broadcastViewDialog"), nullptr);
    // An action the status does not allow has no button at all, so the check is for a null pointer
    // and not for a disabled button.
    EXPECT_EQ(in<QWidget>("broadcastViewDialog", "broadcastViewCancel") != nullptr, c.cancel);
    EXPECT_EQ(in<QWidget>("broadcastViewDialog", "broadcastViewPurge") != nullptr, c.purge);
    EXPECT_NE(in<QWidget>("broadcastViewDialog", "broadcastViewRepeat"), nullptr);
    EXPECT_EQ(in<QLineEdit>("broadcastViewDialog", "broadcastTitleRu")->text(), "Привет");
    EXPECT_TRUE(in<QLineEdit>("broadcastViewDialog", "broadcastTitleRu")->isReadOnly());
    test::click(in("broadcastViewDialog", "broadcastViewClose"));
    // The task's answer tells the caller whether to repeat the broadcast: Close gives false,
    // Repeat below gives true.
    EXPECT_FALSE(test::runTask(std::move(task)));
  }
  EXPECT_EQ(calls, 0);

  // Repeat answers true.
  auto repeat = showBroadcastViewDialog(&window, broadcastOf(QStringLiteral("sent")), {}, {});
  ASSERT_NE(dialog("broadcastViewDialog"), nullptr);
  test::click(in("broadcastViewDialog", "broadcastViewRepeat"));
  EXPECT_TRUE(test::runTask(std::move(repeat)));
}

TEST_F(BroadcastDialogsTest, CancelAsksFirstAndAFailedActionLeavesTheViewIdle) {
  int calls = 0;
  bool result = false;
  // `result` is captured by reference, so the loop below can have the same action refuse first and
  // succeed afterwards.
  BroadcastViewAction cancel = [&]() -> QCoro::Task<bool> {
    ++calls;
    co_return result;
  };
  auto task = showBroadcastViewDialog(&window, broadcastOf(QStringLiteral("pending")), cancel, {});
  ASSERT_NE(dialog("broadcastViewDialog"), nullptr);
  // A refused action must leave the view open: watch its button through a guard, as a view closed by
  // mistake deletes it.
  const QPointer<FormTextActionButton> button =
      in<FormTextActionButton>("broadcastViewDialog", "broadcastViewCancel");
  ASSERT_TRUE(button);

  // Declined: nothing runs.
  test::click(button);
  AppModalDialog* ask = dialog("deleteConfirmDialog");
  ASSERT_NE(ask, nullptr);
  test::click(ask->findChild<QWidget*>(QStringLiteral("confirmCancelButton")));
  wait(20ms);
  EXPECT_EQ(calls, 0);

  // Confirmed, refused: the view stays and can act again; confirmed, done: it closes.
  for (const bool answer : {false, true}) {
    result = answer;
    // In the second round this is the proof that the refusal left the view open: had it closed and
    // been deleted, the guard would be null.
    ASSERT_TRUE(button);
    test::click(button);
    AppModalDialog* confirm = dialog("deleteConfirmDialog");
    ASSERT_NE(confirm, nullptr);
    test::click(confirm->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
    // The declined question added nothing, so the refused round brings the count to 1 and the
    // accepted one to 2.
    ASSERT_TRUE(test::waitUntil([&] { return calls == (answer ? 2 : 1); }));
    wait(20ms);
  }
  // A view closed by a finished cancel answers false, like Close; it does not ask for a repeat.
  EXPECT_FALSE(test::runTask(std::move(task)));
}

// ----- the template dialog

TEST_F(BroadcastDialogsTest, TheTemplateRulesComeInOrderAndASaveSendsTheForm) {
  QList<BroadcastTemplateInput> saved;
  BroadcastTemplateSaveAction save = [&saved](BroadcastTemplateInput input) {
    saved.append(input);
    return answerTask(true);
  };
  // Breaks three rules at once: a name of spaces only, no English texts and a two-part version.
  // The steps below mend them one at a time, and the message shows which rule comes next.
  BroadcastTemplate edited;
  edited.id = QStringLiteral("t1");
  edited.name = QStringLiteral("   ");
  edited.version = QStringLiteral("1.2");
  auto task = showBroadcastTemplateEditDialog(&window, save, edited);
  ASSERT_NE(dialog("broadcastTemplateEditDialog"), nullptr);
  const auto at = [&](const char* name) { return in<QLineEdit>("broadcastTemplateEditDialog", name); };
  // An empty audience reads "—".
  EXPECT_EQ(
      in<BroadcastSelectField<QString>>("broadcastTemplateEditDialog", "broadcastTemplateTarget")->value(),
      QString());
  struct Step {
    const char* field;
    // Null means nothing is typed and the form is saved as it stands.
    const char* text;
    const char* key;
  };
  // The last two steps expect the same key: once the title is filled in, the English body is still
  // missing.
  const std::vector<Step> steps = {
      {"broadcastTemplateName", nullptr, "admin_broadcast_name_required"},
      {"broadcastTemplateName", "Профилактика", "admin_broadcast_en_required"},
      {"broadcastTitleEn", "Maintenance", "admin_broadcast_en_required"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    if (step.text) type(at(step.field), QString::fromUtf8(step.text));
    errors.clear();
    test::click(primary("broadcastTemplateEditDialog"));
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{tr_(QString::fromLatin1(step.key))});
    EXPECT_TRUE(saved.isEmpty());
  }
  // The version was wrong through all the steps and never named, so it is checked after the name
  // and the texts.
  EXPECT_EQ(at("broadcastVersionField")->text(), "1.2");
  dialog("broadcastTemplateEditDialog")->reject();
  test::runTask(std::move(task));

  // The body comes from the template here (its editor is the markdown editor); the version still fails.
  edited.name = QStringLiteral(" Профилактика ");
  edited.title = localeMap(QStringLiteral("Maintenance"), QString());
  edited.body = localeMap(QStringLiteral("Tonight"), QString());
  edited.platforms = {QStringLiteral("macos"), QStringLiteral("web")};
  auto again = showBroadcastTemplateEditDialog(&window, save, edited);
  ASSERT_NE(dialog("broadcastTemplateEditDialog"), nullptr);
  errors.clear();
  test::click(primary("broadcastTemplateEditDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors, QStringList{tr_(QStringLiteral("admin_broadcast_version_invalid"))});
  // Replaces the "1.2" in the field, and the spaces around the new version are trimmed on save.
  type(at("broadcastVersionField"), QStringLiteral(" 2.0.1 "));
  test::click(primary("broadcastTemplateEditDialog"));
  ASSERT_TRUE(test::waitUntil([&] { return !saved.isEmpty(); }));
  EXPECT_EQ(saved.first().name, "Профилактика");
  EXPECT_EQ(saved.first().version, "2.0.1");
  EXPECT_EQ(saved.first().bodyFormat, "markdown");
  // Given as macos, web and saved as web, macos: the form's order again, as in the create dialog.
  EXPECT_EQ(saved.first().platforms, (QStringList{"web", "macos"}));
  EXPECT_EQ(saved.first().title.value(QStringLiteral("en")), "Maintenance");
  // An empty Russian title is left out of the map, not sent as an empty string.
  EXPECT_FALSE(saved.first().title.contains(QStringLiteral("ru")));
  test::runTask(std::move(again));
}

}  // namespace
