#include "api/pb/grpc_unary_call.h"

#include "api/pb/grpc_error.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <google/protobuf/message_lite.h>
#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/proto_buffer_reader.h>
#include <grpcpp/support/status.h>

// What one call keeps alive until both gRPC and the waiting coroutine are done with it. gRPC reads the
// encoded request and the context and fills the reply buffer; everything else is touched on the UI
// thread only. Encoding and decoding happen on the UI thread, so that a reply that does not decode
// fails the call (gRPC's callback calls would report it as a success with a half-filled message).
struct GrpcPendingCall::State {
  std::shared_ptr<grpc::ChannelInterface> channel;
  std::string path;  // declared before the context, which may refer to it until the call is gone
  std::shared_ptr<const google::protobuf::MessageLite> request;  // until it is encoded
  std::shared_ptr<google::protobuf::MessageLite> response;
  grpc::ByteBuffer requestBytes;
  grpc::ByteBuffer replyBytes;
  grpc::ClientContext context;
  grpc::Status status;
  std::coroutine_handle<> waiter;
  std::string refusal;  // why the call cannot be sent; empty when it can
  bool started = false;
  bool finished = false;   // the completion has reached the UI thread
  bool abandoned = false;  // the waiting coroutine went away before the completion
};

namespace {

// The calls in flight, by state: entered when a call starts, left once its completion was handled.
// Touched on the UI thread only. Weak, so that it decides no call's lifetime.
std::unordered_map<const GrpcPendingCall::State*, std::weak_ptr<GrpcPendingCall::State>>& liveCalls() {
  static std::unordered_map<const GrpcPendingCall::State*, std::weak_ptr<GrpcPendingCall::State>> calls;
  return calls;
}

// The calls whose completion came after the application object had gone. Kept, never freed: what a call
// holds (its context and, through it, the channel) must not end on a gRPC thread.
void keepPastTheApplication(std::shared_ptr<GrpcPendingCall::State> state) {
  static std::mutex mutex;
  static auto* kept = new std::vector<std::shared_ptr<GrpcPendingCall::State>>();
  const std::lock_guard lock(mutex);
  kept->push_back(std::move(state));
}

// The completion callback. It runs on a gRPC thread, so it only hands the status over to the UI thread,
// which resumes the waiting coroutine unless that one is gone. What the call holds ends on the UI thread:
// the last call of a channel the client has let go holds that channel, and a channel ending on one of
// the threads of gRPC's shared callback queue can end that queue from its own thread, which then reads
// the freed queue.
std::function<void(grpc::Status)> completionFor(std::shared_ptr<GrpcPendingCall::State> state) {
  return [state = std::move(state)](grpc::Status status) mutable {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {  // shutting down: nobody is left to resume
      keepPastTheApplication(std::move(state));
      return;
    }
    // The state (context and buffers) stays alive inside the queued call until the UI thread has seen
    // it, and is let go there: the gRPC thread drops its own hold on the queued call only after posting
    // it, which may well be after the UI thread has run it.
    QMetaObject::invokeMethod(
        app,
        [posted = std::move(state), status = std::move(status)]() mutable {
          const std::shared_ptr<GrpcPendingCall::State> state = std::move(posted);
          state->status = std::move(status);
          state->finished = true;
          liveCalls().erase(state.get());
          if (state->abandoned || !state->waiter) return;
          std::exchange(state->waiter, {}).resume();
        },
        Qt::QueuedConnection);
  };
}

// gRPC aborts the whole process on metadata it finds illegal, so such a call is refused before it
// starts. The rules are gRPC's: keys of a-z, 0-9, "-", "_" and "."; values of printable ASCII unless the
// key ends in "-bin". The refusal names the key only, as values carry secrets.
std::string metadataRefusal(const std::map<std::string, std::string>& metadata) {
  for (const auto& [key, value] : metadata) {
    const bool keyLegal = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
    if (!keyLegal) return "illegal request metadata key \"" + key + "\"";
    const bool binary = key.size() > 4 && key.compare(key.size() - 4, 4, "-bin") == 0;
    const bool valueLegal =
        binary || std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
    if (!valueLegal) return "illegal value of request metadata \"" + key + "\"";
  }
  return {};
}

}  // namespace

GrpcPendingCall::GrpcPendingCall(std::shared_ptr<grpc::ChannelInterface> channel, const char* path,
                                 std::shared_ptr<const google::protobuf::MessageLite> request,
                                 std::shared_ptr<google::protobuf::MessageLite> response,
                                 const GrpcCallOptions& options)
    : _state(std::make_shared<State>()) {
  _state->channel = std::move(channel);
  _state->path = path;
  _state->request = std::move(request);
  _state->response = std::move(response);
  if (options.timeout) _state->context.set_deadline(std::chrono::system_clock::now() + *options.timeout);
  _state->refusal = metadataRefusal(options.metadata);
  if (!_state->refusal.empty()) return;
  for (const auto& [key, value] : options.metadata) _state->context.AddMetadata(key, value);
}

GrpcPendingCall::~GrpcPendingCall() {
  if (_state->started && !_state->finished) {
    // The coroutine waiting for this call is being destroyed: stop the call and make sure its late
    // completion resumes nothing.
    _state->abandoned = true;
    _state->context.TryCancel();
  }
}

int GrpcPendingCall::callsInFlight() {
  return static_cast<int>(liveCalls().size());
}

void GrpcPendingCall::cancelAll() {
  for (const auto& [key, weak] : liveCalls()) {
    if (const auto state = weak.lock()) state->context.TryCancel();
  }
}

void GrpcPendingCall::start(std::coroutine_handle<> waiter) {
  _state->waiter = waiter;
  _state->started = true;
  liveCalls().emplace(_state.get(), _state);
  bool ownBuffer = false;
  const grpc::Status encoded = _state->refusal.empty()
                                   ? grpc::SerializationTraits<google::protobuf::MessageLite>::Serialize(
                                         *_state->request, &_state->requestBytes, &ownBuffer)
                                   : grpc::Status(grpc::StatusCode::INTERNAL, _state->refusal);
  _state->request.reset();
  if (!encoded.ok()) {
    // Fails like a call the library refused: through the same queued completion.
    completionFor(_state)(encoded);
    return;
  }
  grpc::GenericStub(_state->channel)
      .UnaryCall(&_state->context, _state->path, grpc::StubOptions(), &_state->requestBytes,
                 &_state->replyBytes, completionFor(_state));
}

void GrpcPendingCall::finish() const {
  grpc::Status& status = _state->status;
  if (status.ok()) {
    bool decoded = false;
    if (_state->replyBytes.Valid()) {
      grpc::ProtoBufferReader reader(&_state->replyBytes);
      decoded = reader.status().ok() && _state->response->ParseFromZeroCopyStream(&reader);
    }
    _state->replyBytes.Clear();
    if (decoded) return;
    status =
        grpc::Status(grpc::StatusCode::INTERNAL, "the reply of " + _state->path + " does not decode as " +
                                                     _state->response->GetTypeName());
  }
  GrpcError::Metadata trailers;
  for (const auto& [key, value] : _state->context.GetServerTrailingMetadata()) {
    trailers.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
  throw GrpcError(static_cast<int>(status.error_code()), status.error_message(), status.error_details(),
                  std::move(trailers));
}
