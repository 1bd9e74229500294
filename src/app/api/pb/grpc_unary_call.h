#pragma once

// The awaitable unary call under every generated service stub. Included by the generated stub sources
// only: it pulls in gRPC.

#include "api/pb/grpc_call_options.h"
#include "api/pb/grpc_error.h"

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace grpc_call_detail {

// What one call keeps alive until both gRPC and the waiting coroutine are done with it. gRPC writes the
// response and reads the request and context; everything else is touched on the UI thread only.
struct CallState {
  grpc::ClientContext context;
  grpc::Status status;
  std::coroutine_handle<> waiter;
  bool finished = false;   // the completion has reached the UI thread
  bool abandoned = false;  // the waiting coroutine went away before the completion
};

using Done = std::function<void(grpc::Status)>;

void applyOptions(grpc::ClientContext& context, const GrpcCallOptions& options);

// The completion callback of a call. It runs on a gRPC thread, so it only hands the status over to the
// UI thread, which resumes the waiting coroutine unless that one is gone.
Done completionFor(std::shared_ptr<CallState> state);

// The error of a finished call that failed: status, details and trailers as received.
GrpcError errorOf(CallState& state);

// Suspends the calling coroutine, starts the call, and resumes on the UI thread when the call is done.
// Destroying it before then (the coroutine frame went away) cancels the call.
class Completion {
 public:
  Completion(std::shared_ptr<CallState> state, std::function<void()> start)
      : _state(std::move(state)), _start(std::move(start)) {}
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  ~Completion();

  struct Awaiter {
    Completion* completion;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { completion->start(waiter); }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() & { return Awaiter{this}; }

 private:
  void start(std::coroutine_handle<> waiter);

  std::shared_ptr<CallState> _state;
  std::function<void()> _start;
};

}  // namespace grpc_call_detail

// One unary call: `start(context, request, response, done)` starts it on a stub's callback interface.
// The task completes on the UI thread with the response, or throws GrpcError for any status but OK.
template <typename Request, typename Response, typename Start>
QCoro::Task<Response> grpcUnaryCall(Start start, Request request, GrpcCallOptions options) {
  struct State : grpc_call_detail::CallState {
    Request request;
    Response response;
  };
  auto state = std::make_shared<State>();
  state->request = std::move(request);
  grpc_call_detail::applyOptions(state->context, options);

  // A named local, so that destroying the suspended frame runs its destructor and cancels the call.
  grpc_call_detail::Completion completion(state, [state, start = std::move(start)] {
    start(&state->context, &state->request, &state->response, grpc_call_detail::completionFor(state));
  });
  co_await completion;

  if (!state->status.ok()) throw grpc_call_detail::errorOf(*state);
  co_return std::move(state->response);
}
