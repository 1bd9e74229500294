#pragma once

// The awaitable unary call under every generated service client. Light on purpose: the generated
// clients include it, gRPC stays in its source file.

#include "api/pb/grpc_call_options.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace google::protobuf {
class MessageLite;
}
namespace grpc {
class ChannelInterface;
}

// One unary call: sends `request` to the method at `path` and hands the reply to `decoding`. The call
// starts when first awaited. gRPC's thread hands its completion to a decoding thread of the program's
// own (gRPC's threads stay free, the UI thread is spared the reply's size), which gives the decoding the
// reply in the pieces it came in (GrpcReplyDecoding::decodePieces), lets its bytes go and, after a large
// reply, gives the memory it took back to the system; the awaiting coroutine then resumes on the UI
// thread, and the co_await throws
// GrpcError for any status but OK and for a reply that does not decode. Destroying it before the call is
// done (its coroutine went away) cancels the call: its late reply is not decoded, and resumes nothing.
class GrpcPendingCall {
 public:
  GrpcPendingCall(std::shared_ptr<grpc::ChannelInterface> channel, const char* path,
                  std::shared_ptr<const google::protobuf::MessageLite> request,
                  std::shared_ptr<GrpcReplyDecoding> decoding, const GrpcCallOptions& options);
  GrpcPendingCall(const GrpcPendingCall&) = delete;
  GrpcPendingCall& operator=(const GrpcPendingCall&) = delete;
  ~GrpcPendingCall();

  // Calls started whose completion has not yet been handled on the UI thread. A process that takes
  // its services down without ending (the tests do, between programs) waits for this to reach zero
  // first: a completion handled later would resume work whose objects are gone.
  static int callsInFlight();
  // Cancels every call in flight. Their completions still come, with CANCELLED, through the event loop.
  static void cancelAll();
  // Waits for the decoding threads to finish what they were handed and ends them, as the event loop has
  // ended and the application object still exists: a thread still ending must not race the process's
  // own end. A completion that comes later starts them again.
  static void endDecoding();
  // The name of the decoding threads.
  static constexpr char kDecodingPoolName[] = "reply decoding";
  // The replies of at most this many bytes are decoded by threads of their own, so that a small reply
  // never waits behind huge ones being decoded; after a reply of more, the memory its decoding freed is
  // given back to the system.
  static constexpr std::size_t kSmallReplyBytes = std::size_t(1) << 20;

  struct Awaiter {
    GrpcPendingCall* call;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { call->start(waiter); }
    void await_resume() const { call->finish(); }
  };
  // Awaited by reference only: the call must stay where its coroutine frame keeps it.
  Awaiter operator co_await() & { return Awaiter{this}; }

  struct State;

 private:
  void start(std::coroutine_handle<> waiter);
  void finish() const;

  std::shared_ptr<State> _state;
};

// Parses `reply` into `message`, reading its pieces where they lie, then lets them go. False when they
// do not parse.
bool grpcParsePieces(google::protobuf::MessageLite& message, GrpcReplyBytes& reply) noexcept;

// The decoding of a caller that takes the reply as it is: parsed into its message.
template <typename Response>
class ParsedReply final : public GrpcReplyDecoding {
 public:
  bool decode(std::string_view reply) noexcept override {
    GrpcReplyBytes whole(reply);
    return decodePieces(whole);
  }
  bool decodePieces(GrpcReplyBytes& reply) noexcept override { return grpcParsePieces(response, reply); }
  std::string replyType() const override { return response.GetTypeName(); }

  Response response;
};

// The typed form the generated clients use: completes with the decoded response or throws GrpcError.
// With a decoding of the caller's in the options, the reply goes there and the response stays empty.
template <typename Response>
QCoro::Task<Response> grpcUnaryCall(std::shared_ptr<grpc::ChannelInterface> channel, const char* path,
                                    std::shared_ptr<const google::protobuf::MessageLite> request,
                                    GrpcCallOptions options) {
  std::shared_ptr<GrpcReplyDecoding> decoding = std::move(options.decoding);
  std::shared_ptr<ParsedReply<Response>> parsed;
  if (!decoding) {
    parsed = std::make_shared<ParsedReply<Response>>();
    decoding = parsed;
  }
  GrpcPendingCall call(std::move(channel), path, std::move(request), std::move(decoding), options);
  co_await call;
  Response response;
  if (parsed) response = std::move(parsed->response);
  co_return response;
}
