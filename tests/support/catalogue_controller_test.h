#pragma once

// What the catalogue list controller tests share: a signed-in user against the fake service with its
// catalogue stores, the messages the controllers show, and the order of the calls the fake received.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "api/pb/orgs.pb.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_units.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "support/run_task.h"
#include "support/session_harness.h"

namespace test {

// One snackbar: "error", "info" or "warn", the message key ("no_key" for plain texts) and its text.
struct ShownMessage {
  QString status;
  QString key;
  QString text;
};

class CatalogueControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method != QStringLiteral("snackbar")) return;
      // "[STATUS] key: text"
      const qsizetype close = headline.indexOf(u']');
      const qsizetype colon = headline.indexOf(QStringLiteral(": "), close);
      shown.push_back({headline.mid(1, close - 1).toLower(), headline.mid(close + 2, colon - close - 2),
                       headline.mid(colon + 2)});
    });
    userId = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1});
    ASSERT_EQ(runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    backend.clearCalls();
  }
  void TearDown() override { UiMessageLog::setSinkForTesting({}); }

  void connectWorkspace() {
    workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
    runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId),
                                                        QStringLiteral("Склад")));
    test::waitForLandingTreeLoad(backend);
    backend.clearCalls();
  }

  // The methods called since the last clearCalls, as "Service/Method" without the package.
  // The calls made, as "Service/Method", without the stock tree that the workspace's landing screen
  // loads for itself once a workspace is connected.
  QStringList methods() const {
    QStringList names;
    for (const FakeCall& call : backend.calls()) {
      if (call.path == kLandingTreeLoad) continue;
      names.append(QString::fromStdString(call.path).mid(8));
    }
    return names;
  }
  static constexpr const char* kLandingTreeLoad = "/zenmor.WsStocksService/ListTopLevelStocks";
  // Only the calls of one service, as method names.
  QStringList methodsOf(const QString& service) const {
    QStringList names;
    for (const QString& name : methods())
      if (name.startsWith(service + u'/')) names.append(name.mid(service.size() + 1));
    return names;
  }
  const ShownMessage& lastShown() const {
    static const ShownMessage none;
    return shown.empty() ? none : shown.back();
  }

  // A refusal of the service that carries no text of its own: the screen shows its fallback text.
  static FakeReply refusal() {
    return FakeReply::serviceError(
        {.code = 40099, .http = 400, .grpc = grpc::StatusCode::FAILED_PRECONDITION});
  }
  // What the user reads for a failure shown under `fallbackKey`.
  static QString fallbackText(const QString& fallbackKey) {
    return AppMessageCatalog::instance().textByErrorKey(fallbackKey).value_or(QStringLiteral("(no text)"));
  }
  // Whether the last message is the failure of `fallbackKey`.
  ::testing::AssertionResult shownFailure(const QString& fallbackKey) const {
    if (lastShown().status == QStringLiteral("error") && lastShown().text == fallbackText(fallbackKey))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "last message [" << lastShown().status.toStdString() << "] " << lastShown().text.toStdString()
           << ", not the text of " << fallbackKey.toStdString();
  }

  FakeOrgs& registry() { return backend.state().area<FakeOrgs>(); }
  FakeWsOrgs& wsOrgs() { return backend.state().area<FakeWsOrgs>(); }
  FakeUnits& unitStore() { return backend.state().area<FakeUnits>(); }
  FakeWsProducts& productStore() { return backend.state().area<FakeWsProducts>(); }

  // A registry organisation with the requisites a list needs.
  static zenmor::Org org(const std::string& inn, const std::string& shortName) {
    zenmor::Org org;
    org.set_inn(inn);
    org.set_ogrn("1" + inn + "00");
    org.set_short_name(shortName);
    org.set_full_name("ООО " + shortName);
    return org;
  }
  // The INN of the i-th seeded organisation.
  static std::string innOf(int i) {
    const std::string digits = std::to_string(1000000 + i);
    return "770" + digits;
  }

  FakeBackend backend;
  SessionHarness session{backend};
  std::vector<ShownMessage> shown;
  std::string userId;
  std::string workspaceId;
};

}  // namespace test
