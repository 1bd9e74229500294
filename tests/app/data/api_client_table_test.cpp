// The operation table against the fake: every row of api_client_table_*_test.cpp goes out through the
// authorised client with the token of its mode, on its path and with its deadline, signed in with and
// without a workspace pair; signed out, nothing but the public calls reaches the service.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "data/auth_token_manager.h"
#include "data/refreshing_api_client.h"
#include "data/ws_token_manager.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_session_test.h"
#include "support/api_client_table.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

// Services whose operations are not built yet. Each issue that builds a service removes it here and
// adds its rows; the list ends empty.
const std::set<std::string> notYetBuilt = {};

const std::set<std::string> emptyReplyServices = {
    "WsStocksService",
    "WsSupplyPlansService",
    "WsReportsService",
    "OrgsService",
    "UnitsService",
    "WsUnitsService",
    "WsProductsService",
    "WsOrgsService",
    // The plan commands refuse the table's user, who holds no administrator role; the own account's
    // commands check the password typed and find no avatar.
    "BillingService",
    "UserService",
};

enum class Held { nothing, userPair, bothPairs };

const char* nameOf(Held held) {
  switch (held) {
    case Held::nothing:
      return "signed out";
    case Held::userPair:
      return "signed in, no workspace";
    case Held::bothPairs:
      return "signed in, in a workspace";
  }
  return "";
}

// The failure before any call when a mode's token is missing; empty when the call goes out.
std::string refusalOf(TokenMode mode, Held held) {
  if (mode == TokenMode::open) return {};
  if (mode == TokenMode::workspacePair) {
    return held == Held::bothPairs ? "" : "Необходима авторизация рабочего пространства";
  }
  if (held == Held::nothing) return "Необходима авторизация";
  if (mode == TokenMode::workspace && held != Held::bothPairs) {
    return "Требуется подключение к рабочему пространству";
  }
  return {};
}

class ApiClientTableTest : public test::FakeSessionTest {
 protected:
  // A fresh session for every row, so that one row's sign-out or disconnect leaves the next alone.
  void hold(Held held) {
    test::runTask(session.tokens->clear());
    session.wsTokens->clear();
    if (held == Held::nothing) return;
    user = session.signIn(userId);
    if (held == Held::bothPairs)
      workspace = session.connectWorkspace(userId, context.workspaceId.toStdString());
  }

  // The bearer token the mode sends.
  std::optional<std::string> expectedBearer(TokenMode mode, Held held) const {
    switch (mode) {
      case TokenMode::open:
        return std::nullopt;
      case TokenMode::user:
        return user.accessToken;
      case TokenMode::active:
        return held == Held::bothPairs ? workspace.accessToken : user.accessToken;
      case TokenMode::workspace:
      case TokenMode::workspacePair:
        return workspace.accessToken;
    }
    return std::nullopt;
  }

  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна Иванова", .acl = 8 | 4 | 2});
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  test::ApiRowContext context{QString::fromStdString(userId),
                              test::heapText(u"anna@example.com"),
                              test::heapText(u"Secret-1"),
                              QString::fromStdString(workspaceId),
                              QString::fromStdString(backend.state().addInvite(workspaceId, 1000)),
                              [this] { return backend.state().signIn(userId); },
                              &backend.state()};
  test::FakeTokenPair user;
  test::FakeTokenPair workspace;
};

TEST_F(ApiClientTableTest, EachOperationGoesOutOnItsPathWithTheTokenOfItsModeAndItsDeadline) {
  int rows = 0;
  for (const test::ApiRowGroup* group : test::ApiRowGroup::all()) {
    for (const test::ApiRow& row : group->rows) {
      ++rows;
      const std::string path = "/zenmor." + group->service + "/" + row.method;
      // The table checks what goes out, not what the fake's stores make of it: rows of the workspace
      // areas are answered with an empty reply (their stores refuse unknown ids and user tokens).
      if (emptyReplyServices.count(group->service)) {
        backend.setHandler(
            path, [](const test::FakeCall&) { return test::FakeReply::status(grpc::StatusCode::OK); });
      }
      for (Held held : {Held::nothing, Held::userPair, Held::bothPairs}) {
        SCOPED_TRACE(path + ", " + nameOf(held));
        hold(held);
        backend.clearCalls();
        const std::string refusal = refusalOf(row.mode, held);
        const std::string failure = test::failureOf(row.call(*session.authorizedClient, context));
        if (!refusal.empty()) {
          EXPECT_EQ(failure, refusal);
          EXPECT_EQ(backend.callCount(), 0);
          continue;
        }
        EXPECT_EQ(failure, "no failure");
        const auto calls = backend.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].path, path);
        EXPECT_EQ(calls[0].bearerToken(), expectedBearer(row.mode, held));
        if (row.mode == TokenMode::open) {
          EXPECT_FALSE(calls[0].authorization());
        }
        EXPECT_TRUE(calls[0].hasDeadlineOf(row.deadline)) << calls[0].deadlineSeconds().value_or(-1);
      }
    }
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(session.sessionExpiredRuns, 0);
}

// The methods of method_paths.txt by service.
std::map<std::string, std::set<std::string>> methodsByService() {
  std::map<std::string, std::set<std::string>> methods;
  std::ifstream in(QT_TESTCASE_SOURCEDIR "/app/api/pb/method_paths.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // "/zenmor.AuthService/Login"
    const auto dot = line.find('.');
    const auto slash = line.rfind('/');
    methods[line.substr(dot + 1, slash - dot - 1)].insert(line.substr(slash + 1));
  }
  return methods;
}

TEST(ApiClientTableCoverage, AServiceWithRowsHasARowForEachOfItsMethods) {
  const auto methods = methodsByService();
  ASSERT_EQ(methods.size(), 20u) << "method_paths.txt not found or incomplete";
  std::map<std::string, std::set<std::string>> rows;
  for (const test::ApiRowGroup* group : test::ApiRowGroup::all()) {
    for (const test::ApiRow& row : group->rows) {
      EXPECT_TRUE(rows[group->service].insert(row.method).second)
          << "two rows for " << group->service << "/" << row.method;
    }
  }
  for (const auto& [service, serviceMethods] : methods) {
    SCOPED_TRACE(service);
    if (notYetBuilt.count(service)) {
      EXPECT_FALSE(rows.count(service)) << "built now: take it off the not-yet-built list";
      continue;
    }
    std::set<std::string> missing;
    for (const std::string& method : serviceMethods) {
      if (!rows[service].count(method)) missing.insert(method);
    }
    EXPECT_TRUE(missing.empty()) << "no row for " << missing.size() << " method(s), the first "
                                 << (missing.empty() ? "" : *missing.begin());
  }
  for (const auto& [service, serviceRows] : rows) {
    for (const std::string& method : serviceRows) {
      EXPECT_TRUE(methods.count(service) && methods.at(service).count(method))
          << "a row for an unknown method " << service << "/" << method;
    }
  }
}

}  // namespace
