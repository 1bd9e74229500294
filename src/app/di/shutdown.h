#pragma once

// gRPC runs threads of its own (pollers, timers, resolvers) from its first channel until its last object
// is gone. A process that reaches exit() with them still running races them through the static
// destructors: a crash or a double free after main has returned. Every program that may have talked to
// the service ends in this order instead: the locator's objects (the API clients with their channels and
// stubs, and whatever holds them) are released, then gRPC ends on this thread and waits for its threads.
// What gRPC itself still holds of the released channels is given up to two seconds to go first.
// Returns whether gRPC has ended; false when an object outside the locator still holds a channel, a
// server or a queue (gRPC then keeps running, as it did before).
bool shutdownServices();

// What the event loop leaves behind when it has ended, ended while the application object still exists:
// the routes still open are closed (their screens and controllers deleted, with what they hold of the
// services), the work on other threads is done and their threads joined, every call in flight is cancelled
// and its completion handled (its coroutine resumes with CANCELLED and lets its client go), work left to
// finish (core/finishing_work.h) ends, the objects queued for deletion are deleted, and the support log is
// written and its writer's thread joined. Without it a call answered after the application object is gone
// resumes nothing and keeps its channel, and gRPC with it, up to the exit. Waits at most two seconds for the
// calls and the work to finish; returns whether neither is left.
bool endPendingWork();

// Runs `End` when main's scope closes.
template <bool (*End)()>
class AtScopeEnd {
 public:
  AtScopeEnd() = default;
  ~AtScopeEnd() { End(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;
};

// Ends the pending work when main's scope closes. Declared right after the application object, it runs
// after the windows declared after it are gone and before the application object goes.
using PendingWorkEnd = AtScopeEnd<endPendingWork>;

// Ends the services when main's scope closes. Declared first in main, it runs after the windows and the
// application object declared after it are gone.
using ServicesShutdown = AtScopeEnd<shutdownServices>;
