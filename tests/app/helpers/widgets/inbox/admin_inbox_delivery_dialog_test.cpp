// The delivery report of one administrators' inbox row against the fake service: the report's pages are
// walked up to the recipient's, devices show dashes for what is missing, the view button follows the
// kind of row, the read chip prefers the report, the search filters the devices, the recipient's label
// is held to a value's bound, and a window closed during the look-up shows nothing.
#include "helpers/widgets/inbox/admin_inbox_delivery_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>

#include "api/pb/notifications.pb.h"
#include "controller/apps/admin/broadcast_dialog_services_setup.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/shown_bounds.h"
#include "support/shown_messages.h"
#include "support/shown_text_net.h"
#include "support/sign_in_pages_test.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

using namespace std::chrono_literals;

namespace {

AppNotification broadcastRow(const char* entityId, const char* userId) {
  AppNotification item;
  item.id = QStringLiteral("n1");
  item.type = QStringLiteral("admin_broadcast");
  item.entityType = QStringLiteral("notification_broadcast");
  item.entityId = QString::fromLatin1(entityId);
  item.title = QStringLiteral("Maintenance");
  item.recipientUserId = QString::fromLatin1(userId);
  return item;
}

class AdminInboxDeliveryDialogTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    installBroadcastDialogServices();
    backend.state().addAccount(
        {.email = "root@example.com", .password = "Secret-1", .name = "Root", .acl = int64_t{1} << 1});
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("root@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
    backend.clearCalls();
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }

  // Pages of 100 recipients "u1" … "u150"; u7 holds one device with nothing but its platform.
  void serveReport() {
    backend.setHandler(rpc::kNotificationsGetBroadcastReport, [](const test::FakeCall& call) {
      const auto& request = call.requestAs<zenmor::GetBroadcastReportRequest>();
      zenmor::BroadcastReportResponse response;
      response.set_broadcast_id(request.id());
      const int first = (request.page() - 1) * request.limit() + 1;
      for (int i = first; i < first + request.limit() && i <= 150; ++i) {
        // u7 comes on the second page here.
        const int n = i == 7 ? 107 : i == 107 ? 7 : i;
        zenmor::BroadcastReportUser* user = response.add_users();
        user->set_user_id("u" + std::to_string(n));
        user->set_email("u" + std::to_string(n) + "@example.com");
        user->set_push_status(n == 7 ? "sent" : "none");
        if (n == 7) {
          user->mutable_read_at()->set_seconds(1767225600);
          zenmor::BroadcastReportDevice* device = user->add_devices();
          device->set_platform("ios");
          device->set_language("  ");
          zenmor::BroadcastReportDevice* other = user->add_devices();
          other->set_platform("linux");
          other->set_app_version(" 1.8.0 ");
          other->set_language("ru");
          other->mutable_updated_at()->set_seconds(1767225600);
          other->set_push_eligible(true);
        }
      }
      response.set_total(150);
      response.set_page(request.page());
      response.set_limit(request.limit());
      response.set_total_pages(2);
      return test::FakeReply::message(response);
    });
  }

  AdminInboxDeliveryDialog* open(AppNotification item, std::function<QCoro::Task<>()> onView = {}) {
    task.emplace(showAdminInboxDeliveryDialog(&window, std::move(item), std::move(onView)));
    AdminInboxDeliveryDialog* report = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window);
      report = d ? d->findChild<AdminInboxDeliveryDialog*>() : nullptr;
      return report != nullptr;
    });
    return report;
  }

  std::optional<QCoro::Task<>> task;
};

TEST_F(AdminInboxDeliveryDialogTest, ABroadcastRowWalksTheReportToItsRecipientAndShowsTheDevices) {
  serveReport();
  AdminInboxDeliveryDialog* report = open(broadcastRow("b1", "u7"));
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return report->recipient().has_value() && !report->isLoading(); }));
  const std::vector<test::FakeCall> calls = backend.calls(rpc::kNotificationsGetBroadcastReport);
  ASSERT_EQ(calls.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& request = calls[i].requestAs<zenmor::GetBroadcastReportRequest>();
    EXPECT_EQ(request.id(), "b1");
    EXPECT_EQ(request.page(), i + 1);
    EXPECT_EQ(request.limit(), 100);
  }
  // The row said unread; the report's read time wins. The push chip shows the report's state.
  EXPECT_EQ(report->chipTexts(), (QStringList{tr_(QStringLiteral("notifications_status_read")),
                                              tr_(QStringLiteral("admin_inbox_push_sent"))}));
  EXPECT_EQ(report->recipientLabel(), QStringLiteral("u7@example.com"));
  GenericTable* table = report->table();
  ASSERT_EQ(table->props().rows.size(), 2);
  const GenericTableRow& bare = table->props().rows[0];
  EXPECT_EQ(bare.value(u"version").toString(), QStringLiteral("—"));
  EXPECT_EQ(bare.value(u"language").toString(), QStringLiteral("—"));
  EXPECT_EQ(bare.value(u"updated").toString(), QStringLiteral("—"));
  EXPECT_EQ(bare.value(u"eligible").toString(), tr_(QStringLiteral("admin_inbox_eligible_no")));
  const GenericTableRow& full = table->props().rows[1];
  EXPECT_EQ(full.value(u"version").toString(), QStringLiteral("1.8.0"));
  EXPECT_EQ(full.value(u"language").toString(), QStringLiteral("ru"));
  EXPECT_EQ(full.value(u"updated").toString(), QStringLiteral("01.01.2026 00:00"));
  // The search field filters the device rows by their cell texts.
  table->searchField()->setFocus();
  QTest::keyClicks(table->searchField(), QStringLiteral("1.8"));
  ASSERT_TRUE(test::waitUntil([&] { return table->props().rows.size() == 1; }));
  EXPECT_EQ(table->props().rows[0].value(u"language").toString(), QStringLiteral("ru"));
}

TEST_F(AdminInboxDeliveryDialogTest, OnlyABroadcastWithBothIdsIsLookedUpAndOnlyBroadcastsAndIssuesView) {
  AppNotification issue;
  issue.id = QStringLiteral("n2");
  issue.type = QStringLiteral("user_issue");
  issue.entityType = QStringLiteral("user_issue");
  issue.entityId = QStringLiteral("i1");
  issue.recipientUserId = QStringLiteral("u7");
  issue.readAt = MicroDateTime::fromMicrosecondsSinceEpoch(1767225600LL * 1000000);
  AppNotification other = issue;
  other.type = QStringLiteral("system");
  other.entityType = QStringLiteral("workspace");
  struct Case {
    const char* what;
    AppNotification item;
    bool canView;
    const char* readChip;
  } cases[] = {
      {"an issue notice", issue, true, "notifications_status_read"},
      {"another notice", other, false, "notifications_status_read"},
      {"a broadcast without a recipient", broadcastRow("b1", "  "), true, "notifications_status_unread"},
      {"a broadcast without an id", broadcastRow(" ", "u7"), true, "notifications_status_unread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdminInboxDeliveryDialog* report = open(c.item);
    ASSERT_NE(report, nullptr);
    test::processEventsFor(100ms);
    EXPECT_EQ(report->viewButton()->isEnabled(), c.canView);
    EXPECT_EQ(report->chipTexts(), QStringList{tr_(QString::fromLatin1(c.readChip))});
    EXPECT_EQ(report->table()->props().rows.size(), 0);
    test::shownDialog(&window)->reject();
    test::runTask(std::move(*task));
  }
  EXPECT_EQ(backend.callCount(rpc::kNotificationsGetBroadcastReport), 0);
}

// A title another administrator wrote: shown and hinted as written, never followed as markup.
TEST_F(AdminInboxDeliveryDialogTest, TheTitleAndItsTooltipShowMarkupAsText) {
  AppNotification other;
  other.id = QStringLiteral("n3");
  other.type = QStringLiteral("system");
  other.entityType = QStringLiteral("workspace");
  other.title = QStringLiteral("<img src=\"file:///dev/zero\"> Maintenance");
  AdminInboxDeliveryDialog* report = open(other);
  ASSERT_NE(report, nullptr);
  auto* title = report->findChild<QLabel*>(QStringLiteral("adminInboxDeliveryTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_FALSE(title->toolTip().contains(QStringLiteral("<img"))) << title->toolTip().toStdString();
  QTextDocument shown;
  shown.setHtml(title->toolTip());
  EXPECT_EQ(shown.toPlainText(), other.title);
  test::shownDialog(&window)->reject();
  test::runTask(std::move(*task));
}

// The recipient's address and the push state come from the service, the title from another
// administrator: whatever their shape, the dialog opens within the interface thread's bound and its
// labels and chips hold one line each within the shown bounds. A state the client does not know shows
// as it came, a key of the program's texts too.
TEST_F(AdminInboxDeliveryDialogTest, TheReportHoldsWhatTheServiceSentWithinTheShownBounds) {
  constexpr int kBytes = 256 * 1024;
  const struct {
    const char* name;
    std::string text;
    const char* chip;  // the push chip's whole text, when it is that
  } cases[] = {
      {"many short lines", test::manyShortLines(kBytes), nullptr},
      {"bidirectional controls", test::bidiOverrides(kBytes), nullptr},
      {"combining marks", test::combiningMarks(kBytes), nullptr},
      {"one word", std::string(kBytes, 'w'), nullptr},
      {"a key of the program's texts", "save", "save"},
      {"a state the client does not know", "delivered_late", "delivered_late"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend.setHandler(rpc::kNotificationsGetBroadcastReport, [text = c.text](const test::FakeCall& call) {
      zenmor::BroadcastReportResponse response;
      response.set_broadcast_id(call.requestAs<zenmor::GetBroadcastReportRequest>().id());
      zenmor::BroadcastReportUser* user = response.add_users();
      user->set_user_id("u7");
      user->set_email(text);
      user->set_push_status(text);
      user->add_devices()->set_platform(text);
      response.set_total(1);
      response.set_page(1);
      response.set_limit(100);
      response.set_total_pages(1);
      return test::FakeReply::message(response);
    });
    AppNotification row = broadcastRow("b1", "u7");
    row.title = QString::fromStdString(c.text);
    const qint64 started = test::threadCpuMs();
    AdminInboxDeliveryDialog* report = open(row);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return report->recipient().has_value() && !report->isLoading(); }));
    (void)test::shownDialog(&window)->grab();
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  the delivery report with " << c.name << ": " << ms << " ms" << std::endl;
    EXPECT_LT(ms, test::kHostileBoundMs / 5);

    for (const char* name : {"adminInboxDeliveryTitle", "adminInboxDeliveryRecipient"}) {
      const auto* label = report->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr) << name;
      EXPECT_TRUE(test::withinOneShownLine(label->text())) << name;
    }
    const QStringList chips = report->chipTexts();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(test::withinOneShownLine(chips[1], 64));
    if (c.chip) {
      EXPECT_EQ(chips[1], QString::fromLatin1(c.chip));
    }
    const auto* chip = report->findChild<QLabel*>(QStringLiteral("adminInboxPushChip"));
    EXPECT_EQ(chip->textFormat(), Qt::PlainText);
    test::shownDialog(&window)->reject();
    test::runTask(std::move(*task));
  }
}

// The recipient's label holds one value. Set raw with 9,000 characters, past a value's thousand but short
// of a text of its own's ten thousand, the net of shown text names it with the kind it was bounded as;
// as a label that never passed through the bounded place (its mark gone), it is named as unmarked, held
// to the strictest kind (it passed before, short of the largest bound); once the dialog shows the
// recipient again through the bounded place (a search typed), it passes.
TEST_F(AdminInboxDeliveryDialogTest, ARecipientLabelSetRawPastAValueIsNamedByTheNet) {
  const QString address = QString(8988, u'r') + QStringLiteral("@example.com");
  backend.setHandler(rpc::kNotificationsGetBroadcastReport, [address](const test::FakeCall& call) {
    zenmor::BroadcastReportResponse response;
    response.set_broadcast_id(call.requestAs<zenmor::GetBroadcastReportRequest>().id());
    zenmor::BroadcastReportUser* user = response.add_users();
    user->set_user_id("u7");
    user->set_email(address.toStdString());
    user->add_devices()->set_platform("linux");
    response.set_total(1);
    response.set_page(1);
    response.set_limit(100);
    response.set_total_pages(1);
    return test::FakeReply::message(response);
  });
  AdminInboxDeliveryDialog* report = open(broadcastRow("b1", "u7"));
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return report->recipient().has_value() && !report->isLoading(); }));
  QWidget* dialog = test::shownDialog(&window);
  auto* recipient = report->findChild<QLabel*>(QStringLiteral("adminInboxDeliveryRecipient"));
  ASSERT_NE(recipient, nullptr);
  EXPECT_EQ(markedShownKind(recipient), ShownTextKind::value);
  std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({dialog});
  EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);

  recipient->setText(address);
  breaches = test::shownTextBreaches({dialog});
  ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
  EXPECT_EQ(breaches.front().widget, QStringLiteral("QLabel adminInboxDeliveryRecipient"));
  EXPECT_EQ(breaches.front().part, QStringLiteral("text"));
  EXPECT_EQ(breaches.front().heldAs, QStringLiteral("one value"));
  EXPECT_EQ(breaches.front().over, QStringLiteral("9,000 characters (bound 1,000)"));

  clearShownKind(recipient);
  breaches = test::shownTextBreaches({dialog});
  ASSERT_EQ(breaches.size(), 1u) << test::describeBreaches(breaches);
  EXPECT_EQ(breaches.front().widget, QStringLiteral("QLabel adminInboxDeliveryRecipient"));
  EXPECT_EQ(breaches.front().heldAs, QStringLiteral("unmarked"));
  EXPECT_EQ(breaches.front().over, QStringLiteral("9,000 characters (bound 600)"));

  GenericTable* table = report->table();
  table->searchField()->setFocus();
  QTest::keyClicks(table->searchField(), QStringLiteral("linux"));
  ASSERT_TRUE(test::waitUntil([&] { return recipient->text() != address; }));
  breaches = test::shownTextBreaches({dialog});
  EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);
  test::shownDialog(&window)->reject();
  test::runTask(std::move(*task));
}

// A report whose pages never end (a page count at its largest) and never hold the recipient: the walk
// stops where the other page walks stop, after a few pages that bring no recipient not met already, and
// once it has met the recipients of the largest report read (500 pages of 100), counted as the pages
// carried them (longer pages are cut to the 100 asked, yet count what they carried); the dialog, left
// without a recipient, says it is loaded. Pages of the same recipients were read 500 times before, seconds
// of the interface thread, and so were pages of 10,000 new recipients.
TEST_F(AdminInboxDeliveryDialogTest, AReportOfEndlessPagesIsReadWithinItsBounds) {
  const struct {
    const char* name;
    int perPage;
    bool fresh;  // each page's recipients new, else every page the first's
    int mostPages;
  } cases[] = {
      {"the same page again and again", 100, false, 4},
      {"pages of 200 new recipients", 200, true, 250},
      {"pages of 10,000 new recipients", 10000, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend.setHandler(rpc::kNotificationsGetBroadcastReport, [c](const test::FakeCall& call) {
      const auto& request = call.requestAs<zenmor::GetBroadcastReportRequest>();
      zenmor::BroadcastReportResponse response;
      response.set_broadcast_id(request.id());
      for (int i = 0; i < std::min(c.perPage, 100); ++i) {
        const std::string id = "p" + std::to_string(c.fresh ? request.page() : 1) + "-" + std::to_string(i);
        zenmor::BroadcastReportUser* user = response.add_users();
        user->set_user_id(id);
        user->set_email(id + "@example.com");
      }
      response.set_page(request.page());
      response.set_limit(request.limit());
      response.set_total(std::numeric_limits<int64_t>::max());
      response.set_total_pages(std::numeric_limits<int32_t>::max());
      return test::FakeReply::message(response);
    });
    // The recipients past the first hundred, appended in their wire form.
    backend.setResponseAppender(rpc::kNotificationsGetBroadcastReport, [c](const test::FakeCall& call) {
      if (c.perPage <= 100) return std::string();
      const int page = call.requestAs<zenmor::GetBroadcastReportRequest>().page();
      return test::tinyRows(zenmor::BroadcastReportResponse::descriptor(), c.perPage - 100,
                            "p" + std::to_string(page) + "-more-", {"users"});
    });
    backend.clearCalls();
    const qint64 started = test::threadCpuMs();
    AdminInboxDeliveryDialog* report = open(broadcastRow("b1", "u7"));
    ASSERT_NE(report, nullptr);
    const bool loaded = test::waitUntil([&] { return !report->isLoading(); }, 60s);
    const qint64 ms = test::threadCpuMs() - started;
    const int pages = backend.callCount(rpc::kNotificationsGetBroadcastReport);
    std::cout << "  " << c.name << ": " << pages << " pages, " << ms << " ms" << std::endl;
    EXPECT_TRUE(loaded);
    EXPECT_LE(pages, c.mostPages);
    EXPECT_FALSE(report->recipient().has_value());
    test::shownDialog(&window)->reject();
    test::runTask(std::move(*task));
    backend.clearResponseAppender(rpc::kNotificationsGetBroadcastReport);
  }
}

// Closing the dialog ends its walk of the report: no page is asked for after the one in flight. The
// walk of a report of endless new pages went on for some 500 pages after its dialog had closed.
TEST_F(AdminInboxDeliveryDialogTest, ClosingEndsTheWalkOfTheReport) {
  backend.setHandler(rpc::kNotificationsGetBroadcastReport, [](const test::FakeCall& call) {
    const auto& request = call.requestAs<zenmor::GetBroadcastReportRequest>();
    zenmor::BroadcastReportResponse response;
    for (int i = 0; i < 100; ++i)
      response.add_users()->set_user_id("p" + std::to_string(request.page()) + "-" + std::to_string(i));
    response.set_page(request.page());
    response.set_limit(request.limit());
    response.set_total_pages(std::numeric_limits<int32_t>::max());
    return test::FakeReply::message(response);
  });
  AdminInboxDeliveryDialog* report = open(broadcastRow("b1", "u7"));
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kNotificationsGetBroadcastReport) >= 3; }));
  test::shownDialog(&window)->reject();
  test::runTask(std::move(*task));
  const int atClose = backend.callCount(rpc::kNotificationsGetBroadcastReport);
  test::processEventsFor(1s);
  const int after = backend.callCount(rpc::kNotificationsGetBroadcastReport) - atClose;
  std::cout << "  pages asked for after the dialog closed: " << after << std::endl;
  EXPECT_LE(after, 1);
}

TEST_F(AdminInboxDeliveryDialogTest, TheViewButtonOpensTheContentAndAFailureIsShown) {
  int opened = 0;
  AdminInboxDeliveryDialog* report = open(broadcastRow("", "u7"), [&]() -> QCoro::Task<> {
    ++opened;
    if (opened == 2) throw std::runtime_error("cannot open");
    co_return;
  });
  ASSERT_NE(report, nullptr);
  test::ShownMessages shown;
  test::click(report->viewButton());
  ASSERT_TRUE(test::waitUntil([&] { return opened == 1; }));
  test::click(report->viewButton());
  ASSERT_TRUE(test::waitUntil([&] { return shown.texts().size() == 1; }));
  EXPECT_TRUE(test::shownDialog(&window) != nullptr);  // the report stays open
}

TEST_F(AdminInboxDeliveryDialogTest, ClosingDuringTheLookUpShowsNothing) {
  serveReport();
  test::FakeGate gate = backend.gate(rpc::kNotificationsGetBroadcastReport);
  AdminInboxDeliveryDialog* report = open(broadcastRow("b1", "u7"));
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(gate.waitForHeld(1));
  test::ShownMessages shown;
  test::shownDialog(&window)->reject();
  test::runTask(std::move(*task));
  backend.setHandler(rpc::kNotificationsGetBroadcastReport, [](const test::FakeCall&) {
    return test::FakeReply::status(grpc::StatusCode::INTERNAL, "boom");
  });
  gate.release();
  test::processEventsFor(300ms);
  EXPECT_TRUE(shown.texts().isEmpty());
}

}  // namespace
