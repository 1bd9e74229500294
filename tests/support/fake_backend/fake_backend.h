#pragma once

// The fake back end: a real gRPC server over TLS on 127.0.0.1 that serves every method of the service
// from one generic handler. Tests point the client at `target()` with `caCertificatePem()` as its
// trusted root, script the answers, and assert on what the fake received.
//
//   test::FakeBackend backend;
//   auto client = test::grpcClientFor(backend);  // fake_backend/fake_client.h
//   const auto user = backend.state().addAccount({.email = "anna@example.com", .password = "secret"});
//   const auto tokens = backend.state().signIn(user);
//   const std::string path = "/zenmor.UserService/GetCurrentUser";
//   backend.queueReply(path, test::FakeReply::serviceError({.code = 21005, .http = 403}));
//   EXPECT_THROW(test::runTask(client->getCurrentUser(QString::fromStdString(tokens.accessToken))),
//                ApiException);
//   EXPECT_EQ(backend.lastCall(path)->bearerToken(), tokens.accessToken);
//   EXPECT_TRUE(backend.lastCall(path)->hasDeadlineOf(20));
//
// How a call is answered, in this order:
//   1. the token check: every method but the twelve public ones needs a bearer token that the state's
//      token authority issued and still honours (switch it off with setTokenCheck(false));
//   2. a gate on the path holds the call until the test releases it;
//   3. the next reply queued for the path;
//   4. the handler set for the path;
//   5. the state's own answer (sign-in, refresh, sign-out, current user, workspace connection …);
//   6. an empty response of the method's response type.
// A response mutator set for the path then changes whichever of these answers is a response message, and
// an appender adds bytes to its encoding.
// Handlers run on gRPC threads; keep them short and do not touch Qt objects there.

#include "fake_backend/certificate_authority.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_reply.h"
#include "fake_backend/fake_service_state.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace grpc {
class Channel;
}

namespace test {

struct FakeBackendOptions {
  // The port on 127.0.0.1; 0 lets the system choose a free one.
  int port = 0;
  // Names of the server certificate (IP addresses become IP names). The fake listens on 127.0.0.1
  // whatever they say, so other names make a certificate that the client must refuse.
  std::vector<std::string> certificateNames = {"localhost", "127.0.0.1"};
  // What is wrong with it, for a client that must refuse it.
  CertificateShape certificateShape = CertificateShape::valid;
};

class FakeGate;

class FakeBackend {
 public:
  using Handler = std::function<FakeReply(const FakeCall& call)>;

  // Starts serving at once on a port the system chooses.
  explicit FakeBackend(FakeBackendOptions options = {});
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  int port() const;
  // "127.0.0.1:<port>", the address it listens on, which the server certificate names. Not "localhost":
  // gRPC resolves that to ::1 as well, and the refused attempt there outlives the client by a second.
  std::string target() const;
  // The authority that signed the server certificate: the client's trusted root.
  const std::string& caCertificatePem() const;
  // A new TLS channel to the fake trusting `rootCertificatesPem` (the fake's authority when empty), for
  // tests that speak to it below the client.
  std::shared_ptr<grpc::Channel> channel(const std::string& rootCertificatesPem = {}) const;

  // Stops serving: held calls are answered with UNAVAILABLE and new connections are refused, so the
  // client sees status 14. `start` serves again on the same port.
  void stop();
  void start();
  bool isRunning() const;

  // --- scripting ----------------------------------------------------------------------------------
  // Queues a reply for the next call of the path; queued replies go out in order, one per call.
  void queueReply(const std::string& path, FakeReply reply);
  void queueReply(const std::string& path, const google::protobuf::Message& response);
  // Answers every call of the path that has no queued reply.
  void setHandler(const std::string& path, Handler handler);
  // The same with the request decoded: `[](const zenmor::LoginRequest& r) { return FakeReply…; }`.
  template <typename Request, typename F>
  void on(const std::string& path, F handler) {
    setHandler(path, [handler = std::move(handler)](const FakeCall& call) {
      return handler(call.requestAs<Request>());
    });
  }
  void clearHandler(const std::string& path);
  // Changes every response message the path answers with (queued, handled or the state's own; not a
  // failed status), in place, as the method's response type: answers of any shape made from the
  // service's own. Runs on gRPC threads, like a handler.
  using Mutator = std::function<void(google::protobuf::Message& response, const FakeCall& call)>;
  void setResponseMutator(const std::string& path, Mutator mutator);
  void clearResponseMutator(const std::string& path);
  // Appends bytes to every response message the path answers with, after the mutator: rows of a list in
  // their wire form (test::tinyRows) lengthen it by millions without a message made of each. The record of
  // calls keeps the response without them. Runs on gRPC threads, like a handler.
  using Appender = std::function<std::string(const FakeCall& call)>;
  void setResponseAppender(const std::string& path, Appender appender);
  void clearResponseAppender(const std::string& path);
  // When a held call's answer is made: as it is released (from the state as it is then), or as the call
  // arrives, the answer then travelling late as a slow network delivers it (a later change of the state
  // does not reach it).
  enum class GateAnswers { whenReleased, whenAsked };
  // Closes a gate on the path (or returns the one already there, with `answers` now).
  FakeGate gate(const std::string& path, GateAnswers answers = GateAnswers::whenReleased);
  // Turns the token check of step 1 on or off (on at first).
  void setTokenCheck(bool enabled);

  // --- the record ---------------------------------------------------------------------------------
  std::vector<FakeCall> calls() const;
  std::vector<FakeCall> calls(const std::string& path) const;
  std::optional<FakeCall> lastCall(const std::string& path) const;
  int callCount(const std::string& path) const;
  int callCount() const;
  // Spins the event loop until `count` calls have arrived in all (or on the path); false on time-out.
  bool waitForCalls(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForCalls(const std::string& path, int count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void clearCalls();

  // Accounts, workspaces and the token authority.
  FakeServiceState& state();

  // Every method path the fake serves ("/zenmor.<Service>/<Method>").
  std::vector<std::string> methodPaths() const;
  // The twelve methods that are called without a token.
  static bool isPublicMethod(const std::string& path);

 private:
  friend class FakeGate;
  friend class FakeCallReactor;
  friend class FakeGenericService;
  struct Impl;
  std::shared_ptr<Impl> _impl;
};

// Holds the calls of one path until released. Obtained from FakeBackend::gate.
class FakeGate {
 public:
  // Calls being held now.
  int heldCount() const;
  // Spins the event loop until at least `count` calls are held; false on time-out.
  bool waitForHeld(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Answers the oldest held call; the gate stays closed for later calls.
  void releaseOne();
  // Answers the newest held call (answers that overtake earlier ones); the gate stays closed.
  void releaseNewest();
  // Answers every held call and lets later calls through.
  void release();

 private:
  friend class FakeBackend;
  FakeGate(std::weak_ptr<FakeBackend::Impl> backend, std::string path);
  std::weak_ptr<FakeBackend::Impl> _backend;
  std::string _path;
};

}  // namespace test
