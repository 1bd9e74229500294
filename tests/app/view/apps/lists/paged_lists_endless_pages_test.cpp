// Lists on their routes against a service that answers every page with the same row and claims 2^31-1
// pages: each list asks for a few pages past the first and then stops (they used to ask for the next
// page without end, hundreds of times a second), and a list left while its page is on its way asks for
// nothing more.

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "api/pb/issues.pb.h"
#include "api/pb/notifications.pb.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "core/paging_progress.h"
#include "helpers/services/session/auth_service.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t kEndless = std::numeric_limits<int32_t>::max();

// Every page of the path answered with the one row `addRow` writes, numbered as asked.
template <typename Request, typename Response>
void serveEchoes(test::FakeBackend& backend, const std::string& path, std::function<void(Response&)> addRow) {
  backend.on<Request>(path, [addRow](const Request& request) {
    Response response;
    addRow(response);
    response.set_page(request.page());
    response.set_limit(request.limit());
    response.set_total(kEndless);
    response.set_total_pages(kEndless);
    return test::FakeReply::message(response);
  });
}

template <typename Request>
int pageOf(const test::FakeCall& call) {
  return call.requestAs<Request>().page();
}

struct Case {
  const char* route;
  std::string path;
  std::function<void(test::FakeBackend&)> serve;
  std::function<int(const test::FakeCall&)> page;
};

class EndlessPagesTest : public test::WorkspacePagesTest {
 protected:
  void SetUp() override {
    test::WorkspacePagesTest::SetUp();
    // The administrators' lists too: the same user as root and administrator.
    backend.state().locked([&](test::FakeModel& model) { model.accounts[userId].acl = 1 | 2 | 4; });
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    reconnect();
  }
  void TearDown() override {
    open(QStringLiteral("/error/404"));
    test::settleServiceCalls();
    test::WorkspacePagesTest::TearDown();
  }

  // The left bar's way away: the route replaced, and what it leaves deleted as the event loop deletes it.
  void leave() {
    open(QStringLiteral("/error/404"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::processEventsFor(100ms);
  }
  // The requests of the path for a page after the first.
  int nextPageCalls(const Case& c) const {
    int count = 0;
    for (const test::FakeCall& call : backend.calls(c.path))
      if (c.page(call) > 1) ++count;
    return count;
  }
  // Waits until no request of the path has come for half a second (at most `limit`).
  void waitForQuiet(const Case& c, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int before = -1;
    while (std::chrono::steady_clock::now() < end) {
      const int now = backend.callCount(c.path);
      if (now == before) return;
      before = now;
      test::processEventsFor(500ms);
    }
  }
};

}  // namespace

TEST_F(EndlessPagesTest, AListAsksForAFewPagesOfRowsItHoldsThenStopsAndALeftListAsksForNothing) {
  const Case cases[] = {
      {"/app/ws/orgs", "/zenmor.WsOrgsService/List",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::ListWsOrgsRequest, zenmor::ListWsOrgsResponse>(
             b, "/zenmor.WsOrgsService/List", [](zenmor::ListWsOrgsResponse& r) {
               zenmor::WsOrg* org = r.add_orgs();
               org->set_id("org-1");
               org->set_inn("7707083893");
               org->set_full_name("ООО Эхо");
             });
       },
       pageOf<zenmor::ListWsOrgsRequest>},
      {"/app/workspace/list", "/zenmor.WorkspaceService/ListPaginated",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::ListWorkspacesRequest, zenmor::ListWorkspacesDetailResponse>(
             b, "/zenmor.WorkspaceService/ListPaginated", [](zenmor::ListWorkspacesDetailResponse& r) {
               zenmor::Workspace* workspace = r.add_workspaces()->mutable_workspace();
               workspace->set_id("ws-echo");
               workspace->set_name("Эхо");
             });
       },
       pageOf<zenmor::ListWorkspacesRequest>},
      {"/app/ws/journal", "/zenmor.WsStocksService/ListJournalFull",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::ListJournalFullRequest, zenmor::ListJournalFullResponse>(
             b, "/zenmor.WsStocksService/ListJournalFull", [](zenmor::ListJournalFullResponse& r) {
               zenmor::StockJournalFullMessage* entry = r.add_entries();
               entry->set_id("entry-1");
               entry->set_quantity("1");
             });
       },
       pageOf<zenmor::ListJournalFullRequest>},
      {"/app/notifications", "/zenmor.NotificationsService/ListNotifications",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::ListNotificationsRequest, zenmor::NotificationsListResponse>(
             b, "/zenmor.NotificationsService/ListNotifications", [](zenmor::NotificationsListResponse& r) {
               zenmor::Notification* item = r.add_notifications();
               item->set_id("note-1");
               item->set_title("Эхо");
             });
       },
       pageOf<zenmor::ListNotificationsRequest>},
      {"/app/issues/mine", "/zenmor.IssuesService/ListMyIssues",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::ListMyIssuesRequest, zenmor::IssuesListResponse>(
             b, "/zenmor.IssuesService/ListMyIssues", [](zenmor::IssuesListResponse& r) {
               zenmor::Issue* issue = r.add_issues();
               issue->set_id("issue-1");
               issue->set_summary("Эхо");
               issue->set_status("open");
             });
       },
       pageOf<zenmor::ListMyIssuesRequest>},
      {"/app/admin/broadcast-templates", "/zenmor.NotificationsService/ListBroadcastTemplates",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::ListBroadcastTemplatesRequest, zenmor::BroadcastTemplatesListResponse>(
             b, "/zenmor.NotificationsService/ListBroadcastTemplates",
             [](zenmor::BroadcastTemplatesListResponse& r) {
               zenmor::BroadcastTemplate* item = r.add_templates();
               item->set_id("template-1");
               item->set_name("Эхо");
             });
       },
       pageOf<zenmor::ListBroadcastTemplatesRequest>},
      {"/app/admin/inbox", "/zenmor.NotificationsService/AdminListNotifications",
       [](test::FakeBackend& b) {
         serveEchoes<zenmor::AdminListNotificationsRequest, zenmor::NotificationsListResponse>(
             b, "/zenmor.NotificationsService/AdminListNotifications",
             [](zenmor::NotificationsListResponse& r) {
               zenmor::Notification* item = r.add_notifications();
               item->set_id("note-1");
               item->set_recipient_user_id("anna");
               item->set_title("Эхо");
             });
       },
       pageOf<zenmor::AdminListNotificationsRequest>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    c.serve(backend);

    // 1. The list pages on past the rows it holds a few times, then stops for good.
    open(QString::fromLatin1(c.route));
    waitForQuiet(c, 10s);
    const int asked = nextPageCalls(c);
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 2 * PagingProgress::kMaxPagesWithoutNewRows);
    test::processEventsFor(500ms);
    EXPECT_EQ(nextPageCalls(c), asked);

    // 2. Left while a page is on its way (by the left bar, which replaces the route), the first page or
    //    one the list pages on to: nothing more.
    for (const int answered : {0, 1}) {
      SCOPED_TRACE(answered);
      leave();
      backend.clearCalls();
      test::FakeGate gate = backend.gate(c.path);
      open(QString::fromLatin1(c.route));
      for (int i = 0; i < answered; ++i) {
        ASSERT_TRUE(gate.waitForHeld(1));
        gate.releaseOne();
      }
      ASSERT_TRUE(gate.waitForHeld(1));
      leave();
      const int sent = backend.callCount(c.path);
      gate.release();
      test::processEventsFor(1s);
      EXPECT_EQ(backend.callCount(c.path), sent);
    }
    backend.clearHandler(c.path);
  }
}
