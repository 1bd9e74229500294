#pragma once

// The awaitable unary call under every generated service client. Light on purpose: the generated
// clients include it, gRPC stays in its source file.

#include "api/pb/grpc_call_options.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <utility>

namespace google::protobuf {
class MessageLite;
}
namespace grpc {
class ChannelInterface;
}

// One unary call: sends `request` to the method at `path` and decodes the reply into `response`. The call
// starts when first awaited; the awaiting coroutine resumes on the UI thread, and the co_await throws
// GrpcError for any status but OK. Destroying it before the call is done (its coroutine went away)
// cancels the call, and the late completion resumes nothing.
class GrpcPendingCall {
 public:
  GrpcPendingCall(std::shared_ptr<grpc::ChannelInterface> channel, const char* path,
                  std::shared_ptr<const google::protobuf::MessageLite> request,
                  std::shared_ptr<google::protobuf::MessageLite> response, const GrpcCallOptions& options);
  GrpcPendingCall(const GrpcPendingCall&) = delete;
  GrpcPendingCall& operator=(const GrpcPendingCall&) = delete;
  ~GrpcPendingCall();

  // Calls started whose completion has not yet been handled on the UI thread. A process that takes
  // its services down without ending (the tests do, between programs) waits for this to reach zero
  // first: a completion handled later would resume work whose objects are gone.
  static int callsInFlight();
  // Cancels every call in flight. Their completions still come, with CANCELLED, through the event loop.
  static void cancelAll();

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

// The typed form the generated clients use: completes with the decoded response or throws GrpcError.
template <typename Response>
QCoro::Task<Response> grpcUnaryCall(std::shared_ptr<grpc::ChannelInterface> channel, const char* path,
                                    std::shared_ptr<const google::protobuf::MessageLite> request,
                                    GrpcCallOptions options) {
  auto response = std::make_shared<Response>();
  GrpcPendingCall call(std::move(channel), path, std::move(request), response, options);
  co_await call;
  co_return std::move(*response);
}
