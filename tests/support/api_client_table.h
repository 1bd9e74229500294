#pragma once

// The operation table of the API client: one row per remote operation, run through the authorised
// client (RefreshingApiClient onto GrpcApiClient) against the fake, checking the path, the bearer token
// and the deadline of what reaches the service.
//
// Rows live in one file per area under tests/app/data (api_client_table_<area>_test.cpp), each a
// registration of its service's rows:
//
//   const test::ApiRowGroup rows("WorkspaceService", {
//       {"Connect", TokenMode::user, 20, [](ApiClient& c, const test::ApiRowContext& x) -> QCoro::Task<> {
//          co_await c.connect(QString(), x.workspaceId);
//        }},
//   });
//
// Rows give every text argument as heap data (test::heapText), never as a QStringLiteral, so that a text
// the client releases too early shows under the address sanitizer.
//
// api_client_table_test.cpp runs every registered row and checks that every method of a service with
// rows has one, and that the services without rows are exactly those still listed as not built.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>
#include <vector>

#include "data/refreshing_api_client_modes.h"
#include "fake_backend/fake_area.h"
#include "support/heap_text.h"

class ApiClient;

namespace test {

class FakeServiceState;

// What a row may need: a workspace the signed-in user is a member of, an invitation into it, and the
// user's credentials (for the sign-in row).
struct ApiRowContext {
  QString userId;
  QString email;
  QString password;
  QString workspaceId;
  QString inviteToken;
  // A further sign-in of the user at the fake: a pair the row may spend (a refresh).
  std::function<FakeTokenPair()> spareSignIn;
  // The fake's state, for rows that need a record of their own to act on (a document, an issue).
  FakeServiceState* state = nullptr;
};

struct ApiRow {
  std::string method;  // "Connect": the path is "/zenmor.<service>/<method>"
  TokenMode mode;      // which token it must carry
  int deadline = 20;   // seconds
  std::function<QCoro::Task<>(ApiClient&, const ApiRowContext&)> call;
};

// The rows of one service; constructing it registers them.
class ApiRowGroup {
 public:
  ApiRowGroup(std::string service, std::vector<ApiRow> rows);

  std::string service;  // "WorkspaceService"
  std::vector<ApiRow> rows;

  // Every group registered, in registration order.
  static const std::vector<const ApiRowGroup*>& all();
};

}  // namespace test
