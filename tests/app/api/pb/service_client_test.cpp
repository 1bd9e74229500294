// The awaitable service clients against a real gRPC server in this process (plain loopback).

#include "api/pb/auth.client.h"
#include "api/pb/auth.grpc.pb.h"
#include "api/pb/google/rpc/error_details.pb.h"
#include "api/pb/google/rpc/status.pb.h"
#include "api/pb/grpc_error.h"
#include "api/pb/grpc_unary_call.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/server_context.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/types.h>

#include <atomic>
#include <coroutine>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "support/run_task.h"

using namespace std::chrono_literals;
using Metadata = std::multimap<std::string, std::string>;

namespace {

// What the server saw of the last call.
struct Seen {
  std::string email;
  std::multimap<std::string, std::string> metadata;
  std::chrono::system_clock::time_point deadline;
  std::chrono::system_clock::time_point receivedAt;
};

// AuthService.Login answers through a handler that each test sets; the handler runs on a server thread.
class FakeAuthService final : public zenmor::AuthService::Service {
 public:
  using Handler = std::function<grpc::Status(grpc::ServerContext*, const zenmor::LoginRequest&,
                                             zenmor::TokenPairResponse*)>;

  void setHandler(Handler handler) {
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
  }
  Seen seen() const {
    std::lock_guard lock(_mutex);
    return _seen;
  }
  int handled() const { return _handled.load(); }

  grpc::Status Login(grpc::ServerContext* context, const zenmor::LoginRequest* request,
                     zenmor::TokenPairResponse* response) override {
    Handler handler;
    {
      std::lock_guard lock(_mutex);
      handler = _handler;
      _seen = Seen{request->email(), {}, context->deadline(), std::chrono::system_clock::now()};
      for (const auto& [key, value] : context->client_metadata()) {
        _seen.metadata.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
      }
    }
    grpc::Status status = handler ? handler(context, *request, response) : grpc::Status::OK;
    ++_handled;
    return status;
  }

 private:
  mutable std::mutex _mutex;
  Handler _handler;
  Seen _seen;
  std::atomic<int> _handled{0};
};

// Waits on a server thread until the client gives up on the call, or at most `limit`.
bool waitForCancel(grpc::ServerContext* context, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!context->IsCancelled()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class ServiceClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &_port);
    builder.RegisterService(&_service);
    _server = builder.BuildAndStart();
    ASSERT_TRUE(_server);
    ASSERT_NE(_port, 0);
    _channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(_port), grpc::InsecureChannelCredentials());
    _client = std::make_unique<zenmor::AuthServiceClient>(_channel);
  }

  void TearDown() override {
    _client.reset();
    _server->Shutdown(std::chrono::system_clock::now() + 2s);
  }

  static zenmor::LoginRequest loginRequest(const std::string& email) {
    zenmor::LoginRequest request;
    request.set_email(email);
    request.set_password("secret");
    return request;
  }

  // The error a failing task threw, or nothing when it did not throw GrpcError.
  template <typename T>
  static std::optional<GrpcError> failureOf(QCoro::Task<T> task) {
    try {
      test::runTask(std::move(task));
    } catch (const GrpcError& error) {
      return error;
    }
    return std::nullopt;
  }

  FakeAuthService _service;
  int _port = 0;
  std::unique_ptr<grpc::Server> _server;
  std::shared_ptr<grpc::Channel> _channel;
  std::unique_ptr<zenmor::AuthServiceClient> _client;
};

struct LoginOutcome {
  zenmor::TokenPairResponse response;
  bool resumedOnMainThread = false;
};

QCoro::Task<LoginOutcome> loginAndNoteThread(zenmor::AuthServiceClient& client, zenmor::LoginRequest request,
                                             GrpcCallOptions options) {
  LoginOutcome outcome;
  outcome.response = co_await client.login(std::move(request), options);
  outcome.resumedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  co_return outcome;
}

TEST_F(ServiceClientTest, UnaryCallCompletesOnTheMainThreadWithTheResponseAndOnlyTheGivenOptions) {
  _service.setHandler(
      [](grpc::ServerContext*, const zenmor::LoginRequest& request, zenmor::TokenPairResponse* response) {
        response->set_access_token("access-for-" + request.email());
        response->set_refresh_token("refresh");
        return grpc::Status::OK;
      });

  struct Case {
    const char* name;
    GrpcCallOptions options;
    bool expectDeadline;
    Metadata expectMetadata;
  };
  // Filled entry by entry: g++ 12 at -O3 takes a map built from a list inside this array's braces for one
  // that may be read uninitialised.
  GrpcCallOptions timed;
  timed.timeout = 20s;
  timed.metadata.emplace("authorization", "Bearer t0k");
  timed.metadata.emplace("x-trace", "1");
  const Case cases[] = {
      {"no options: no deadline, no metadata", {}, false, {}},
      {"deadline and metadata", timed, true, Metadata(timed.metadata.begin(), timed.metadata.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoginOutcome outcome =
        test::runTask(loginAndNoteThread(*_client, loginRequest("a@b.ru"), c.options));
    EXPECT_EQ(outcome.response.access_token(), "access-for-a@b.ru");
    EXPECT_EQ(outcome.response.refresh_token(), "refresh");
    EXPECT_TRUE(outcome.resumedOnMainThread);

    const Seen seen = _service.seen();
    EXPECT_EQ(seen.email, "a@b.ru");
    for (const char* key : {"authorization", "x-trace"}) {
      const auto [from, to] = c.expectMetadata.equal_range(key);
      const auto [seenFrom, seenTo] = seen.metadata.equal_range(key);
      EXPECT_EQ(Metadata(seenFrom, seenTo), Metadata(from, to)) << key;
    }
    if (c.expectDeadline) {
      EXPECT_GT(seen.deadline, seen.receivedAt + 15s);
      EXPECT_LT(seen.deadline, seen.receivedAt + 21s);
    } else {
      EXPECT_GT(seen.deadline, seen.receivedAt + std::chrono::hours(24 * 365));
    }
  }
}

TEST_F(ServiceClientTest, FailingStatusArrivesAsGrpcErrorWithDetailsAndTrailers) {
  struct Case {
    const char* name;
    grpc::StatusCode code;
    std::string message;
    bool withDetails;
  };
  const Case cases[] = {
      {"service error with error info", grpc::StatusCode::NOT_FOUND, "Не найдено", true},
      {"plain status, no details", grpc::StatusCode::UNAUTHENTICATED, "token expired", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _service.setHandler(
        [&c](grpc::ServerContext* context, const zenmor::LoginRequest&, zenmor::TokenPairResponse*) {
          context->AddTrailingMetadata("http-status", "404");
          if (!c.withDetails) return grpc::Status(c.code, c.message);
          google::rpc::ErrorInfo info;
          info.set_reason("20001");
          info.set_domain("zenmor.ru");
          (*info.mutable_metadata())["http"] = "404";
          (*info.mutable_metadata())["message_ru"] = "Не найдено";
          google::rpc::Status status;
          status.set_code(static_cast<int>(c.code));
          status.set_message(c.message);
          status.add_details()->PackFrom(info);
          return grpc::Status(c.code, c.message, status.SerializeAsString());
        });

    const std::optional<GrpcError> error = failureOf(_client->login(loginRequest("x@y.ru")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), static_cast<int>(c.code));
    EXPECT_EQ(error->message(), c.message);
    const auto trailer = error->trailers().find("http-status");
    ASSERT_NE(trailer, error->trailers().end());
    EXPECT_EQ(trailer->second, "404");
    if (!c.withDetails) {
      EXPECT_EQ(error->details(), nullptr);
      continue;
    }
    ASSERT_NE(error->details(), nullptr);
    EXPECT_EQ(error->details()->code(), static_cast<int>(c.code));
    ASSERT_EQ(error->details()->details_size(), 1);
    google::rpc::ErrorInfo info;
    ASSERT_TRUE(error->details()->details(0).UnpackTo(&info));
    EXPECT_EQ(info.reason(), "20001");
    EXPECT_EQ(info.domain(), "zenmor.ru");
    EXPECT_EQ(info.metadata().at("http"), "404");
    EXPECT_EQ(info.metadata().at("message_ru"), "Не найдено");
  }
}

TEST_F(ServiceClientTest, IllegalMetadataFailsTheCallUnsentInsteadOfAbortingTheProcess) {
  struct Case {
    const char* name;
    std::string key;
    std::string value;
  };
  const Case cases[] = {
      {"upper-case key", "Authorization", "Bearer t0k"},
      {"line break in a text value", "authorization", "Bearer t0k\nsecret"},
      {"empty key", "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = _service.handled();
    GrpcCallOptions options;
    options.metadata[c.key] = c.value;
    const std::optional<GrpcError> error = failureOf(_client->login(loginRequest("a@b.ru"), options));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::INTERNAL));
    EXPECT_NE(error->message().find('"' + c.key + '"'), std::string::npos) << error->message();
    EXPECT_EQ(error->message().find("t0k"), std::string::npos) << "the value must not be echoed";
    EXPECT_EQ(_service.handled(), before);
  }
}

TEST(GrpcErrorTest, DetailsThatDoNotDecodeAreKeptRawOnly) {
  const std::string truncated(
      "\x12\x05"
      "ab",
      4);  // field 2 claims five bytes, has two
  const GrpcError error(13, "internal", truncated);
  EXPECT_EQ(error.details(), nullptr);
  EXPECT_EQ(error.rawDetails(), truncated);
  EXPECT_STREQ(error.what(), "gRPC status 13: internal");
}

TEST_F(ServiceClientTest, ExpiredDeadlineFailsWithStatus4) {
  std::atomic<bool> serverSawCancel{false};
  _service.setHandler(
      [&](grpc::ServerContext* context, const zenmor::LoginRequest& request, zenmor::TokenPairResponse*) {
        if (request.email() == "slow@b.ru") serverSawCancel = waitForCancel(context, 5s);
        return grpc::Status::OK;
      });
  // The connection and its TLS handshake are made first, so that the short deadline is spent on the
  // call itself even on a loaded machine.
  ASSERT_FALSE(failureOf(_client->login(loginRequest("warm@b.ru"))).has_value());
  GrpcCallOptions options;
  options.timeout = 100ms;
  const std::optional<GrpcError> error = failureOf(_client->login(loginRequest("slow@b.ru"), options));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::DEADLINE_EXCEEDED));
  EXPECT_TRUE(test::waitUntil([&] { return serverSawCancel.load(); }));
}

TEST_F(ServiceClientTest, DroppedTaskCompletesQuietlyAndTheClientGoesOn) {
  struct Case {
    const char* name;
    grpc::Status reply;
  };
  const Case cases[] = {
      {"reply arrives after the task was dropped", grpc::Status::OK},
      {"failure arrives after the task was dropped", grpc::Status(grpc::StatusCode::INTERNAL, "boom")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = _service.handled();
    _service.setHandler([&c](grpc::ServerContext*, const zenmor::LoginRequest&, zenmor::TokenPairResponse*) {
      std::this_thread::sleep_for(50ms);
      return c.reply;
    });
    { auto dropped = _client->login(loginRequest("gone@b.ru")); }
    ASSERT_TRUE(test::waitUntil([&] { return _service.handled() > before; }));
    test::processEventsFor(100ms);
  }

  _service.setHandler(
      [](grpc::ServerContext*, const zenmor::LoginRequest&, zenmor::TokenPairResponse* response) {
        response->set_access_token("still-here");
        return grpc::Status::OK;
      });
  EXPECT_EQ(test::runTask(_client->login(loginRequest("next@b.ru"))).access_token(), "still-here");
}

// A bare coroutine whose frame the test destroys while it waits for a call.
struct BareCoroutine {
  struct promise_type {
    BareCoroutine get_return_object() {
      return BareCoroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  std::coroutine_handle<promise_type> handle;
};

BareCoroutine waitForLogin(std::shared_ptr<grpc::Channel> channel, zenmor::LoginRequest request,
                           bool* resumed) {
  GrpcPendingCall call(std::move(channel), "/zenmor.AuthService/Login",
                       std::make_shared<zenmor::LoginRequest>(std::move(request)),
                       std::make_shared<ParsedReply<zenmor::TokenPairResponse>>(), {});
  co_await call;
  *resumed = true;
}

TEST_F(ServiceClientTest, DestroyingTheWaitingCoroutineCancelsTheCallAndNothingResumes) {
  std::atomic<bool> serverSawCancel{false};
  _service.setHandler(
      [&](grpc::ServerContext* context, const zenmor::LoginRequest&, zenmor::TokenPairResponse*) {
        serverSawCancel = waitForCancel(context, 5s);
        return grpc::Status::OK;
      });
  bool resumed = false;
  BareCoroutine waiting = waitForLogin(_channel, loginRequest("cancel@b.ru"), &resumed);
  ASSERT_TRUE(test::waitUntil([&] { return !_service.seen().email.empty(); }));

  waiting.handle.destroy();

  EXPECT_TRUE(test::waitUntil([&] { return serverSawCancel.load(); }));
  test::processEventsFor(200ms);  // the cancelled call's completion arrives and must resume nothing
  EXPECT_FALSE(resumed);
}

// A decoding that holds its decoding thread until released.
class HeldDecoding final : public GrpcReplyDecoding {
 public:
  HeldDecoding(std::shared_future<void> release, std::atomic<int>* entered)
      : _release(std::move(release)), _entered(entered) {}
  bool decode(std::string_view) noexcept override {
    ++*_entered;
    _release.wait();
    return true;
  }
  std::string replyType() const override { return "held"; }

 private:
  std::shared_future<void> _release;
  std::atomic<int>* _entered;
};

// A decoding that counts the replies it was given.
class CountedDecoding final : public GrpcReplyDecoding {
 public:
  bool decode(std::string_view) noexcept override {
    ++decoded;
    return true;
  }
  std::string replyType() const override { return "counted"; }
  std::atomic<int> decoded{0};
};

BareCoroutine waitForLoginDecodedBy(std::shared_ptr<grpc::Channel> channel, zenmor::LoginRequest request,
                                    std::shared_ptr<GrpcReplyDecoding> decoding, bool* resumed) {
  GrpcPendingCall call(std::move(channel), "/zenmor.AuthService/Login",
                       std::make_shared<zenmor::LoginRequest>(std::move(request)), std::move(decoding), {});
  co_await call;
  *resumed = true;
}

// The reply of a call whose coroutine went away while the reply waited for its turn on a decoding thread
// is let go undecoded: a late answer of a closed screen costs nothing but its bytes' release.
TEST_F(ServiceClientTest, AReplyWhoseCoroutineWentAwayBeforeItsTurnIsNotDecoded) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> entered{0};
  bool resumedFirst = false;
  bool resumedSecond = false;
  bool resumedLate = false;
  // Both decoding threads are held by the replies of two calls.
  BareCoroutine first = waitForLoginDecodedBy(
      _channel, loginRequest("a@b.ru"), std::make_shared<HeldDecoding>(released, &entered), &resumedFirst);
  BareCoroutine second = waitForLoginDecodedBy(
      _channel, loginRequest("b@b.ru"), std::make_shared<HeldDecoding>(released, &entered), &resumedSecond);
  ASSERT_TRUE(test::waitUntil([&] { return entered.load() == 2; }));
  const auto counted = std::make_shared<CountedDecoding>();
  BareCoroutine late = waitForLoginDecodedBy(_channel, loginRequest("late@b.ru"), counted, &resumedLate);
  ASSERT_TRUE(test::waitUntil([&] { return _service.handled() >= 3; }));
  test::processEventsFor(200ms);  // its completion reaches the decoding threads' queue

  late.handle.destroy();
  release.set_value();

  EXPECT_TRUE(test::waitUntil([] { return GrpcPendingCall::callsInFlight() == 0; }));
  EXPECT_TRUE(resumedFirst);
  EXPECT_TRUE(resumedSecond);
  EXPECT_FALSE(resumedLate);
  EXPECT_EQ(counted->decoded.load(), 0);
  first.handle.destroy();
  second.handle.destroy();
}

// A reply of more than one piece (some megabytes) reaches the decoding in the pieces gRPC received it in,
// read where they lie: parsed from them it is whole, and once let go the decoding holds none of them.
TEST_F(ServiceClientTest, ALargeReplyIsReadInItsPiecesAndParsesWhole) {
  std::string token(3 << 20, 'a');
  for (std::size_t n = 0; n < token.size(); n += 4093) token[n] = char('b' + n % 23);
  _service.setHandler(
      [&token](grpc::ServerContext*, const zenmor::LoginRequest&, zenmor::TokenPairResponse* response) {
        response->set_access_token(token);
        return grpc::Status::OK;
      });
  // What the decoding was given.
  class PiecesDecoding final : public GrpcReplyDecoding {
   public:
    bool decode(std::string_view) noexcept override { return false; }
    bool decodePieces(GrpcReplyBytes& reply) noexcept override {
      pieces = reply.pieces().size();
      const bool parsed = grpcParsePieces(response, reply);
      letGoLeft = reply.pieces().size();
      return parsed;
    }
    std::string replyType() const override { return "pieces"; }
    std::size_t pieces = 0;
    std::size_t letGoLeft = 1;
    zenmor::TokenPairResponse response;
  };
  const auto decoding = std::make_shared<PiecesDecoding>();
  bool resumed = false;
  BareCoroutine waiting = waitForLoginDecodedBy(_channel, loginRequest("big@b.ru"), decoding, &resumed);
  ASSERT_TRUE(test::waitUntil([&] { return resumed; }));
  EXPECT_GT(decoding->pieces, 1u);
  EXPECT_EQ(decoding->letGoLeft, 0u);
  EXPECT_EQ(decoding->response.access_token(), token);
  waiting.handle.destroy();
  // The generated client's own decoding reads it in its pieces too.
  EXPECT_EQ(test::runTask(_client->login(loginRequest("big@b.ru"))).access_token(), token);
}

// A small reply is decoded by threads of its own: two huge replies holding both threads of theirs do not
// keep it waiting.
TEST_F(ServiceClientTest, ASmallReplyIsDecodedWhileHugeOnesHoldTheirThreads) {
  _service.setHandler(
      [](grpc::ServerContext*, const zenmor::LoginRequest& request, zenmor::TokenPairResponse* response) {
        const bool huge = request.email().rfind("huge", 0) == 0;
        response->set_access_token(std::string(huge ? GrpcPendingCall::kSmallReplyBytes + 1 : 10, 't'));
        return grpc::Status::OK;
      });
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> entered{0};
  bool resumedFirst = false;
  bool resumedSecond = false;
  bool resumedSmall = false;
  BareCoroutine first =
      waitForLoginDecodedBy(_channel, loginRequest("huge1@b.ru"),
                            std::make_shared<HeldDecoding>(released, &entered), &resumedFirst);
  BareCoroutine second =
      waitForLoginDecodedBy(_channel, loginRequest("huge2@b.ru"),
                            std::make_shared<HeldDecoding>(released, &entered), &resumedSecond);
  ASSERT_TRUE(test::waitUntil([&] { return entered.load() == 2; }));
  const auto counted = std::make_shared<CountedDecoding>();
  BareCoroutine small = waitForLoginDecodedBy(_channel, loginRequest("small@b.ru"), counted, &resumedSmall);

  EXPECT_TRUE(test::waitUntil([&] { return resumedSmall; }));
  EXPECT_EQ(counted->decoded.load(), 1);
  EXPECT_FALSE(resumedFirst || resumedSecond);
  release.set_value();
  EXPECT_TRUE(test::waitUntil([&] { return resumedFirst && resumedSecond; }));
  first.handle.destroy();
  second.handle.destroy();
  small.handle.destroy();
}

// Puts every thread of the process (and so the threads they start) on the one CPU this thread may use
// first, and gives them their CPUs back when it goes. A woken thread then usually runs at once, ahead of
// the thread that woke it.
class AllThreadsOnOneCpu {
 public:
  AllThreadsOnOneCpu() {
    CPU_ZERO(&_mask);
    sched_getaffinity(0, sizeof _mask, &_mask);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &_mask)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    setForAll(one);
  }
  ~AllThreadsOnOneCpu() { setForAll(_mask); }
  AllThreadsOnOneCpu(const AllThreadsOnOneCpu&) = delete;
  AllThreadsOnOneCpu& operator=(const AllThreadsOnOneCpu&) = delete;

 private:
  static void setForAll(const cpu_set_t& mask) {
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      sched_setaffinity(static_cast<pid_t>(task.toInt()), sizeof mask, &mask);
    }
  }
  cpu_set_t _mask;
};

TEST_F(ServiceClientTest, AChannelLetGoWhileItsLastAnswerIsHandledEndsOnTheInterfaceThread) {
  // gRPC's thread hands each answer to the interface thread and only then lets go of what it posted.
  // When the interface thread runs first, handles the answer and drops the client, what the call held (its
  // channel among it) must not end on gRPC's thread: a channel ending there ends gRPC's shared callback
  // queue from one of that queue's own threads, which then reads the freed queue.
  _service.setHandler(
      [](grpc::ServerContext*, const zenmor::LoginRequest&, zenmor::TokenPairResponse* response) {
        response->set_access_token("ok");
        return grpc::Status::OK;
      });
  const AllThreadsOnOneCpu oneCpu;
  const auto uiThread = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<std::thread::id> endedOn;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    // The client's channel, seen through a handle that notes the thread its last holder let go on.
    std::shared_ptr<grpc::Channel> channel = _channel;
    std::shared_ptr<grpc::Channel> noted(channel.get(), [channel, &mutex, &endedOn](grpc::Channel*) mutable {
      std::lock_guard lock(mutex);
      endedOn.push_back(std::this_thread::get_id());
    });
    {
      zenmor::AuthServiceClient client(std::move(noted));
      EXPECT_EQ(test::runTask(client.login(loginRequest("a@b.ru"))).access_token(), "ok");
    }
    ASSERT_TRUE(test::waitUntil([&] {
      std::lock_guard lock(mutex);
      return static_cast<int>(endedOn.size()) > round;
    }));
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(std::count(endedOn.begin(), endedOn.end(), uiThread), kRounds);
}

}  // namespace
