// The fake back end itself, spoken to below the client: every method path, the record, the scripting
// and the transport security that every other test relies on.
#include "fake_backend/fake_backend.h"
#include "support/run_task.h"

#include "api/pb/auth.grpc.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/user.grpc.pb.h"
#include "api/pb/workspaces.grpc.pb.h"
#include "support/rpc_paths.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <grpcpp/client_context.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A gRPC deadline is a point in time, so the timeout runs from this call and not from the start of
// the request. Set it just before calling.
void setDeadline(grpc::ClientContext& context, std::chrono::milliseconds timeout) {
  context.set_deadline(std::chrono::system_clock::now() + timeout);
}

// One unary call of any path with raw bytes, waited for.
grpc::Status rawCall(grpc::Channel& channel, const std::string& path, const std::string& request,
                     std::string* response = nullptr, const std::string& token = {}) {
  // GenericStub wants a shared_ptr, but only a reference is at hand, so the deleter does nothing.
  // The caller must keep the channel alive until rawCall returns, which is enough because the call
  // is waited for here.
  grpc::GenericStub stub(std::shared_ptr<grpc::Channel>(&channel, [](grpc::Channel*) {}));
  grpc::ClientContext context;
  setDeadline(context, 5s);
  if (!token.empty()) context.AddMetadata("authorization", "Bearer " + token);
  grpc::Slice slice(request);
  grpc::ByteBuffer requestBuffer(&slice, 1);
  grpc::ByteBuffer responseBuffer;
  std::promise<grpc::Status> done;
  // The callback runs on a gRPC thread and, like the call, uses this function's locals. They stay
  // alive because get() below blocks until the callback has set the status, and the five-second
  // deadline bounds that wait.
  stub.UnaryCall(&context, path, grpc::StubOptions(), &requestBuffer, &responseBuffer,
                 [&](grpc::Status status) { done.set_value(std::move(status)); });
  grpc::Status status = done.get_future().get();
  // A failed call leaves response as it was. On success the bytes are appended, so the caller
  // should pass an empty string.
  if (response && status.ok()) {
    std::vector<grpc::Slice> slices;
    (void)responseBuffer.Dump(&slices);
    // The answer may arrive in several slices, which are joined in order.
    for (const auto& s : slices) response->append(reinterpret_cast<const char*>(s.begin()), s.size());
  }
  return status;
}

// Given its own root certificate, a client trusts that authority in place of the default roots.
std::shared_ptr<grpc::ChannelCredentials> trusting(const test::FakeBackend& backend) {
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = backend.caCertificatePem();
  return grpc::SslCredentials(tls);
}

class FakeBackendTest : public ::testing::Test {
 protected:
  // Must stay above channel: members are built in this order, so the back end exists when channel
  // is asked for, and the channel is destroyed first.
  test::FakeBackend backend;
  std::shared_ptr<grpc::Channel> channel = backend.channel();
};

TEST_F(FakeBackendTest, ServesEveryMethodOfTheSchemaWithItsOwnTypes) {
  // With the check on, calls that carry no token would be refused as unauthorised instead of
  // reaching the method.
  backend.setTokenCheck(false);
  const auto paths = backend.methodPaths();
  // Pins the size of the schema. Adding or removing a method means changing this number and the
  // count of recorded calls below.
  ASSERT_EQ(paths.size(), 260u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // The state answers some of them (a sign-in without an account fails); none is unknown.
    const grpc::Status status = rawCall(*channel, path, "");
    // UNIMPLEMENTED would mean a path nobody serves. INTERNAL is what the back end answers when a
    // reply has the wrong type for its method.
    EXPECT_NE(status.error_code(), grpc::StatusCode::UNIMPLEMENTED);
    EXPECT_NE(status.error_code(), grpc::StatusCode::INTERNAL) << status.error_message();
  }
  const auto calls = backend.calls();
  ASSERT_EQ(calls.size(), 260u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Each call is finished before the next begins, so the record follows paths exactly, numbered
    // from 0.
    EXPECT_EQ(calls[i].order, static_cast<int>(i));
    EXPECT_EQ(calls[i].path, paths[i]);
  }
  // The record keeps the request as a decoded message, so its descriptor shows which type the path
  // was read as.
  EXPECT_EQ(backend.lastCall("/zenmor.AuthService/Login")->request->GetDescriptor()->full_name(),
            "zenmor.LoginRequest");
  EXPECT_EQ(
      backend.lastCall("/zenmor.WsStocksService/ListTopLevelStocks")->request->GetDescriptor()->full_name(),
      "zenmor.ListTopLevelStocksRequest");
  // A path outside the schema does get UNIMPLEMENTED, so the check in the loop is able to fail.
  EXPECT_EQ(rawCall(*channel, "/zenmor.UserService/NoSuchMethod", "").error_code(),
            grpc::StatusCode::UNIMPLEMENTED);
}

TEST_F(FakeBackendTest, RecordsMetadataDeadlineAndTheDecodedRequest) {
  backend.setTokenCheck(false);
  auto stub = zenmor::UserService::NewStub(channel);
  grpc::ClientContext context;
  setDeadline(context, 45s);
  context.AddMetadata("authorization", "Bearer abc");
  zenmor::UpdateNameRequest request;
  // Text beyond ASCII, so the comparison below also shows that UTF-8 arrives unchanged.
  request.set_name("Анна");
  zenmor::MessageResponse response;
  ASSERT_TRUE(stub->UpdateName(&context, request, &response).ok());

  const auto call = backend.lastCall(rpc::kUserUpdateName);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->authorization(), "Bearer abc");
  EXPECT_EQ(call->bearerToken(), "abc");
  // A deadline crosses the wire as time remaining, so the server's figure is close to 45 seconds
  // and not exact. The check against 20 shows that the match is not so loose as to accept another
  // timeout.
  EXPECT_TRUE(call->hasDeadlineOf(45)) << *call->deadlineSeconds();
  EXPECT_FALSE(call->hasDeadlineOf(20));
  EXPECT_EQ(call->requestAs<zenmor::UpdateNameRequest>().name(), "Анна");
  // Besides the decoded message the record keeps the bytes as sent, here equal to the client's own
  // serialisation.
  EXPECT_EQ(call->rawRequest, request.SerializeAsString());

  // Without a deadline and without a token.
  grpc::ClientContext bare;
  // A ClientContext serves a single call, hence the second one. lastCall then returns this newer
  // record and no longer the one read above.
  ASSERT_TRUE(stub->UpdateName(&bare, request, &response).ok());
  EXPECT_FALSE(backend.lastCall(rpc::kUserUpdateName)->deadline);
  EXPECT_FALSE(backend.lastCall(rpc::kUserUpdateName)->authorization());
}

TEST_F(FakeBackendTest, AnswersQueuedRepliesInOrderThenTheHandler) {
  backend.setTokenCheck(false);
  zenmor::MessageResponse first;
  first.set_message("first");
  backend.queueReply(rpc::kUserUpdateName, first);
  // The trailer travels with the status, so a test can imitate a service that sends details of a
  // failure beside its code.
  backend.queueReply(
      rpc::kUserUpdateName,
      test::FakeReply::status(grpc::StatusCode::PERMISSION_DENIED, "no").withTrailer("http-status", "403"));
  backend.on<zenmor::UpdateNameRequest>(rpc::kUserUpdateName, [](const zenmor::UpdateNameRequest& request) {
    zenmor::MessageResponse echo;
    echo.set_message("hello " + request.name());
    return test::FakeReply::message(echo);
  });
  // A reply of the wrong type is the test's mistake, and the call says so.
  backend.queueReply("/zenmor.UserService/BlockSelf", zenmor::UserIdResponse());

  auto stub = zenmor::UserService::NewStub(channel);
  zenmor::UpdateNameRequest request;
  request.set_name("Анна");
  std::vector<std::string> answers;
  // The first call takes the queued message, the second the queued status, whose code 7 is
  // PERMISSION_DENIED, and the third finds the queue empty and reaches the handler, which echoes
  // the name.
  for (int i = 0; i < 3; ++i) {
    grpc::ClientContext context;
    zenmor::MessageResponse response;
    const grpc::Status status = stub->UpdateName(&context, request, &response);
    if (status.ok()) {
      answers.push_back(response.message());
    } else {
      answers.push_back(std::to_string(status.error_code()) + " " + status.error_message());
      // Trailing metadata may be read only after the call has finished.
      const auto& trailers = context.GetServerTrailingMetadata();
      const auto http = trailers.find("http-status");
      ASSERT_NE(http, trailers.end());
      // The value is a view without a terminating zero, so it is copied by its length.
      EXPECT_EQ(std::string(http->second.data(), http->second.size()), "403");
    }
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"first", "7 no", "hello Анна"}));

  grpc::ClientContext context;
  zenmor::MessageResponse response;
  const grpc::Status wrongType = stub->BlockSelf(&context, zenmor::BlockSelfRequest(), &response);
  // The mistake shows at the call, not at queueReply, and the message names the type that was
  // queued.
  EXPECT_EQ(wrongType.error_code(), grpc::StatusCode::INTERNAL);
  EXPECT_NE(wrongType.error_message().find("zenmor.UserIdResponse"), std::string::npos);
}

TEST_F(FakeBackendTest, AResponseMutatorChangesEveryMessageAnswerOfItsPathAndNoFailure) {
  backend.setTokenCheck(false);
  // Atomic because the mutator runs on a thread of the server while the test reads the count.
  std::atomic<int> seen{0};
  backend.setResponseMutator(rpc::kUserUpdateName,
                             [&seen](google::protobuf::Message& response, const test::FakeCall& call) {
                               // The mutator is handed the base class; the cast to a reference
                               // throws if the path answers with another type.
                               auto& message = dynamic_cast<zenmor::MessageResponse&>(response);
                               message.set_message(message.message() + " changed for " +
                                                   call.requestAs<zenmor::UpdateNameRequest>().name());
                               ++seen;
                             });
  zenmor::MessageResponse queued;
  queued.set_message("queued");
  backend.queueReply(rpc::kUserUpdateName, queued);
  backend.queueReply(rpc::kUserUpdateName, test::FakeReply::status(grpc::StatusCode::NOT_FOUND, "gone"));
  // An OK status without a message is the method's empty answer, changed as well.
  backend.queueReply(rpc::kUserUpdateName, test::FakeReply::status(grpc::StatusCode::OK));
  backend.on<zenmor::UpdateNameRequest>(rpc::kUserUpdateName, [](const zenmor::UpdateNameRequest&) {
    zenmor::MessageResponse handled;
    handled.set_message("handled");
    return test::FakeReply::message(handled);
  });

  auto stub = zenmor::UserService::NewStub(channel);
  zenmor::UpdateNameRequest request;
  request.set_name("Анна");
  const auto call = [&] {
    grpc::ClientContext context;
    zenmor::MessageResponse response;
    const grpc::Status status = stub->UpdateName(&context, request, &response);
    return status.ok() ? response.message()
                       : std::to_string(status.error_code()) + " " + status.error_message();
  };
  std::vector<std::string> answers;
  // The three queued replies are used up in order and the fourth call falls through to the
  // handler. The third answer begins with a space because the mutator appends its text to an empty
  // message.
  for (int i = 0; i < 4; ++i) answers.push_back(call());
  EXPECT_EQ(answers, (std::vector<std::string>{"queued changed for Анна", "5 gone", " changed for Анна",
                                               "handled changed for Анна"}));
  // Four calls but three messages: the NOT_FOUND reply has nothing to change, so the mutator is
  // not run for it.
  EXPECT_EQ(seen.load(), 3);
  // The record holds the answer as it went out.
  zenmor::MessageResponse recorded;
  ASSERT_TRUE(recorded.ParseFromString(*backend.lastCall(rpc::kUserUpdateName)->rawResponse));
  EXPECT_EQ(recorded.message(), "handled changed for Анна");

  // Only the mutator goes; the handler stays and its answer now arrives unchanged.
  backend.clearResponseMutator(rpc::kUserUpdateName);
  EXPECT_EQ(call(), "handled");
}

TEST_F(FakeBackendTest, GateHoldsCallsUntilReleased) {
  backend.setTokenCheck(false);
  // Set before the first call, so that neither of the two can slip through.
  auto gate = backend.gate(rpc::kUserUpdateName);
  auto stub = zenmor::UserService::NewStub(channel);
  const auto callInThread = [&] {
    // The call blocks while it is held, so each one needs a thread of its own. The stub can be
    // shared between threads; the context and the response belong to one call.
    return std::async(std::launch::async, [&] {
      grpc::ClientContext context;
      // If the gate never let the call go, it would end with an error here instead of hanging the
      // test.
      setDeadline(context, 10s);
      zenmor::MessageResponse response;
      return stub->UpdateName(&context, zenmor::UpdateNameRequest(), &response).error_code();
    });
  };
  auto first = callInThread();
  auto second = callInThread();
  // Waits until both calls have reached the server. Without this, releaseOne could run before
  // there was anything to release.
  ASSERT_TRUE(gate.waitForHeld(2));
  EXPECT_EQ(first.wait_for(100ms), std::future_status::timeout);

  gate.releaseOne();
  // Either call may have been the one let through, so only the number still held is checked.
  EXPECT_EQ(gate.heldCount(), 1);
  gate.release();
  EXPECT_EQ(first.get(), grpc::StatusCode::OK);
  EXPECT_EQ(second.get(), grpc::StatusCode::OK);

  // An open gate lets later calls through at once.
  EXPECT_EQ(callInThread().get(), grpc::StatusCode::OK);
  // Two held calls and the one that passed straight through are all recorded.
  EXPECT_EQ(backend.callCount(rpc::kUserUpdateName), 3);
}

// A gate told to answer on arrival answers a held call from the state when the call came, not when it
// is let through.
TEST_F(FakeBackendTest, AGateAnsweringOnArrivalGivesTheStateOfTheCallsArrival) {
  backend.setTokenCheck(false);
  // Atomic because the test changes it while the handler reads it on a server thread.
  std::atomic<int> state{1};
  backend.on<zenmor::UpdateNameRequest>(rpc::kUserUpdateName, [&](const zenmor::UpdateNameRequest&) {
    zenmor::MessageResponse response;
    response.set_message("state " + std::to_string(state.load()));
    return test::FakeReply::message(response);
  });
  auto gate = backend.gate(rpc::kUserUpdateName, test::FakeBackend::GateAnswers::whenAsked);
  auto stub = zenmor::UserService::NewStub(channel);
  auto held = std::async(std::launch::async, [&] {
    grpc::ClientContext context;
    setDeadline(context, 10s);
    zenmor::MessageResponse response;
    stub->UpdateName(&context, zenmor::UpdateNameRequest(), &response);
    return response.message();
  });
  // Once the call is held, its answer has been made from state 1. Changing the state without
  // waiting would race with the call's arrival.
  ASSERT_TRUE(gate.waitForHeld(1));
  state = 2;
  gate.release();
  // A handler run at the release would have said state 2.
  EXPECT_EQ(held.get(), "state 1");
}

TEST_F(FakeBackendTest, HeldCallOfAClientThatGaveUpEndsWithTheClientsDeadline) {
  backend.setTokenCheck(false);
  auto gate = backend.gate(rpc::kUserUpdateName);
  auto stub = zenmor::UserService::NewStub(channel);
  grpc::ClientContext context;
  // The gate is never released in this test, so this deadline is what ends the call.
  setDeadline(context, 300ms);
  zenmor::MessageResponse response;
  EXPECT_EQ(stub->UpdateName(&context, zenmor::UpdateNameRequest(), &response).error_code(),
            grpc::StatusCode::DEADLINE_EXCEEDED);
  // The server hears that the client has gone a little later and on another thread, so the count
  // is polled and not read once.
  EXPECT_TRUE(test::waitUntil([&] { return gate.heldCount() == 0; }));
}

TEST_F(FakeBackendTest, StopsAndServesAgainOnTheSamePort) {
  backend.setTokenCheck(false);
  const int port = backend.port();
  auto gate = backend.gate(rpc::kUserUpdateName);
  // Held so that stop() meets a call in progress, which it must end with UNAVAILABLE without
  // waiting for a release.
  auto held = std::async(std::launch::async,
                         [&] { return rawCall(*channel, rpc::kUserUpdateName, "").error_code(); });
  ASSERT_TRUE(gate.waitForHeld(1));

  backend.stop();
  EXPECT_EQ(held.get(), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(rawCall(*backend.channel(), rpc::kUserGetCurrentUser, "").error_code(),
            grpc::StatusCode::UNAVAILABLE);

  backend.start();
  // The port survives the restart, so a client that kept the address can find the server again.
  EXPECT_EQ(backend.port(), port);
  // A gate taken before the stop can still be released after it. The call below uses another path
  // and does not depend on this gate.
  gate.release();
  EXPECT_TRUE(rawCall(*backend.channel(), rpc::kUserGetCurrentUser, "").ok());
}

TEST_F(FakeBackendTest, SpeaksOnlyTlsWithItsOwnCertificate) {
  backend.setTokenCheck(false);
  // An authority that signed nothing the back end presents; trusting it alone must make the
  // handshake fail.
  const test::CertificateAuthority stranger("Stranger CA");
  // Its certificate is valid for this name only, so a client connecting under a different one has
  // to refuse it.
  test::FakeBackend misnamed({.certificateNames = {"service.example"}});
  misnamed.setTokenCheck(false);

  const struct {
    const char* name;
    std::shared_ptr<grpc::Channel> channel;
    bool ok;
  } cases[] = {
      {"trusted authority", backend.channel(), true},
      {"by address", grpc::CreateChannel("127.0.0.1:" + std::to_string(backend.port()), trusting(backend)),
       true},
      {"plaintext", grpc::CreateChannel(backend.target(), grpc::InsecureChannelCredentials()), false},
      {"another authority", backend.channel(stranger.certificatePem()), false},
      {"certificate for another name", misnamed.channel(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const grpc::Status status = rawCall(*c.channel, rpc::kUserGetCurrentUser, "");
    EXPECT_EQ(status.ok(), c.ok) << status.error_message();
    if (!c.ok) {
      // A failed handshake means that no connection comes up, which gRPC reports as UNAVAILABLE,
      // the same code as for a stopped server.
      EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE);
    }
  }
  // Only the first two cases got as far as a call. The three refused clients leave no trace in
  // either record.
  EXPECT_EQ(backend.callCount(), 2);
  EXPECT_EQ(misnamed.callCount(), 0);
}

// The status of a call with a token: the code and the service's English message.
template <typename Call>
std::string outcome(Call call, const std::string& token) {
  grpc::ClientContext context;
  // An empty token sends no header at all, which the service tells apart from a bad one: 16
  // Unauthorized against 16 Invalid token.
  if (!token.empty()) context.AddMetadata("authorization", "Bearer " + token);
  const grpc::Status status = call(context);
  // A failure becomes its numeric code and message in one string, such as 16 Token expired, where
  // 16 is UNAUTHENTICATED.
  return status.ok() ? "OK" : std::to_string(status.error_code()) + " " + status.error_message();
}

TEST_F(FakeBackendTest, IssuesRotatesAndRefusesUserTokens) {
  // The token check stays on from here, unlike in the tests above, because the refusals are what
  // is being tested.
  const std::string userId =
      backend.state().addAccount({.email = "anna@example.com", .password = "secret", .name = "Анна"});
  auto auth = zenmor::AuthService::NewStub(channel);
  auto users = zenmor::UserService::NewStub(channel);
  const auto login = [&](const std::string& password, zenmor::TokenPairResponse* pair) {
    zenmor::LoginRequest request;
    // Written in other capitals than the account's address, so signing in works only if case is
    // ignored.
    request.set_email("ANNA@example.com");
    request.set_password(password);
    return outcome([&](grpc::ClientContext& c) { return auth->Login(&c, request, pair); }, {});
  };
  const auto refresh = [&](const std::string& refreshToken, zenmor::TokenPairResponse* pair) {
    zenmor::RefreshTokenRequest request;
    request.set_refresh_token(refreshToken);
    return outcome([&](grpc::ClientContext& c) { return auth->RefreshToken(&c, request, pair); }, {});
  };
  // GetCurrentUser serves as the probe: its outcome tells how the service judges the token it was
  // given.
  const auto currentUser = [&](const std::string& token) {
    zenmor::UserResponse response;
    return outcome(
        [&](grpc::ClientContext& c) {
          return users->GetCurrentUser(&c, zenmor::GetCurrentUserRequest(), &response);
        },
        token);
  };

  zenmor::TokenPairResponse first;
  EXPECT_EQ(login("wrong", &first), "16 Invalid e-mail or password");
  ASSERT_EQ(login("secret", &first), "OK");

  // JWT-shaped: header.payload.signature, base64url, "exp" fifteen minutes ahead.
  const QList<QByteArray> parts = QByteArray::fromStdString(first.access_token()).split('.');
  ASSERT_EQ(parts.size(), 3);
  // Only the middle part is decoded, as base64url JSON; the signature is not checked here.
  const QJsonObject claims =
      QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
  EXPECT_EQ(claims.value("sub").toString().toStdString(), userId);
  // exp counts seconds since the epoch, so it should lie 900 ahead. The 5 allows for the time
  // between issue and check.
  EXPECT_NEAR(claims.value("exp").toDouble(), QDateTime::currentSecsSinceEpoch() + 15 * 60, 5);

  EXPECT_EQ(currentUser(first.access_token()), "OK");
  EXPECT_EQ(currentUser({}), "16 Unauthorized");
  EXPECT_EQ(currentUser("not-a-token"), "16 Invalid token");
  // A refresh token is not accepted as an access token and gets the same answer as an unknown
  // string.
  EXPECT_EQ(currentUser(first.refresh_token()), "16 Invalid token");

  zenmor::TokenPairResponse second;
  // Refreshing replaces the whole pair. The old refresh token cannot be used twice, and the old
  // access token stops working at once although its fifteen minutes are not over.
  ASSERT_EQ(refresh(first.refresh_token(), &second), "OK");
  EXPECT_NE(second.access_token(), first.access_token());
  EXPECT_EQ(backend.state().rotationCount(), 1);
  zenmor::TokenPairResponse reused;
  EXPECT_EQ(refresh(first.refresh_token(), &reused), "16 Invalid token");
  EXPECT_EQ(currentUser(first.access_token()), "16 Invalid token");
  EXPECT_EQ(currentUser(second.access_token()), "OK");

  // An expired token is still recognised, so the answer is Token expired and not Invalid token.
  backend.state().expireToken(second.access_token());
  EXPECT_EQ(currentUser(second.access_token()), "16 Token expired");

  // A negative lifetime makes tokens that ended a second before they were issued, so expiry needs
  // no waiting. It has to be set before signIn, which issues the pair tested below.
  backend.state().setAccessTokenLifetime(std::chrono::seconds(-1));
  backend.state().setRefreshTokenLifetime(std::chrono::seconds(-1));
  const test::FakeTokenPair stale = backend.state().signIn(userId);
  EXPECT_EQ(currentUser(stale.accessToken), "16 Token expired");
  zenmor::TokenPairResponse none;
  EXPECT_EQ(refresh(stale.refreshToken, &none), "16 Refresh token expired");
}

TEST_F(FakeBackendTest, ConnectsWorkspacesAndLosesTheirContext) {
  const std::string member = backend.state().addAccount({.email = "anna@example.com", .password = "secret"});
  const std::string stranger =
      backend.state().addAccount({.email = "boris@example.com", .password = "secret"});
  // Only the first account is a member; the other one exists to be turned away.
  const std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {member}});
  auto workspaces = zenmor::WorkspaceService::NewStub(channel);
  const auto connect = [&](const std::string& token, zenmor::TokenPairResponse* pair) {
    zenmor::ConnectWorkspaceRequest request;
    request.set_workspace_id(workspaceId);
    return outcome([&](grpc::ClientContext& c) { return workspaces->Connect(&c, request, pair); }, token);
  };
  const auto disconnect = [&](const std::string& token) {
    zenmor::MessageResponse response;
    return outcome(
        [&](grpc::ClientContext& c) {
          return workspaces->Disconnect(&c, zenmor::DisconnectRequest(), &response);
        },
        token);
  };

  zenmor::TokenPairResponse pair;
  // The outsider is told NOT_FOUND, code 5, and not that access is denied, so the answer does not
  // give away that the workspace exists.
  EXPECT_EQ(connect(backend.state().signIn(stranger).accessToken, &pair), "5 Workspace not found");
  ASSERT_EQ(connect(backend.state().signIn(member).accessToken, &pair), "OK");
  // A second pair for the same member and workspace, to show that losing the context affects just
  // the token named.
  const test::FakeTokenPair other = backend.state().connectWorkspace(member, workspaceId);

  backend.state().loseWorkspaceContext(pair.access_token());
  // Code 9, FAILED_PRECONDITION, differs from the 16 of a bad token, so a client can tell a lost
  // workspace from a lost sign-in.
  EXPECT_EQ(disconnect(pair.access_token()), "9 Workspace context lost");
  EXPECT_EQ(disconnect(other.accessToken), "OK");
  // Disconnecting ends the token it was called with, so using that token again is refused.
  EXPECT_EQ(disconnect(other.accessToken), "16 Invalid token");
}

}  // namespace
