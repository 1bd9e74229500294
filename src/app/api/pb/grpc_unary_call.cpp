#include "api/pb/grpc_unary_call.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace grpc_call_detail {

void applyOptions(grpc::ClientContext& context, const GrpcCallOptions& options) {
  if (options.timeout) context.set_deadline(std::chrono::system_clock::now() + *options.timeout);
  for (const auto& [key, value] : options.metadata) context.AddMetadata(key, value);
}

Done completionFor(std::shared_ptr<CallState> state) {
  return [state = std::move(state)](grpc::Status status) mutable {
    // gRPC thread: nothing but handing over. The state (context, request, response) stays alive inside
    // the queued call until the UI thread has seen it.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // shutting down: nobody is left to resume
    QMetaObject::invokeMethod(
        app,
        [state = std::move(state), status = std::move(status)]() mutable {
          state->status = std::move(status);
          state->finished = true;
          if (state->abandoned || !state->waiter) return;
          std::exchange(state->waiter, {}).resume();
        },
        Qt::QueuedConnection);
  };
}

GrpcError errorOf(CallState& state) {
  GrpcError::Metadata trailers;
  for (const auto& [key, value] : state.context.GetServerTrailingMetadata()) {
    trailers.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
  return GrpcError(static_cast<int>(state.status.error_code()), state.status.error_message(),
                   state.status.error_details(), std::move(trailers));
}

Completion::~Completion() {
  if (_state && !_state->finished) {
    // The coroutine waiting for this call is being destroyed: stop the call and make sure its late
    // completion resumes nothing.
    _state->abandoned = true;
    _state->context.TryCancel();
  }
}

void Completion::start(std::coroutine_handle<> waiter) {
  _state->waiter = waiter;
  std::exchange(_start, {})();
}

}  // namespace grpc_call_detail
