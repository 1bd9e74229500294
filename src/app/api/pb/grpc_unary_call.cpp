#include "api/pb/grpc_unary_call.h"

#include "api/pb/grpc_error.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include <google/protobuf/io/zero_copy_stream.h>
#include <google/protobuf/message_lite.h>
#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>

// What one call keeps alive until both gRPC and the waiting coroutine are done with it. gRPC reads the
// encoded request and the context and fills the reply buffer and the status; the decoding thread reads
// the reply and gives the decoding what it makes of it; everything else is touched on the UI thread
// only. Each hands the state on to the next through a queue, which orders what one wrote before the
// next reads it. The request is encoded on the UI thread and the reply decoded by us rather than by
// gRPC, so that a reply that does not decode fails the call (gRPC's callback calls would report it as a
// success with a half-filled message).
struct GrpcPendingCall::State {
  std::shared_ptr<grpc::ChannelInterface> channel;
  std::string path;  // declared before the context, which may refer to it until the call is gone
  std::shared_ptr<const google::protobuf::MessageLite> request;  // until it is encoded
  std::shared_ptr<GrpcReplyDecoding> decoding;
  grpc::ByteBuffer requestBytes;
  grpc::ByteBuffer replyBytes;
  grpc::ClientContext context;
  grpc::Status status;
  std::coroutine_handle<> waiter;
  std::string refusal;   // why the call cannot be sent; empty when it can
  bool decoded = false;  // the reply decoded (set on the decoding thread)
  bool large = false;    // a reply of more than kSmallReplyBytes (set on the decoding thread)
  bool started = false;
  bool finished = false;  // the completion has reached the UI thread
  // The waiting coroutine went away before the completion: set on the UI thread, read on the decoding
  // thread, which then leaves the reply undecoded.
  std::atomic<bool> abandoned{false};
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

// The program's own decoding threads, in two lanes: two threads for the replies of more than
// kSmallReplyBytes, so that one huge reply does not hold up the others, and two for the small ones, so
// that a small reply never waits behind two huge ones. Made on the UI thread (by the first call's start),
// which owns them.
QThreadPool& decodingPool(bool small) {
  static QThreadPool large;
  static QThreadPool smallReplies;
  static const bool named = [] {
    for (QThreadPool* pool : {&large, &smallReplies}) {
      pool->setMaxThreadCount(2);
      pool->setObjectName(QString::fromLatin1(GrpcPendingCall::kDecodingPoolName));
    }
    return true;
  }();
  Q_UNUSED(named);
  return small ? smallReplies : large;
}

// A reply's pieces as a stream the protocol's parser reads, where they lie.
class PiecesInputStream final : public google::protobuf::io::ZeroCopyInputStream {
 public:
  explicit PiecesInputStream(const std::vector<std::string_view>& pieces) : _pieces(pieces) {}

  bool Next(const void** data, int* size) override {
    while (_index < _pieces.size() && _offset == _pieces[_index].size()) {
      ++_index;
      _offset = 0;
    }
    if (_index == _pieces.size()) return false;
    const std::string_view piece = _pieces[_index];
    // The stream counts in int: a piece of more is handed over in parts.
    const std::size_t length = std::min<std::size_t>(piece.size() - _offset, std::size_t(1) << 30);
    *data = piece.data() + _offset;
    *size = int(length);
    _offset += length;
    _count += std::int64_t(length);
    return true;
  }
  // Only ever of what the last Next gave, which lies in the same piece.
  void BackUp(int count) override {
    _offset -= std::size_t(count);
    _count -= count;
  }
  bool Skip(int count) override {
    while (count > 0) {
      const void* data = nullptr;
      int size = 0;
      if (!Next(&data, &size)) return false;
      if (size > count) {
        BackUp(size - count);
        return true;
      }
      count -= size;
    }
    return true;
  }
  std::int64_t ByteCount() const override { return _count; }

 private:
  const std::vector<std::string_view>& _pieces;
  std::size_t _index = 0;
  std::size_t _offset = 0;  // within the piece of `_index`
  std::int64_t _count = 0;
};

// On the UI thread: the call is done with, and its coroutine resumes unless it is gone.
void completeOnTheUiThread(std::shared_ptr<GrpcPendingCall::State> posted) {
  const std::shared_ptr<GrpcPendingCall::State> state = std::move(posted);
  state->finished = true;
  liveCalls().erase(state.get());
  if (!state->abandoned && state->waiter) std::exchange(state->waiter, {}).resume();
  // What the caller made of a large reply and has let go of by now, here, is given back too, off this
  // thread.
  if (state->large) decodingPool(false).start([] { malloc_trim(0); });
}

// On a decoding thread: the reply decoded (unless its coroutine is gone) and its bytes let go, then the
// call handed to the UI thread. The state stays alive inside the queued call until the UI thread has
// seen it, and is let go there: what the call holds (its context and, through it, the channel) ends on
// the UI thread.
void decodeReply(std::shared_ptr<GrpcPendingCall::State> posted) {
  std::shared_ptr<GrpcPendingCall::State> state = std::move(posted);
  const std::size_t size = state->replyBytes.Valid() ? state->replyBytes.Length() : 0;
  state->large = size > GrpcPendingCall::kSmallReplyBytes;
  if (state->status.ok() && !state->abandoned.load()) {
    // The pieces share gRPC's slices, which go when both the buffer and they are let go.
    std::vector<grpc::Slice> slices;
    if (state->replyBytes.Valid() && state->replyBytes.Dump(&slices).ok()) {
      std::vector<std::string_view> pieces;
      pieces.reserve(slices.size());
      for (const grpc::Slice& slice : slices)
        pieces.emplace_back(reinterpret_cast<const char*>(slice.begin()), slice.size());
      GrpcReplyBytes reply(std::move(pieces), [&slices, &state] {
        slices.clear();
        state->replyBytes.Clear();
      });
      state->decoded = state->decoding->decodePieces(reply);
    }
  }
  state->replyBytes.Clear();
  // What a large reply's decoding freed stays with the allocator otherwise: its blocks, freed among
  // others still in use on this thread's and gRPC's threads' own heaps, kept the program hundreds of
  // megabytes larger for as long as it ran.
  if (state->large) malloc_trim(0);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {  // shutting down: nobody is left to resume
    keepPastTheApplication(std::move(state));
    return;
  }
  // The poster drops its own hold on a queued call only after posting it, which may well be after the
  // UI thread has run it: the queued function moves the state into a local of its own.
  QMetaObject::invokeMethod(
      app, [handed = std::move(state)]() mutable { completeOnTheUiThread(std::move(handed)); },
      Qt::QueuedConnection);
}

// The completion callback. It runs on a gRPC thread, so it only hands the status over to a decoding
// thread. What the call holds must not end on gRPC's thread: the last call of a channel the client has
// let go holds that channel, and a channel ending on one of the threads of gRPC's shared callback queue
// can end that queue from its own thread, which then reads the freed queue. gRPC drops its hold on this
// function after it has run, and the function has moved the state out by then.
std::function<void(grpc::Status)> completionFor(std::shared_ptr<GrpcPendingCall::State> state) {
  return [state = std::move(state)](grpc::Status status) mutable {
    std::shared_ptr<GrpcPendingCall::State> own = std::move(state);
    own->status = std::move(status);
    if (!QCoreApplication::instance()) {  // shutting down: nobody is left to resume
      keepPastTheApplication(std::move(own));
      return;
    }
    const bool small =
        !own->replyBytes.Valid() || own->replyBytes.Length() <= GrpcPendingCall::kSmallReplyBytes;
    decodingPool(small).start([handed = std::move(own)]() mutable { decodeReply(std::move(handed)); });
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

bool grpcParsePieces(google::protobuf::MessageLite& message, GrpcReplyBytes& reply) noexcept {
  try {
    PiecesInputStream stream(reply.pieces());
    const bool parsed = message.ParseFromZeroCopyStream(&stream);
    reply.letGo();
    return parsed;
  } catch (...) {  // out of memory at worst: the reply is not read
    return false;
  }
}

GrpcPendingCall::GrpcPendingCall(std::shared_ptr<grpc::ChannelInterface> channel, const char* path,
                                 std::shared_ptr<const google::protobuf::MessageLite> request,
                                 std::shared_ptr<GrpcReplyDecoding> decoding, const GrpcCallOptions& options)
    : _state(std::make_shared<State>()) {
  _state->channel = std::move(channel);
  _state->path = path;
  _state->request = std::move(request);
  _state->decoding = std::move(decoding);
  if (options.timeout) _state->context.set_deadline(std::chrono::system_clock::now() + *options.timeout);
  _state->refusal = metadataRefusal(options.metadata);
  if (!_state->refusal.empty()) return;
  for (const auto& [key, value] : options.metadata) _state->context.AddMetadata(key, value);
}

GrpcPendingCall::~GrpcPendingCall() {
  if (_state->started && !_state->finished) {
    // The coroutine waiting for this call is being destroyed: stop the call and make sure its late
    // completion is not decoded and resumes nothing.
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

void GrpcPendingCall::endDecoding() {
  decodingPool(false).waitForDone();
  decodingPool(true).waitForDone();
}

void GrpcPendingCall::start(std::coroutine_handle<> waiter) {
  decodingPool(true);  // made here, on the UI thread, before a completion hands them work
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
    if (_state->decoded) return;
    status =
        grpc::Status(grpc::StatusCode::INTERNAL,
                     "the reply of " + _state->path + " does not decode as " + _state->decoding->replyType());
  }
  GrpcError::Metadata trailers;
  for (const auto& [key, value] : _state->context.GetServerTrailingMetadata()) {
    trailers.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
  throw GrpcError(static_cast<int>(status.error_code()), status.error_message(), status.error_details(),
                  std::move(trailers));
}
