#include "di/shutdown.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThreadPool>

#include <grpc/grpc.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "api/pb/grpc_unary_call.h"
#include "core/finishing_work.h"
#include "core/support_log_writer.h"
#include "di/service_locator.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/session_services.h"
#include "helpers/utils/outside_image.h"

namespace {
// How long gRPC's own leftovers of the released channels may take to go. A connection attempt that
// failed on one of the service's addresses (the IPv6 address of a host that answers on IPv4 only) is
// dropped by its channel but lives on until its reconnect back-off runs out: about a second after a
// first failure.
constexpr std::chrono::milliseconds kLeftoversWait{2000};
constexpr std::chrono::milliseconds kLeftoversPoll{20};
// How long the cancelled calls may take to come back.
constexpr std::chrono::milliseconds kPendingWorkWait{2000};
}  // namespace

bool endPendingWork() {
  if (!QCoreApplication::instance()) return GrpcPendingCall::callsInFlight() == 0;
  // 1. The screens still open: the navigator outlives the window, and the controllers of its routes
  // and the cached issue lists hold the use cases, and through them the clients and their channel.
  NavigationService::navigatorKey().closeAll();
  SessionServices::instance().issueLists().disposeCachedInstances();
  // 2. The work on other threads (pictures being decoded, archives being read) is done and the pools'
  // threads joined, here rather than among the static destructors, where a thread still ending races
  // the process's own end. The coroutines that waited for it resume.
  endOutsidePictureWork();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  // 3. Calls in flight are cancelled, work left to finish ends, deletions are done.
  const QDeadlineTimer deadline(kPendingWorkWait);
  bool settled = false;
  for (;;) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settled = GrpcPendingCall::callsInFlight() == 0 && finishing_work::unfinished() == 0;
    if (settled || deadline.hasExpired()) break;
    // Again on every round: a resumed coroutine may start another call.
    GrpcPendingCall::cancelAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  // 4. The decoding threads, idle once no call is in flight, are joined; then the support log's entries,
  // those of the cancelled calls among them, are written and its writer's thread joined.
  GrpcPendingCall::endDecoding();
  endSupportLogWork();
  return settled;
}

bool shutdownServices() {
  // A reference of our own keeps gRPC up while the last channels go, so that the last reference is
  // dropped here, on this thread, and not on one of gRPC's threads (which would end it in a detached
  // thread of its own, still running at exit).
  const bool running = grpc_is_initialized() != 0;
  if (running) grpc_init();
  getIt().releaseAll();
  if (!running) return true;
  const auto deadline = std::chrono::steady_clock::now() + kLeftoversWait;
  for (;;) {
    // Ends gRPC here when ours was the last reference.
    grpc_shutdown_blocking();
    if (grpc_is_initialized() == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) break;
    // Held again while the leftovers go, so that the last reference stays ours. gRPC tells nobody when
    // its count falls, hence the polling.
    grpc_init();
    std::this_thread::sleep_for(kLeftoversPoll);
  }
  std::fputs("gRPC is still in use at exit: a channel, server or queue outlived the services\n", stderr);
  return false;
}
