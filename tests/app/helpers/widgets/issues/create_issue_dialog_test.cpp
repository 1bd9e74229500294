// The create issue dialog against the fake service: Send follows the archive, the summary and the
// consent; the request carries the trimmed texts, the day's log archive naming the service's version,
// and no workspace when none is connected; success tells the issue lists once.
#include "helpers/widgets/issues/create_issue_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "api/pb/check.pb.h"
#include "api/pb/issues.pb.h"
#include "controller/apps/support/issue_dialog_services_setup.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "support/archive_fixtures.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"

namespace {

class CreateIssueDialogTest : public test::WorkspacePagesTest {
 protected:
  void SetUp() override {
    WorkspacePagesTest::SetUp();
    installIssueDialogServices();
  }

  void serveVersion(const char* version) {
    backend.on<zenmor::HealthRequest>(rpc::kCheckHealth, [version](const zenmor::HealthRequest&) {
      zenmor::HealthResponse reply;
      reply.set_version(version);
      return test::FakeReply::message(reply);
    });
  }

  CreateIssueDialog* open() {
    task.emplace(showCreateIssueDialog(&window));
    CreateIssueDialog* body = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window);
      body = d ? d->findChild<CreateIssueDialog*>() : nullptr;
      return body != nullptr;
    });
    return body;
  }

  static QWidget* send(CreateIssueDialog* d) { return d->findChild<QWidget*>(QStringLiteral("issueSend")); }

  std::optional<QCoro::Task<>> task;
};

// The description was three lines high with half the dialog empty below the buttons: it takes the
// dialog's free height, and keeps its four lines at least.
TEST_F(CreateIssueDialogTest, TheDescriptionTakesTheDialogsFreeHeight) {
  CreateIssueDialog* d = open();
  ASSERT_NE(d, nullptr);
  AppModalDialog* dialog = test::shownDialog(&window);
  ASSERT_NE(dialog, nullptr);
  test::processEventsFor(std::chrono::milliseconds(100));
  auto* description = d->findChild<ShiftEnterTextField*>(QStringLiteral("issueDescriptionField"));
  ASSERT_NE(description, nullptr);
  EXPECT_GE(description->viewport()->height(), 4 * description->fontMetrics().lineSpacing());
  // The lowest of the dialog's parts, the line under the Send button, ends at the dialog's bottom.
  auto* lowest = d->findChild<MyText*>(QStringLiteral("issueSendNeedsConsent"));
  ASSERT_NE(lowest, nullptr);
  const int spare = d->height() - lowest->mapTo(d, QPoint(0, lowest->height())).y();
  EXPECT_LE(spare, 24) << "px left empty under the dialog's last line";
  dialog->reject();
  test::runTask(std::move(*task));
}

TEST_F(CreateIssueDialogTest, TheServiceVersionIsTrimmedOrUnknown) {
  serveVersion(" 9.9.9 ");
  EXPECT_EQ(test::runTask(serverVersionAtIssue()), QStringLiteral("9.9.9"));
  serveVersion("  ");
  EXPECT_EQ(test::runTask(serverVersionAtIssue()), QStringLiteral("unknown"));
  backend.setHandler(rpc::kCheckHealth, [](const test::FakeCall&) {
    return test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down");
  });
  EXPECT_EQ(test::runTask(serverVersionAtIssue()), QStringLiteral("unknown"));
}

TEST_F(CreateIssueDialogTest, WithoutAWorkspaceTheTrimmedIssueGoesWithTheLogArchiveAndTellsTheListsOnce) {
  WorkspaceSessionService::instance().setDisconnected();
  serveVersion(" 9.9.9 ");
  const int revision = IssuesListSync::instance().revision().value();
  CreateIssueDialog* d = open();
  ASSERT_NE(d, nullptr);
  d->summaryField()->setText(QStringLiteral(" S "));
  d->consentBox()->setChecked(true);
  // Everything is filled in, but the archive is still being built.
  EXPECT_TRUE(d->preparingArchive());
  EXPECT_FALSE(send(d)->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return !d->preparingArchive(); }));
  ASSERT_TRUE(d->archive().has_value());
  EXPECT_TRUE(send(d)->isEnabled());

  const QPointer<CreateIssueDialog> alive(d);
  test::click(send(d));
  test::runTask(std::move(*task));
  EXPECT_TRUE(test::waitUntil([&] { return !alive; }));

  const auto calls = backend.calls(rpc::kIssuesCreateIssue);
  ASSERT_EQ(calls.size(), 1u);
  const auto request = calls[0].requestAs<zenmor::CreateIssueRequest>();
  EXPECT_EQ(request.workspace_id(), "");
  EXPECT_EQ(request.summary(), "S");
  EXPECT_EQ(request.description(), "");
  EXPECT_TRUE(calls[0].deadline.has_value());
  QString clientInfo;
  for (const auto& entry : test::readZipWithLibarchive(QByteArray::fromStdString(request.data()))) {
    if (entry.name == QStringLiteral("client-info.txt")) clientInfo = QString::fromUtf8(entry.bytes);
  }
  EXPECT_TRUE(clientInfo.contains(QStringLiteral("server_version: 9.9.9"))) << clientInfo.toStdString();
  EXPECT_EQ(IssuesListSync::instance().revision().value(), revision + 1);
}

TEST_F(CreateIssueDialogTest, SendFollowsTheArchiveLimitTheSummaryAndTheConsent) {
  CreateIssueDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !d->preparingArchive(); }));
  auto* warning = d->findChild<MyText*>(QStringLiteral("issueLogWarning"));
  // Beside Send, the reason it waits for the consent, in words.
  auto* consentHint = d->findChild<MyText*>(QStringLiteral("issueSendNeedsConsent"));
  ASSERT_NE(consentHint, nullptr);
  EXPECT_EQ(consentHint->displayText(), tr_(QStringLiteral("issue_send_needs_consent")));
  EXPECT_FALSE(Translator::isKey(consentHint->displayText()));
  // An Enter that sent the issue would close the dialog and delete it with its warning.
  const QPointer<CreateIssueDialog> shown(d);
  const struct {
    const char* name;
    qint64 archiveBytes;
    const char* summary;
    bool consent;
    bool enabled;
  } cases[] = {
      {"one byte over", 20'971'521, "S", true, false},
      {"blank summary", 10, "   ", true, false},
      {"no consent", 10, "S", false, false},
      {"no consent and a blank summary", 10, "", false, false},
      {"at the limit", 20'971'520, "S", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d->setArchiveForTesting(SupportLogArchive{QStringLiteral("logs.zip"), QByteArray(c.archiveBytes, 'x')});
    d->summaryField()->setText(QString::fromUtf8(c.summary));
    d->consentBox()->setChecked(c.consent);
    EXPECT_EQ(send(d)->isEnabled(), c.enabled);
    EXPECT_EQ(warning->isVisible(), c.archiveBytes > kIssueMaxLogArchiveBytes);
    EXPECT_EQ(consentHint->isVisible(), !c.consent);
    if (c.enabled) continue;
    // Enter in the description does nothing while Send is disabled.
    QTest::keyClick(d->descriptionField(), Qt::Key_Return);
    test::processEventsFor(std::chrono::milliseconds(30));
    EXPECT_EQ(backend.callCount(rpc::kIssuesCreateIssue), 0);
    ASSERT_TRUE(shown);
  }
  d->setArchiveForTesting(std::nullopt);
  EXPECT_TRUE(warning->isVisible());
  EXPECT_FALSE(send(d)->isEnabled());
  test::shownDialog(&window)->reject();
  test::runTask(std::move(*task));
}

}  // namespace
