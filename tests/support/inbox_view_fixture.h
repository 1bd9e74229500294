#pragma once

// The inbox views of a signed-in user against the fake back end: the session's background services,
// the main window's navigator placed in a shown window (where notification dialogs open), and the
// snackbars recorded.

#include <QStackedWidget>

#include <memory>

#include "helpers/navigation/navigator.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/session_background_fixture.h"
#include "support/ui_test_support.h"

namespace test {

inline const std::string kMarkReadBatchPath = "/zenmor.NotificationsService/MarkNotificationsReadBatch";
inline const std::string kMarkAllReadPath = "/zenmor.NotificationsService/MarkAllNotificationsRead";

class InboxViewTest : public SessionBackgroundTest {
 protected:
  void SetUp() override {
    SessionBackgroundTest::SetUp();
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
    userId = addUser("anna@example.ru");
    signIn("anna@example.ru");
    settle();
    NavigationService::navigatorKey().view()->setParent(&window);
    showWindow(&window, QSize(1280, 800));
  }
  void TearDown() override {
    for (AppModalDialog* dialog : window.findChildren<AppModalDialog*>()) delete dialog;
    if (QWidget* view = NavigationService::navigatorKey().mountedView()) view->setParent(nullptr);
    UiMessageLog::setSinkForTesting({});
    SessionBackgroundTest::TearDown();
  }

  static QCoro::Task<> flagWhenDone(QCoro::Task<> task, std::shared_ptr<bool> flag) {
    co_await std::move(task);
    *flag = true;
  }
  // Starts work that ends when its dialog closes; `done` tells when it has.
  void start(QCoro::Task<> work) {
    done = std::make_shared<bool>(false);
    launchIn(nullptr, flagWhenDone(std::move(work), done), QStringLiteral("inbox view work"));
  }
  // Requests of a method, decoded.
  template <typename Request>
  std::vector<Request> requests(const std::string& path) const {
    std::vector<Request> found;
    for (const FakeCall& call : backend.calls(path)) found.push_back(call.requestAs<Request>());
    return found;
  }

  QWidget window;
  std::string userId;
  std::shared_ptr<bool> done;
  QStringList snackbars;
};

}  // namespace test
