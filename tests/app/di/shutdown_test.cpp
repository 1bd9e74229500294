// The end of the process: the locator's services are released, then gRPC ends and its threads with it.

#include <gtest/gtest.h>

#include <QMainWindow>

#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "api/pb/grpc_unary_call.h"
#include "di/service_locator.h"
#include "di/shutdown.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/utils/outside_image.h"
#include "my_app.h"
#include "support/hostile_pictures.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"

namespace {

// A service holding a channel, as the API clients do. Its destructor looks the locator up, as a service
// going away may.
struct ChannelHolder {
  std::shared_ptr<grpc::Channel> channel;
  bool* sawItselfRegistered = nullptr;
  ~ChannelHolder() {
    if (sawItselfRegistered) *sawItselfRegistered = getIt().isRegistered<ChannelHolder>();
  }
};

// A channel that starts gRPC's threads: it tries to connect (to a port nobody serves).
std::shared_ptr<grpc::Channel> connectingChannel() {
  auto channel = grpc::CreateChannel("127.0.0.1:1", grpc::InsecureChannelCredentials());
  channel->GetState(true);
  return channel;
}

TEST(ShutdownServicesTest, ReleasesTheServicesThenEndsGrpc) {
  getIt().resetForTesting();
  ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier test left a gRPC object behind";
  bool sawItselfRegistered = true;
  getIt().registerLazySingleton<ChannelHolder>([&sawItselfRegistered] {
    auto holder = std::make_shared<ChannelHolder>();
    holder->channel = connectingChannel();
    holder->sawItselfRegistered = &sawItselfRegistered;
    return holder;
  });
  getIt().get<ChannelHolder>();
  ASSERT_NE(grpc_is_initialized(), 0);

  EXPECT_TRUE(shutdownServices());
  EXPECT_EQ(grpc_is_initialized(), 0);
  EXPECT_FALSE(getIt().isRegistered<ChannelHolder>());
  // The service went away from a locator already empty, not from one half cleared.
  EXPECT_FALSE(sawItselfRegistered);
}

TEST(ShutdownServicesTest, AChannelHeldOutsideTheServicesKeepsGrpcUntilItGoes) {
  getIt().resetForTesting();
  ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier test left a gRPC object behind";
  auto stray = connectingChannel();

  EXPECT_FALSE(shutdownServices());
  EXPECT_NE(grpc_is_initialized(), 0);
  stray.reset();
  EXPECT_EQ(grpc_is_initialized(), 0);
}

// A session signed in against the fake back end: its client's channel and what gRPC keeps of its
// connection attempts (also the refused ones while the service is away) end with the services.
TEST(ShutdownServicesTest, ASessionThatSignedInEndsGrpc) {
  const auto signIn = [] {
    return test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                                           {QStringLiteral("password"), QStringLiteral("secret-pass")}}));
  };
  struct Case {
    const char* name;
    std::function<void(test::FakeBackend&)> afterSignIn;
  } cases[] = {
      {"the service answered every call", [](test::FakeBackend&) {}},
      // Signed in again, as the user tries again once the service is back: the channel has connected
      // again before the program ends. (Ended while its handshake to the service back again is in flight,
      // the connection outlives the exit's wait on a loaded machine; the exit then says so.)
      {"the service went away and came back",
       [&signIn](test::FakeBackend& backend) {
         backend.stop();
         EXPECT_NE(signIn(), std::nullopt);
         backend.start();
         const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         bool signedIn = false;
         while (!signedIn && std::chrono::steady_clock::now() < until) {
           signedIn = signIn() == std::nullopt;
           if (!signedIn) std::this_thread::sleep_for(std::chrono::milliseconds(100));
         }
         EXPECT_TRUE(signedIn);
       }},
      {"the service is away at the end",
       [&signIn](test::FakeBackend& backend) {
         backend.stop();
         EXPECT_NE(signIn(), std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    getIt().resetForTesting();
    ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier case left a gRPC object behind";
    {
      test::FakeBackend backend;
      test::SessionHarness session(backend);
      backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass"});
      ASSERT_EQ(signIn(), std::nullopt);
      c.afterSignIn(backend);
    }
    EXPECT_TRUE(shutdownServices());
    EXPECT_EQ(grpc_is_initialized(), 0);
  }
}

// The program closed while signed in and inside a workspace, in the order its main ends: the window goes
// (the stocks screen's route stays on the navigator, which outlives the window), the work the event loop
// left ends, then the services and gRPC. The service is gone by then, as when the window closes and
// its server is not ours.
TEST(ShutdownServicesTest, AProgramClosedInsideAWorkspaceEndsGrpc) {
  getIt().resetForTesting();
  ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier test left a gRPC object behind";
  auto backend = std::make_unique<test::FakeBackend>();
  const std::string anna =
      backend->state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
  const std::string workspace = backend->state().addWorkspace({.name = "Склад", .memberIds = {anna}});
  test::SessionHarness session(*backend);
  auto* window = new QMainWindow();
  auto* app = new MyApp();
  window->setCentralWidget(app);
  app->start();
  ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                 {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
            std::nullopt);
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspace),
                                                            QStringLiteral("Склад")));
  ASSERT_EQ(NavigationService::navigatorKey().currentRoute(), QStringLiteral("/app/ws/warehouses"));
  test::waitForLandingTreeLoad(*backend);
  test::settleServiceCalls();

  delete window;
  backend.reset();
  EXPECT_TRUE(endPendingWork());
  EXPECT_TRUE(shutdownServices());
  EXPECT_EQ(grpc_is_initialized(), 0);
}

// Signs in and notes that it came back, whatever the answer.
QCoro::Task<> signInNotingTheEnd(bool& ended) {
  std::map<QString, QString> form{{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                                  {QStringLiteral("password"), QStringLiteral("secret-pass")}};
  co_await AuthService::instance().loginUser(std::move(form));
  ended = true;
}

// A call still on its way when the event loop ends (the service is slow to answer): it is cancelled,
// its coroutine resumes and lets its client go, and gRPC ends with the services.
TEST(ShutdownServicesTest, ACallInFlightWhenTheEventLoopEndsIsEndedBeforeTheServices) {
  getIt().resetForTesting();
  ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier test left a gRPC object behind";
  bool ended = false;
  {
    test::FakeBackend backend;
    test::SessionHarness session(backend);
    backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass"});
    test::FakeGate gate = backend.gate(rpc::kAuthLogin);
    auto signIn = signInNotingTheEnd(ended);
    ASSERT_TRUE(gate.waitForHeld(1));
    ASSERT_EQ(GrpcPendingCall::callsInFlight(), 1);

    EXPECT_TRUE(endPendingWork());
    EXPECT_EQ(GrpcPendingCall::callsInFlight(), 0);
    EXPECT_TRUE(ended);
  }
  EXPECT_TRUE(shutdownServices());
  EXPECT_EQ(grpc_is_initialized(), 0);
}

// An object queued for deletion as the event loop ended (a screen's controller) goes with what it holds
// before the services end.
TEST(ShutdownServicesTest, AnObjectQueuedForDeletionWhenTheEventLoopEndsGoesBeforeTheServices) {
  getIt().resetForTesting();
  ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier test left a gRPC object behind";
  auto* controller = new QObject;
  QObject::connect(controller, &QObject::destroyed, [channel = connectingChannel()] {});
  controller->deleteLater();

  EXPECT_TRUE(endPendingWork());
  EXPECT_TRUE(shutdownServices());
  EXPECT_EQ(grpc_is_initialized(), 0);
}

// Decodes a picture in the background and notes that it came back.
QCoro::Task<> decodeNotingTheEnd(QByteArray bytes, bool& ended) {
  co_await decodeOutsideImageInBackground(std::move(bytes), QSize(64, 64), Qt::KeepAspectRatioByExpanding);
  ended = true;
}

// A picture still being decoded as the event loop ends (a member's avatar on a slow machine): the
// decoder thread finishes and is joined, and its coroutine resumes, before the application object goes.
// Left to the static destructors, the thread was still ending as the process did, and the leak checker
// crashed reading it.
TEST(ShutdownServicesTest, APictureBeingDecodedWhenTheEventLoopEndsIsDoneBeforeTheApplicationGoes) {
  getIt().resetForTesting();
  // 100 scans over 2000 × 2000 pixels: within the bounds, and a long decode.
  QByteArray slow = test::progressiveJpeg(QSize(2000, 2000), kMaxOutsideJpegScans);
  ASSERT_TRUE(outsideImageWork(slow).withinBounds);
  bool ended = false;
  auto decode = decodeNotingTheEnd(std::move(slow), ended);
  ASSERT_FALSE(ended);

  EXPECT_TRUE(endPendingWork());
  EXPECT_TRUE(ended);
}

TEST(ShutdownServicesTest, WithoutGrpcOnlyReleasesTheServices) {
  getIt().resetForTesting();
  ASSERT_EQ(grpc_is_initialized(), 0) << "an earlier test left a gRPC object behind";
  getIt().registerLazySingleton<int>([] { return std::make_shared<int>(1); });
  getIt().get<int>();

  EXPECT_TRUE(shutdownServices());
  EXPECT_FALSE(getIt().isRegistered<int>());
  EXPECT_EQ(grpc_is_initialized(), 0);
}

}  // namespace
