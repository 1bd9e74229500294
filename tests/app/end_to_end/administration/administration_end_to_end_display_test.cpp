// The demo's administrator keeping the service's records, in the program on a real (virtual) display,
// in Russian and in English: on the organisations, units, workspaces, tariffs and broadcast templates
// one record opened from its row, renamed and saved, a broadcast template made, a user's issue
// answered, then the profile from the account menu; the requests the fake service received and what
// the lists and the card show then. A text shown without a translation of the run's language fails the
// run.

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>

#include "api/pb/billing.pb.h"
#include "api/pb/issues.pb.h"
#include "api/pb/notifications.pb.h"
#include "api/pb/orgs.pb.h"
#include "api/pb/units.pb.h"
#include "api/pb/workspaces.pb.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"

namespace {

// Passed to the screenshot helpers with each picture's name, and to the renaming helper as well.
const QString kAccount = QStringLiteral("admin");

// Adds nothing to the base fixture; a class of its own gives this suite its own name and its own
// set of language runs.
class AdministrationEndToEnd : public test::EndToEndTest {};

// The steps share one signed-in session and run in order, so each starts from the window the
// previous one left. Dialogs are therefore closed or saved before the next place is opened.
TEST_P(AdministrationEndToEnd, EveryRecordListSavesARenamedRecordAnIssueIsAnsweredAndTheProfileOpens) {
  const bool ru = language() == QStringLiteral("ru");
  signInAs(seed.admin, QStringLiteral("/app/contact/member_list"));

  // Each entry gives, by position, the route, the table column, the dialog, the input field, the
  // call that saves, a function that reads the new name from the request, and the new name itself.
  // A last element names the save button where it differs from the default, which only the
  // workspace dialog needs.
  const test::RenamedRecord records[] = {
      {QStringLiteral("/app/contact/org_list"), QStringLiteral("short_name"), QStringLiteral("orgEditDialog"),
       QStringLiteral("orgField_shortName"), "/zenmor.OrgsService/Update",
       [](const test::FakeCall& call) {
         // An organisation is renamed through its short name, so the shared requestName reader
         // used by the other entries does not fit here.
         return QString::fromStdString(call.requestAs<zenmor::UpdateOrgRequest>().short_name());
       },
       ru ? QStringLiteral("Ромашка-Север") : QStringLiteral("Romashka North")},
      {QStringLiteral("/app/admin/unit_list"), QStringLiteral("name"), QStringLiteral("unitEditDialog"),
       QStringLiteral("unitName"), "/zenmor.UnitsService/Update",
       test::requestName<zenmor::UpdateUnitRequest>,
       ru ? QStringLiteral("Длина (м)") : QStringLiteral("Length (m)")},
      {QStringLiteral("/app/admin/workspace_list"), QStringLiteral("name"),
       QStringLiteral("wsAdminEditDialog"), QStringLiteral("wsEditNameField"),
       "/zenmor.WorkspaceService/Update", test::requestName<zenmor::UpdateWorkspaceRequest>,
       ru ? QStringLiteral("Склад на Речной") : QStringLiteral("River Street store"),
       QStringLiteral("dialogSaveButton")},
      {QStringLiteral("/app/admin/tariffs"), QStringLiteral("name"), QStringLiteral("tariffEditDialog"),
       QStringLiteral("tariffName"), "/zenmor.BillingService/UpdatePlan",
       test::requestName<zenmor::UpdatePlanRequest>,
       ru ? QStringLiteral("Бизнес+") : QStringLiteral("Business+")},
      {QStringLiteral("/app/admin/broadcast-templates"), QStringLiteral("name"),
       QStringLiteral("broadcastTemplateEditDialog"), QStringLiteral("broadcastTemplateName"),
       "/zenmor.NotificationsService/UpdateBroadcastTemplate",
       test::requestName<zenmor::UpdateBroadcastTemplateRequest>,
       ru ? QStringLiteral("Плановые работы") : QStringLiteral("Planned maintenance")},
  };
  // A fatal assertion inside the helper only leaves the helper. The wrapper stops the whole test,
  // so the next record is not tried on a window left in an unknown state.
  for (const test::RenamedRecord& record : records) ASSERT_NO_FATAL_FAILURE(renameFirstRow(record, kAccount));

  // A broadcast template made from scratch: its name, the English title and body (the body in its
  // markdown editor); the list then shows it.
  {
    QWidget* page = clickNav(QStringLiteral("/app/admin/broadcast-templates"));
    ASSERT_NE(page, nullptr);
    clickNamed(page, QStringLiteral("broadcastTemplateCreateButton"));
    AppModalDialog* create = waitForDialog(QStringLiteral("broadcastTemplateEditDialog"));
    ASSERT_NE(create, nullptr);
    const QString name = ru ? QStringLiteral("Новая версия") : QStringLiteral("New version");
    type(create, QStringLiteral("broadcastTemplateName"), name);
    // Only the English text is filled in, in the Russian run too; the check of the request below
    // counts on that.
    type(create, QStringLiteral("broadcastTitleEn"), QStringLiteral("Version 2.4 is out"));
    auto* body = create->findChild<BroadcastMarkdownField*>(QStringLiteral("broadcastBodyEn"));
    ASSERT_NE(body, nullptr);
    // The body is not typed in place: a click on its box opens the editor as a second dialog over
    // the first.
    test::click(body->box());
    AppModalDialog* editor = waitForDialog(QStringLiteral("markdownEditorModal"));
    ASSERT_NE(editor, nullptr);
    auto* source = editor->findChild<QPlainTextEdit*>();
    ASSERT_NE(source, nullptr);
    test::typeText(source, QStringLiteral("Faster **stock reports**."));
    shot(kAccount, QStringLiteral("admin_broadcast_templates_markdownEditorModal"));
    clickNamed(editor, QStringLiteral("markdownEditorSave"));
    // Saving the editor must bring the text back to the form before the form itself is saved. The
    // searched words stand inside the bold marks, so they match whether the form shows the
    // markdown source or the formatted text.
    ASSERT_TRUE(test::waitUntil([&] { return body->shownText().contains(QStringLiteral("stock reports")); }));
    settle();
    shot(kAccount, QStringLiteral("admin_broadcast_templates_broadcastTemplateEditDialog_new"));
    const std::string path = "/zenmor.NotificationsService/CreateBroadcastTemplate";
    // Taken before the click, so that callsSince returns only what this save sent.
    const size_t mark = callMark();
    clickNamed(create, QStringLiteral("saveButton"));
    ASSERT_TRUE(backend.waitForCalls(path, 1));
    const auto created = callsSince(mark, path);
    // Exactly one call: a save sent twice would create two templates. It is fatal because the
    // first element is read next.
    ASSERT_EQ(created.size(), 1u);
    const auto& request = created[0].requestAs<zenmor::CreateBroadcastTemplateRequest>();
    EXPECT_EQ(QString::fromStdString(request.name()), name);
    // The body travels as key and value pairs by language. One pair means that languages left
    // blank are not sent as empty texts.
    ASSERT_EQ(request.body_size(), 1);
    EXPECT_EQ(request.body(0).key(), "en");
    // The markdown source is sent as typed, with its asterisks, not the formatted text.
    EXPECT_EQ(QString::fromStdString(request.body(0).value()), QStringLiteral("Faster **stock reports**."));
    settle();
    // The row appears only once the list has taken in the new template, which may come after the
    // reply, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return test::listed(page, u"name", name); }));
    shot(kAccount, QStringLiteral("admin_broadcast_templates_created"));
  }

  // A user's issue answered from the service's issue list: the comment is sent and the card shows it.
  {
    QWidget* page = clickNav(QStringLiteral("/app/admin/issues"));
    ASSERT_NE(page, nullptr);
    GenericTable* table = nullptr;
    // The assignment inside the condition is intended: it keeps the table found by the last poll
    // for the click that follows.
    ASSERT_TRUE(test::waitUntil([&] { return (table = test::shownTable(page, true)) != nullptr; }));
    // The first row is opened, whichever issue the list puts there; the test relies only on its
    // card accepting a comment.
    test::clickTableCell(table, 0, QStringLiteral("summary"));
    AppModalDialog* card = waitForDialog(QStringLiteral("issueCardDialog"));
    ASSERT_NE(card, nullptr);
    const QString comment =
        ru ? QStringLiteral("Проверили, исправлено") : QStringLiteral("Checked, it is fixed now");
    auto* commentField = card->findChild<QPlainTextEdit*>(QStringLiteral("issueCommentField"));
    ASSERT_NE(commentField, nullptr);
    test::typeText(commentField, comment);
    const size_t mark = callMark();
    clickNamed(card, QStringLiteral("issueCommentSend"));
    const std::string createComment = "/zenmor.IssuesService/CreateIssueComment";
    ASSERT_TRUE(backend.waitForCalls(createComment, 1));
    const auto sent = callsSince(mark, createComment);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QString::fromStdString(sent[0].requestAs<zenmor::CreateIssueCommentRequest>().body()), comment);
    // The comment is looked for in a label, not in the input where it was typed, so it has to have
    // reached the thread on the card.
    EXPECT_TRUE(test::waitUntil([&] { return test::showsLabel(card, comment); }));
    settle();
    shot(kAccount, QStringLiteral("admin_issues_issueCardDialog"));
    // The card has to go before the account menu is used, because a modal dialog keeps clicks from
    // the window under it.
    closeDialog(card);
  }

  // The account menu's profile: the administrator's own details.
  clickAccountMenu(QStringLiteral("profile_label"));
  AppModalDialog* profile = waitForDialog(QStringLiteral("profileDialog"));
  ASSERT_NE(profile, nullptr);
  // The address comes from the seeded account, so the dialog must show the signed-in user's own
  // data. It is polled because the details may be filled in after the dialog opens.
  EXPECT_TRUE(
      test::waitUntil([&] { return test::showsLabel(profile, QString::fromStdString(seed.admin.email)); }));
  shot(kAccount, QStringLiteral("profile_dialog"));
  closeDialog(profile);

  // Placed last so that it covers the texts shown in all the steps above.
  expectNoFallenBackKeys();
}

// Runs the whole scenario once for each language in the shared list, with languageName giving each
// run its readable name.
INSTANTIATE_TEST_SUITE_P(Languages, AdministrationEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
