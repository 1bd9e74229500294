/*
 * Runs a real TLS gRPC server in the test process and answers calls from scripts or from the
 * service state. A call enters through the generic service as a heap-allocated reactor, which
 * reads and decodes the request and passes it to dispatch(); the answer is then built by resolve()
 * and leaves through the reactor's send(), at once or when a gate releases it. Tests script from
 * their own thread while gRPC threads serve, so the shared tables sit behind one non-recursive
 * mutex. It is let go before an answer is built or sent, because both of these take it again.
 */
#include "fake_backend/fake_backend.h"

#include "api/pb/schema_files.h"
#include "support/run_task.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace test {
namespace {

// The calls dispatch() lets through without a token. An entry must match gRPC's method path
// exactly, leading slash included; a method absent from the set is treated as needing a token.
const std::set<std::string>& publicMethods() {
  static const std::set<std::string> paths = {"/zenmor.AuthService/Login",
                                              "/zenmor.AuthService/Register",
                                              "/zenmor.AuthService/RefreshToken",
                                              "/zenmor.AuthService/VerifyEmail",
                                              "/zenmor.AuthService/OAuthStart",
                                              "/zenmor.AuthService/OAuthComplete",
                                              "/zenmor.AuthService/RequestPasswordReset",
                                              "/zenmor.AuthService/ResendVerificationEmail",
                                              "/zenmor.InfoService/GetAclInfo",
                                              "/zenmor.InfoService/GetAclWsInfo",
                                              "/zenmor.CheckService/Health",
                                              "/zenmor.LegalService/GetCurrentBundle"};
  return paths;
}

// Joins the slices of a received message into one string, since gRPC may deliver a message in
// several pieces. A buffer that cannot be dumped gives an empty string.
std::string toBytes(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string bytes;
  if (!buffer.Dump(&slices).ok()) return bytes;
  for (const grpc::Slice& slice : slices)
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  return bytes;
}

}  // namespace

// One call on the server: reads the request, then waits for one reply. It lives until gRPC is done
// with it (OnDone); a held call keeps it alive without keeping a gRPC thread.
class FakeCallReactor : public grpc::ServerGenericBidiReactor {
 public:
  FakeCallReactor(std::shared_ptr<FakeBackend::Impl> backend, grpc::GenericCallbackServerContext* context);

  void OnReadDone(bool ok) override;
  void OnCancel() override;
  void OnDone() override;

  // Sends the reply and finishes the call; later replies are ignored.
  void send(const FakeReply& reply);

  const FakeCall& call() const { return _call; }

 private:
  // Shared ownership, so that the tables this call uses stay alive until gRPC has finished with
  // the reactor.
  std::shared_ptr<FakeBackend::Impl> _backend;
  grpc::GenericCallbackServerContext* _context;
  // Null until the path is found among the known methods. The one reply sent before that is a
  // plain status, which does not look at it.
  const google::protobuf::MethodDescriptor* _method = nullptr;
  // Both buffers are members because gRPC fills or sends them after StartRead or
  // StartWriteAndFinish has returned; a local buffer would be gone by then.
  grpc::ByteBuffer _requestBuffer;
  grpc::ByteBuffer _responseBuffer;
  FakeCall _call;
  // Set by the first send(). A release, a cancellation and a stop can come from different threads,
  // and a gRPC call may be finished once.
  std::atomic<bool> _finished{false};
};

// The generic service of one server run. gRPC ties a generic service to the first server it is
// registered with, so every start makes a new one.
class FakeGenericService : public grpc::CallbackGenericService {
 public:
  explicit FakeGenericService(std::weak_ptr<FakeBackend::Impl> backend) : _backend(std::move(backend)) {}
  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override;

 private:
  // Weak because Impl owns the service; a shared pointer here would form a cycle and keep both
  // alive.
  std::weak_ptr<FakeBackend::Impl> _backend;
};

// Everything behind FakeBackend. Reactors and gates refer to it directly, so it is held by
// shared_ptr and can outlast a single call's use of it.
struct FakeBackend::Impl : std::enable_shared_from_this<FakeBackend::Impl> {
  // One path's gate. A path with no entry, or with an open one, lets calls through; `held` keeps
  // arrival order, oldest at the front.
  struct GateState {
    bool open = false;
    bool answerWhenAsked = false;
    std::deque<FakeCallReactor*> held;
  };

  // The initialisers rely on the order of the members: `authority` is declared before
  // `serverCertificate`, which it signs.
  explicit Impl(const FakeBackendOptions& options)
      : authority("Zenmor Test CA", options.certificateShape == CertificateShape::weakKey),
        serverCertificate(
            authority.issueServerCertificate(options.certificateNames, options.certificateShape)),
        port(options.port) {
    for (const google::protobuf::FileDescriptor* file : protocolSchemaFiles()) {
      for (int s = 0; s < file->service_count(); ++s) {
        const google::protobuf::ServiceDescriptor* service = file->service(s);
        for (int m = 0; m < service->method_count(); ++m) {
          const google::protobuf::MethodDescriptor* method = service->method(m);
          // The key has the form gRPC reports for a call, such as "/zenmor.AuthService/Login", so
          // an incoming path can be looked up as it stands.
          methods["/" + service->full_name() + "/" + method->name()] = method;
        }
      }
    }
  }

  // Does nothing when a server is already running. The certificate and authority are made once in
  // the constructor, so a client that trusts this back end still trusts it after a restart.
  void startServer() {
    std::lock_guard lock(mutex);
    if (server) return;
    grpc::SslServerCredentialsOptions tls(GRPC_SSL_DONT_REQUEST_CLIENT_CERTIFICATE);
    tls.pem_key_cert_pairs.push_back({serverCertificate.privateKey, serverCertificate.certificate});
    grpc::ServerBuilder builder;
    // Receives the port actually bound, and stays 0 when binding fails, which is why it is tested
    // along with the server below.
    int chosen = 0;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::SslServerCredentials(tls), &chosen);
    auto genericService = std::make_unique<FakeGenericService>(weak_from_this());
    builder.RegisterCallbackGenericService(genericService.get());
    // The service takes uploads of documents up to 25 MiB; gRPC's default stops at 4 MiB.
    builder.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    server = builder.BuildAndStart();
    if (!server || chosen == 0) {
      server.reset();
      throw std::runtime_error("fake back end: cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    service = std::move(genericService);
    // Keeps the bound port for the next start. With port 0 asked for and, say, 50123 chosen, a
    // stop and start listens on 50123 again, and clients keep their target.
    port = chosen;
    stopping = false;
  }

  // Takes the server and the held calls out under the lock, then answers and shuts down without
  // it. Queued replies, handlers, mutators, appenders and the gates' open or closed setting are
  // left as they were for the next start.
  void stopServer() {
    // The service outlives the server that calls it.
    std::unique_ptr<FakeGenericService> runningService;
    std::unique_ptr<grpc::Server> running;
    std::vector<FakeCallReactor*> held;
    {
      std::lock_guard lock(mutex);
      if (!server) return;
      running = std::move(server);
      runningService = std::move(service);
      // Set in the same locked section that empties the gates, so a call arriving later is not put
      // into a gate that nobody will empty.
      stopping = true;
      for (auto& [path, gate] : gates) {
        held.insert(held.end(), gate.held.begin(), gate.held.end());
        gate.held.clear();
      }
      prepared.clear();
    }
    // Held calls are answered before Shutdown, which would otherwise wait for them until its
    // deadline. send() locks the mutex through ended(), so this loop has to run outside the lock.
    for (FakeCallReactor* reactor : held) {
      reactor->send(FakeReply::status(grpc::StatusCode::UNAVAILABLE, "fake back end stopped"));
    }
    // Calls still running get two seconds to end before gRPC cancels them; Wait then blocks until
    // the server is done.
    running->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    running->Wait();
  }

  // Arrival of a decoded request: record it, check its token, then hold or answer it.
  void dispatch(FakeCallReactor* reactor, FakeCall& call) {
    {
      std::lock_guard lock(mutex);
      // `call` is the reactor's own object, and the record receives a copy. The order number is
      // set first so that both carry it and ended() can find the copy later. Recording comes
      // before the token check, so refused calls are counted too.
      call.order = nextOrder++;
      call.startedAt = std::chrono::steady_clock::now();
      calls.push_back(call);
    }
    std::optional<FakeCaller> caller;
    // A refusal is sent straight away: it does not wait at a gate and uses up no queued reply.
    if (tokenCheck.load() && !isPublicMethod(call.path)) {
      auto checked = state.authenticate(call.authorization());
      if (auto* refusal = std::get_if<FakeReply>(&checked)) {
        reactor->send(*refusal);
        return;
      }
      caller = std::get<FakeCaller>(std::move(checked));
    } else if (!isPublicMethod(call.path) && call.authorization()) {
      // Without the check a known token still names its caller, so the state can answer.
      auto checked = state.authenticate(call.authorization());
      if (auto* known = std::get_if<FakeCaller>(&checked)) caller = *known;
    }
    // True when the gate wants the answer made on arrival. The answer is then built without the
    // lock and held further down.
    bool answerNow = false;
    {
      std::lock_guard lock(mutex);
      // While stopping nothing is held any more: resolve() answers UNAVAILABLE.
      const auto gate = gates.find(call.path);
      // Looking at the gate and joining its queue happen under one lock, so a release cannot slip
      // in between and leave the call behind.
      if (!stopping && gate != gates.end() && !gate->second.open) {
        if (!gate->second.answerWhenAsked) {
          gate->second.held.push_back(reactor);
          // The caller is kept with the held call because the answer is worked out at release,
          // long after this function has returned.
          callers[reactor] = caller;
          return;
        }
        answerNow = true;
      }
    }
    FakeReply reply = resolve(reactor, caller);
    if (answerNow) {
      // The gate is looked up again because it may have been opened, or the server stopped, while
      // the answer was being made. In that case the answer goes out at once.
      std::lock_guard lock(mutex);
      const auto gate = gates.find(call.path);
      if (!stopping && gate != gates.end() && !gate->second.open) {
        gate->second.held.push_back(reactor);
        prepared.insert_or_assign(reactor, std::move(reply));
        return;
      }
    }
    reactor->send(std::move(reply));
  }

  // The answer of the call with that arrival order went out now.
  void ended(int order, const FakeReply& reply) {
    std::lock_guard lock(mutex);
    for (FakeCall& recorded : calls) {
      if (recorded.order != order) continue;
      recorded.endedAt = std::chrono::steady_clock::now();
      if (reply.isMessage())
        recorded.rawResponse = std::make_shared<const std::string>(reply.recordedBytes());
    }
  }

  // Outermost of three layers: resolveUnchanged() picks the answer, resolveMutated() edits it as a
  // message, and this one appends raw bytes. Appending comes last because the mutator decodes and
  // re-encodes the answer, which would mean parsing every added row.
  FakeReply resolve(FakeCallReactor* reactor, const std::optional<FakeCaller>& caller) {
    FakeReply reply = resolveMutated(reactor, caller);
    const FakeCall& call = reactor->call();
    // Copied under the lock and called without it, so the test's function may use the back end
    // itself and does not block other calls. Mutators and handlers are treated the same way.
    Appender appender;
    {
      std::lock_guard lock(mutex);
      if (auto it = appenders.find(call.path); it != appenders.end()) appender = it->second;
    }
    if (!appender || (!reply.isMessage() && reply.code() != grpc::StatusCode::OK)) return reply;
    // An OK status carries no message to append to, so an empty one of the method's response type
    // takes its place. A failed status has already been returned unchanged.
    if (!reply.isMessage()) {
      const auto method = methods.find(call.path);
      if (method == methods.end()) return reply;
      reply = FakeReply::message(*google::protobuf::MessageFactory::generated_factory()->GetPrototype(
          method->second->output_type()));
    }
    try {
      // Works because protobuf merges repeated fields across an encoding: a list of 2 rows
      // followed by the bytes of 3 more decodes as 5 rows.
      reply.withAppended(appender(call));
    } catch (const std::exception& error) {
      return FakeReply::status(grpc::StatusCode::INTERNAL,
                               std::string("fake appender failed: ") + error.what());
    }
    return reply;
  }

  // Decodes the chosen answer into the method's response type, lets the mutator edit it and
  // encodes it again. An OK status without a message gives the mutator an empty response to fill.
  FakeReply resolveMutated(FakeCallReactor* reactor, const std::optional<FakeCaller>& caller) {
    FakeReply reply = resolveUnchanged(reactor, caller);
    const FakeCall& call = reactor->call();
    Mutator mutator;
    {
      std::lock_guard lock(mutex);
      if (auto it = mutators.find(call.path); it != mutators.end()) mutator = it->second;
    }
    if (!mutator || (!reply.isMessage() && reply.code() != grpc::StatusCode::OK)) return reply;
    const auto method = methods.find(call.path);
    if (method == methods.end()) return reply;
    const google::protobuf::Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(method->second->output_type());
    std::unique_ptr<google::protobuf::Message> response(prototype->New());
    if (reply.isMessage() && !response->ParseFromString(reply.responseBytes()))
      return FakeReply::status(grpc::StatusCode::INTERNAL,
                               "fake back end: the answer to mutate does not decode");
    try {
      mutator(*response, call);
    } catch (const std::exception& error) {
      return FakeReply::status(grpc::StatusCode::INTERNAL,
                               std::string("fake mutator failed: ") + error.what());
    }
    FakeReply changed = FakeReply::message(*response);
    // The changed reply is a new object, so the trailers of the first one have to be carried over
    // by hand.
    for (const auto& [key, value] : reply.trailers()) changed.withTrailer(key, value);
    return changed;
  }

  // Picks the answer by precedence: queued reply, handler, state, empty OK. An exception from a
  // handler or the state becomes INTERNAL with its text, so it does not escape into a gRPC thread.
  FakeReply resolveUnchanged(FakeCallReactor* reactor, const std::optional<FakeCaller>& caller) {
    const FakeCall& call = reactor->call();
    Handler handler;
    {
      std::lock_guard lock(mutex);
      // Tested before the queue, so a call that arrives during a stop does not use up a reply
      // meant for after the restart.
      if (stopping) return FakeReply::status(grpc::StatusCode::UNAVAILABLE, "fake back end stopped");
      if (auto queue = queues.find(call.path); queue != queues.end() && !queue->second.empty()) {
        FakeReply reply = std::move(queue->second.front());
        // A queued reply is taken when the answer is made, not when the call arrives. With r1 and
        // r2 queued and calls A and B held by a gate that answers on release, releasing B first
        // gives it r1; with whenAsked, A drew r1 and B r2 on arrival.
        queue->second.pop_front();
        return reply;
      }
      if (auto it = handlers.find(call.path); it != handlers.end()) handler = it->second;
    }
    try {
      if (handler) return handler(call);
      if (auto answer = state.answer(call, caller ? &*caller : nullptr)) return std::move(*answer);
    } catch (const std::exception& error) {
      return FakeReply::status(grpc::StatusCode::INTERNAL,
                               std::string("fake handler failed: ") + error.what());
    }
    // send() turns an OK status without a message into an empty response.
    return FakeReply::status(grpc::StatusCode::OK);
  }

  // Takes one held call, or all of them, out of the gate and answers them after unlocking. With A,
  // B, C held in that order, the default releases A, `newest` releases C, and `all` answers A, B,
  // C in turn.
  void releaseHeld(const std::string& path, bool all, bool newest = false) {
    std::vector<std::pair<FakeCallReactor*, std::optional<FakeCaller>>> released;
    std::map<FakeCallReactor*, FakeReply> answered;
    {
      std::lock_guard lock(mutex);
      GateState& gate = gates[path];
      // Opened in the same locked section that drains the queue: a call arriving at this moment is
      // either drained here or finds the gate open.
      if (all) gate.open = true;
      while (!gate.held.empty()) {
        FakeCallReactor* reactor = newest ? gate.held.back() : gate.held.front();
        newest ? gate.held.pop_back() : gate.held.pop_front();
        released.emplace_back(reactor, callers[reactor]);
        callers.erase(reactor);
        // Present when the gate answers on arrival; that reply is sent as it was made then. Other
        // calls are resolved below, against the state as it is at release.
        if (auto it = prepared.find(reactor); it != prepared.end()) {
          answered.insert_or_assign(reactor, std::move(it->second));
          prepared.erase(it);
        }
        if (!all) break;
      }
    }
    // The reactor pointers are still valid here: gRPC calls OnDone, which deletes the reactor,
    // after the call has been finished, and a call taken from a gate is finished by whoever took
    // it.
    for (auto& [reactor, caller] : released) {
      auto it = answered.find(reactor);
      reactor->send(it != answered.end() ? std::move(it->second) : resolve(reactor, caller));
    }
  }

  // A held call whose client gave up is answered at once, so that gRPC can let it go.
  void cancelled(FakeCallReactor* reactor) {
    // Tells a call found in a gate from one already taken out, which is answered by the release or
    // stop that took it.
    bool wasHeld = false;
    {
      std::lock_guard lock(mutex);
      for (auto& [path, gate] : gates) {
        for (auto it = gate.held.begin(); it != gate.held.end(); ++it) {
          if (*it == reactor) {
            gate.held.erase(it);
            wasHeld = true;
            // The erase has invalidated the iterator, so the inner loop must end here.
            break;
          }
        }
      }
      callers.erase(reactor);
      prepared.erase(reactor);
    }
    if (wasHeld) reactor->send(FakeReply::status(grpc::StatusCode::CANCELLED, "cancelled by the client"));
  }

  CertificateAuthority authority;
  PemCertificate serverCertificate;
  // Filled in the constructor and unchanged afterwards, which is why gRPC threads read it without
  // the mutex.
  std::map<std::string, const google::protobuf::MethodDescriptor*> methods;
  // Guarded by its own lock, not by the mutex below.
  FakeServiceState state;
  // Atomic because dispatch() reads it outside the mutex while a test may switch it.
  std::atomic<bool> tokenCheck{true};

  // Guards the members that follow it.
  mutable std::mutex mutex;
  std::unique_ptr<grpc::Server> server;
  std::unique_ptr<FakeGenericService> service;
  int port;
  // True from a stop until the next successful start.
  bool stopping = false;
  int nextOrder = 0;
  std::vector<FakeCall> calls;
  std::map<std::string, std::deque<FakeReply>> queues;
  std::map<std::string, Handler> handlers;
  std::map<std::string, Mutator> mutators;
  std::map<std::string, Appender> appenders;
  std::map<std::string, GateState> gates;
  // Whom each held call speaks for, empty when it has no known caller. An entry goes when its call
  // is released or cancelled.
  std::map<FakeCallReactor*, std::optional<FakeCaller>> callers;
  // The answers of held calls made as they arrived (gates that answer when asked).
  std::map<FakeCallReactor*, FakeReply> prepared;
};

// Starts the call's work itself: an unknown path is refused here without reading the request or
// recording the call; for a known one the read begins, and OnReadDone() carries on.
FakeCallReactor::FakeCallReactor(std::shared_ptr<FakeBackend::Impl> backend,
                                 grpc::GenericCallbackServerContext* context)
    : _backend(std::move(backend)), _context(context) {
  _call.path = context->method();
  const auto it = _backend->methods.find(_call.path);
  if (it == _backend->methods.end()) {
    send(FakeReply::status(grpc::StatusCode::UNIMPLEMENTED, "fake back end: no method " + _call.path));
    return;
  }
  _method = it->second;
  for (const auto& [key, value] : context->client_metadata()) {
    // gRPC's string references are not null-terminated, so the length has to be passed along.
    _call.metadata.emplace(std::string(key.data(), key.size()), std::string(value.data(), value.size()));
  }
  const auto deadline = context->deadline();
  // The maximum time point means the client set no deadline, and the field keeps its default.
  // Otherwise it stores the time left on arrival: a client limit of 20 s is recorded as slightly
  // under 20000 ms.
  if (deadline != std::chrono::system_clock::time_point::max()) {
    _call.deadline =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::system_clock::now());
  }
  StartRead(&_requestBuffer);
}

void FakeCallReactor::OnReadDone(bool ok) {
  // False when the stream ended or broke before a request message came.
  if (!ok) {
    send(FakeReply::status(grpc::StatusCode::INTERNAL, "fake back end: no request message"));
    return;
  }
  _call.rawRequest = toBytes(_requestBuffer);
  const google::protobuf::Message* prototype =
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(_method->input_type());
  // Shared because the record of calls copies FakeCall, and the copies can then refer to one
  // decoded request.
  std::shared_ptr<google::protobuf::Message> request(prototype->New());
  if (!request->ParseFromString(_call.rawRequest)) {
    send(FakeReply::status(grpc::StatusCode::INTERNAL, "fake back end: the request does not decode as " +
                                                           _method->input_type()->full_name()));
    return;
  }
  // Set before dispatch() because send() takes a non-null request as the sign that the call was
  // recorded. Calls refused earlier have no order number of their own to report.
  _call.request = std::move(request);
  _backend->dispatch(this, _call);
}

void FakeCallReactor::OnCancel() {
  _backend->cancelled(this);
}

void FakeCallReactor::OnDone() {
  // The last callback for this call. CreateReactor() made the object with new and nothing else
  // deletes it.
  delete this;
}

// The exchange lets exactly one caller through, even when two threads reply at the same moment.
void FakeCallReactor::send(const FakeReply& reply) {
  if (_finished.exchange(true)) return;
  // Recorded before anything is sent, so a test that has seen the answer also finds its end time
  // and response in the record.
  if (_call.request) _backend->ended(_call.order, reply);  // recorded calls only
  // Trailers have to be added before the call is finished, as they travel with the final status.
  for (const auto& [key, value] : reply.trailers()) _context->AddTrailingMetadata(key, value);
  if (reply.isMessage() || reply.code() == grpc::StatusCode::OK) {
    std::string bytes;
    if (reply.isMessage()) {
      const std::string expected = _method->output_type()->full_name();
      // A reply scripted with the wrong message type could still decode on the client as odd data.
      // Refusing it with both type names points the test at its own script.
      if (reply.responseType() != expected) {
        Finish(grpc::Status(grpc::StatusCode::INTERNAL, "fake back end: scripted a " + reply.responseType() +
                                                            " for " + _call.path + ", which answers " +
                                                            expected));
        return;
      }
      bytes = reply.responseBytes();
    }
    // With no message, `bytes` is empty, and zero bytes are the encoding of a protobuf message
    // with no field set.
    grpc::Slice slice(bytes);
    _responseBuffer = grpc::ByteBuffer(&slice, 1);
    StartWriteAndFinish(&_responseBuffer, grpc::WriteOptions(), grpc::Status::OK);
    return;
  }
  // The third argument carries the encoded error details that a client reads beside the code and
  // text.
  Finish(grpc::Status(reply.code(), reply.statusMessage(), reply.encodedDetails()));
}

grpc::ServerGenericBidiReactor* FakeGenericService::CreateReactor(
    grpc::GenericCallbackServerContext* context) {
  return new FakeCallReactor(_backend.lock(), context);
}

// --- FakeBackend -------------------------------------------------------------------------------------

FakeBackend::FakeBackend(FakeBackendOptions options) : _impl(std::make_shared<Impl>(options)) {
  _impl->startServer();
}

// Stopping answers the held calls and waits for the server, so tests need not release their gates
// first. A FakeGate kept beyond this point holds a weak pointer and does nothing.
FakeBackend::~FakeBackend() {
  _impl->stopServer();
}

int FakeBackend::port() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->port;
}

std::string FakeBackend::target() const {
  return "127.0.0.1:" + std::to_string(port());
}

const std::string& FakeBackend::caCertificatePem() const {
  return _impl->authority.certificatePem();
}

std::shared_ptr<grpc::Channel> FakeBackend::channel(const std::string& rootCertificatesPem) const {
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = rootCertificatesPem.empty() ? caCertificatePem() : rootCertificatesPem;
  return grpc::CreateChannel(target(), grpc::SslCredentials(tls));
}

void FakeBackend::stop() {
  _impl->stopServer();
}

void FakeBackend::start() {
  _impl->startServer();
}

bool FakeBackend::isRunning() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->server != nullptr;
}

void FakeBackend::queueReply(const std::string& path, FakeReply reply) {
  std::lock_guard lock(_impl->mutex);
  _impl->queues[path].push_back(std::move(reply));
}

void FakeBackend::queueReply(const std::string& path, const google::protobuf::Message& response) {
  queueReply(path, FakeReply::message(response));
}

// Replaces an earlier handler for the path. A call that has already copied the old one still
// finishes with it.
void FakeBackend::setHandler(const std::string& path, Handler handler) {
  std::lock_guard lock(_impl->mutex);
  _impl->handlers[path] = std::move(handler);
}

void FakeBackend::clearHandler(const std::string& path) {
  std::lock_guard lock(_impl->mutex);
  _impl->handlers.erase(path);
}

void FakeBackend::setResponseMutator(const std::string& path, Mutator mutator) {
  std::lock_guard lock(_impl->mutex);
  _impl->mutators[path] = std::move(mutator);
}

void FakeBackend::clearResponseMutator(const std::string& path) {
  std::lock_guard lock(_impl->mutex);
  _impl->mutators.erase(path);
}

void FakeBackend::setResponseAppender(const std::string& path, Appender appender) {
  std::lock_guard lock(_impl->mutex);
  _impl->appenders[path] = std::move(appender);
}

void FakeBackend::clearResponseAppender(const std::string& path) {
  std::lock_guard lock(_impl->mutex);
  _impl->appenders.erase(path);
}

// Closing again an existing gate keeps the calls it holds. A new `answers` value applies to later
// arrivals; calls already held keep the answer prepared for them, or are resolved at release.
FakeGate FakeBackend::gate(const std::string& path, GateAnswers answers) {
  std::lock_guard lock(_impl->mutex);
  _impl->gates[path].open = false;
  _impl->gates[path].answerWhenAsked = answers == GateAnswers::whenAsked;
  return FakeGate(_impl, path);
}

void FakeBackend::setTokenCheck(bool enabled) {
  _impl->tokenCheck = enabled;
}

// Returns a copy, so the test can inspect it while further calls arrive. End time and response are
// missing from calls not yet answered at that moment.
std::vector<FakeCall> FakeBackend::calls() const {
  std::lock_guard lock(_impl->mutex);
  return _impl->calls;
}

std::vector<FakeCall> FakeBackend::calls(const std::string& path) const {
  std::lock_guard lock(_impl->mutex);
  std::vector<FakeCall> matching;
  for (const FakeCall& call : _impl->calls) {
    if (call.path == path) matching.push_back(call);
  }
  return matching;
}

std::optional<FakeCall> FakeBackend::lastCall(const std::string& path) const {
  std::lock_guard lock(_impl->mutex);
  // Searched from the back, so the newest arrival on the path wins.
  for (auto it = _impl->calls.rbegin(); it != _impl->calls.rend(); ++it) {
    if (it->path == path) return *it;
  }
  return std::nullopt;
}

int FakeBackend::callCount(const std::string& path) const {
  return static_cast<int>(calls(path).size());
}

int FakeBackend::callCount() const {
  std::lock_guard lock(_impl->mutex);
  return static_cast<int>(_impl->calls.size());
}

bool FakeBackend::waitForCalls(int count, std::chrono::milliseconds timeout) const {
  // The mutex is taken for each count and not across the wait; otherwise the gRPC threads could
  // not record the calls being waited for.
  return waitUntil([&] { return callCount() >= count; }, timeout);
}

bool FakeBackend::waitForCalls(const std::string& path, int count, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return callCount(path) >= count; }, timeout);
}

void FakeBackend::clearCalls() {
  std::lock_guard lock(_impl->mutex);
  _impl->calls.clear();
  // Numbering restarts with the record, so the next call has order 0.
  _impl->nextOrder = 0;
}

FakeServiceState& FakeBackend::state() {
  return _impl->state;
}

std::vector<std::string> FakeBackend::methodPaths() const {
  std::vector<std::string> paths;
  // The map is sorted by key, so the paths come out in alphabetical order.
  for (const auto& [path, method] : _impl->methods) paths.push_back(path);
  return paths;
}

bool FakeBackend::isPublicMethod(const std::string& path) {
  return publicMethods().count(path) > 0;
}

// --- FakeGate ----------------------------------------------------------------------------------------

FakeGate::FakeGate(std::weak_ptr<FakeBackend::Impl> backend, std::string path)
    : _backend(std::move(backend)), _path(std::move(path)) {}

int FakeGate::heldCount() const {
  const auto backend = _backend.lock();
  if (!backend) return 0;
  std::lock_guard lock(backend->mutex);
  // Uses find so that asking for the count does not create a gate entry.
  const auto it = backend->gates.find(_path);
  return it == backend->gates.end() ? 0 : static_cast<int>(it->second.held.size());
}

bool FakeGate::waitForHeld(int count, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return heldCount() >= count; }, timeout);
}

void FakeGate::releaseOne() {
  if (const auto backend = _backend.lock()) backend->releaseHeld(_path, false);
}

void FakeGate::releaseNewest() {
  if (const auto backend = _backend.lock()) backend->releaseHeld(_path, false, true);
}

void FakeGate::release() {
  // Opens the gate as well as emptying it; it stays open until FakeBackend::gate() closes the path
  // again.
  if (const auto backend = _backend.lock()) backend->releaseHeld(_path, true);
}

}  // namespace test
