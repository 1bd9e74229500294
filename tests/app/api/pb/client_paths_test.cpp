// Each generated operation reaches the path of its own method, whatever its name in other clients.

#include "api/pb/auth.client.h"
#include "api/pb/documents.client.h"
#include "api/pb/orgs.client.h"
#include "api/pb/units.client.h"
#include "api/pb/workspaces.client.h"
#include "api/pb/ws_orgs.client.h"
#include "api/pb/ws_units.client.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "api/pb/grpc_error.h"

#include "support/run_task.h"

namespace {

// Answers every method with the same reply bytes and notes the path. The empty reply decodes as any
// response message.
class PathRecorder final : public grpc::CallbackGenericService {
 public:
  explicit PathRecorder(std::string reply = {}) : _reply(std::move(reply)) {}

  // Returns a copy made under the lock, because gRPC's threads may append to the list while the
  // test thread looks at it.
  std::vector<std::string> paths() const {
    std::lock_guard lock(_mutex);
    return _paths;
  }

  // The path is noted before the reactor exists, so before any reply can go out: a caller that has
  // its reply finds its own path already in paths().
  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override {
    {
      std::lock_guard lock(_mutex);
      _paths.push_back(context->method());
    }
    // Nothing here keeps the pointer; the reactor deletes itself in OnDone.
    return new Reply(_reply);
  }

 private:
  class Reply final : public grpc::ServerGenericBidiReactor {
   public:
    // The read may start in the constructor, since gRPC holds back operations until the reactor is
    // bound to its call. The answer waits for the request to arrive.
    explicit Reply(const std::string& bytes) : _bytes(bytes), _reply(&_bytes, 1) { StartRead(&_request); }
    void OnReadDone(bool ok) override {
      if (ok) {
        StartWriteAndFinish(&_reply, grpc::WriteOptions(), grpc::Status::OK);
      } else {
        // A read that fails means the client ended its side without sending a message, so there is
        // nothing to answer.
        Finish(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "no request"));
      }
    }
    // gRPC calls this last, after every started operation has ended, so the buffers below outlive
    // the read and the write that use them.
    void OnDone() override { delete this; }

   private:
    grpc::ByteBuffer _request;
    // Must stay declared ahead of _reply: members are initialised in declaration order, and _reply
    // is built from this slice.
    grpc::Slice _bytes;
    grpc::ByteBuffer _reply;
  };

  const std::string _reply;
  mutable std::mutex _mutex;
  std::vector<std::string> _paths;
};

struct RecordingServer {
  explicit RecordingServer(std::string reply = {}) : recorder(std::move(reply)) {
    grpc::ServerBuilder builder;
    // Port 0 lets the system choose a free one. BuildAndStart writes the choice to `port`, so the
    // channel can be made only after it.
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    builder.RegisterCallbackGenericService(&recorder);
    server = builder.BuildAndStart();
    channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials());
  }
  // Calls still open after two seconds are cancelled. The members then go in reverse order, so the
  // recorder outlives the server that calls it.
  ~RecordingServer() { server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2)); }

  PathRecorder recorder;
  int port = 0;
  std::unique_ptr<grpc::Server> server;
  std::shared_ptr<grpc::Channel> channel;
};

TEST(ClientPathsTest, OperationsReachTheirOwnMethodPaths) {
  RecordingServer fake;
  ASSERT_TRUE(fake.server);
  PathRecorder& recorder = fake.recorder;
  const auto& channel = fake.channel;

  zenmor::AuthServiceClient auth(channel);
  zenmor::DocumentsServiceClient documents(channel);
  zenmor::OrgsServiceClient orgs(channel);
  zenmor::UnitsServiceClient units(channel);
  zenmor::WorkspaceServiceClient workspaces(channel);
  zenmor::WsOrgsServiceClient wsOrgs(channel);
  zenmor::WsUnitsServiceClient wsUnits(channel);

  struct Case {
    std::function<void()> call;
    const char* path;
  };
  const Case cases[] = {
      {[&] { test::runTask(orgs.delete_({})); }, "/zenmor.OrgsService/Delete"},
      {[&] { test::runTask(units.delete_({})); }, "/zenmor.UnitsService/Delete"},
      {[&] { test::runTask(wsOrgs.delete_({})); }, "/zenmor.WsOrgsService/Delete"},
      {[&] { test::runTask(workspaces.delete_({})); }, "/zenmor.WorkspaceService/Delete"},
      {[&] { test::runTask(documents.delete_({})); }, "/zenmor.DocumentsService/Delete"},
      {[&] { test::runTask(auth.oAuthStart({})); }, "/zenmor.AuthService/OAuthStart"},
      {[&] { test::runTask(wsUnits.listID({})); }, "/zenmor.WsUnitsService/ListID"},
      {[&] { test::runTask(workspaces.deActivate({})); }, "/zenmor.WorkspaceService/DeActivate"},
      {[&] { test::runTask(workspaces.updateMemberACL({})); }, "/zenmor.WorkspaceService/UpdateMemberACL"},
      {[&] { test::runTask(units.createJSON({})); }, "/zenmor.UnitsService/CreateJSON"},
      {[&] { test::runTask(orgs.listINNs({})); }, "/zenmor.OrgsService/ListINNs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_NO_THROW(c.call());
    // Stops the test before back() is called on an empty list, which is undefined.
    ASSERT_FALSE(recorder.paths().empty());
    // The calls run one at a time, so the last path is this case's. No two cases share a path, so
    // one left over from the case before cannot pass.
    EXPECT_EQ(recorder.paths().back(), c.path);
  }
}

TEST(ClientPathsTest, AReplyThatDoesNotDecodeFailsTheCall) {
  // The literal is split because "\x05ab" would be read as one long hex escape.
  RecordingServer fake(
      std::string("\x0a\x05"
                  "ab",
                  4));  // field 1 claims five bytes, has two
  ASSERT_TRUE(fake.server);
  zenmor::AuthServiceClient auth(fake.channel);
  // Stays empty when the call throws nothing, which the assertion after the catch reports.
  std::optional<GrpcError> error;
  try {
    test::runTask(auth.oAuthStart({}));
  } catch (const GrpcError& e) {
    error = e;
  }
  ASSERT_TRUE(error.has_value());
  // The server finished the call with OK, so this code can only come from the client's side.
  EXPECT_EQ(error->code(), static_cast<int>(grpc::StatusCode::INTERNAL));
  EXPECT_EQ(error->message(),
            "the reply of /zenmor.AuthService/OAuthStart does not decode as zenmor.OAuthStartResponse");
}

}  // namespace
