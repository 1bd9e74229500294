// Planted: lambdas made inside the operand of co_await. Every line marked "found" must be reported, and
// no other.
#include "fixture.h"

QCoro::Task<> reload(Controller* c) {
  co_await runWithRetry([c] { return c->load(); });  // found
  const QString text = co_await c->call(QStringLiteral("List"), c->options(),
                                        [](const Reply& reply) { return reply.text(); });      // found
  co_await c->each(c->ids(), [&](int id) mutable -> QCoro::Task<> { co_await c->drop(id); });  // found
  co_return co_await c->map(c->handlers()[0], [=]() { return 1; });                            // found
}
