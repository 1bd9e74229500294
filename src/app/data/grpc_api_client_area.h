#pragma once

class GrpcApiCalls;

// The base of GrpcApiClient's area classes (GrpcAuthApi, GrpcWsStocksApi …): each area class implements
// the operations of one service in its own header and source, and reaches the channel, the stubs and
// the call frame through `_grpc()`, which GrpcApiClient gives once for all of them.
class GrpcArea {
 protected:
  ~GrpcArea() = default;
  virtual GrpcApiCalls& _grpc() const = 0;
};
