#include "di/shutdown.h"

#include <grpc/grpc.h>

#include <cstdio>

#include "di/service_locator.h"

bool shutdownServices() {
  // A reference of our own keeps gRPC up while the last channels go, so that the last reference is
  // dropped here, on this thread, and not on one of gRPC's threads (which would end it in a detached
  // thread of its own, still running at exit).
  const bool running = grpc_is_initialized() != 0;
  if (running) grpc_init();
  getIt().releaseAll();
  if (!running) return true;
  grpc_shutdown_blocking();
  if (grpc_is_initialized() == 0) return true;
  std::fputs("gRPC is still in use at exit: a channel, server or queue outlived the services\n", stderr);
  return false;
}

ServicesShutdown::~ServicesShutdown() {
  shutdownServices();
}
