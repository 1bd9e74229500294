// Planted: braced temporaries and initializer lists inside the operand of co_await. Every line marked
// "found" must be reported, and no other.
#include "fixture.h"

QCoro::Task<> saveProduct(Controller* c, Form form) {
  co_await c->updateProduct({form.article, form.description, form.name});  // found
  co_await c->save(Options{.force = true});                                // found
  const int count = co_await c->count(QStringList{form.name});             // found
  co_await c->tag(form.id,                                      // an initializer list on the next line
                  {QStringLiteral("a"), QStringLiteral("b")});  // found
  if (co_await c->exists(Key{form.id})) co_return;              // found
}
