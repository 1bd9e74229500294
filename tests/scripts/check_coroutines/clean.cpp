// Clean: the safe forms, and look-alikes the check must not take for the unsafe shapes.
#include "fixture.h"

// Its copied shared_ptr keeps the state alive for as long as the awaiter made from it.
struct Awaitable {
  auto operator co_await() const { return Awaiter{_state}; }
  std::shared_ptr<State> _state;
};

QCoro::Task<bool> saveProduct(QPointer<Controller> c, Form form) {
  // A comment may say co_await c->updateProduct({form.article}); and a try { co_return true; } freely.
  const QString text = QStringLiteral("co_await f({1}); try { co_return; }");
  // A lone brace in a character literal and the digit separators below would upset a scan that
  // counts braces or pairs quotes.
  const char quote = '{';
  const int million = 1'000'000;
  const Options options{.force = true};
  // The lambda is a named local, so its captures stay in the coroutine frame while the retries are
  // awaited.
  auto step = [c] { return c->load(); };
  co_await runWithRetry(step);
  Update update{form.article, form.description};
  bool saved = false;
  try {
    auto save = c->updateProduct(update);
    co_await std::move(save);
    co_await guard(c->save(options));
    // The index followed by a call resembles a lambda's opening, yet no lambda is made here.
    const int first = co_await c->handlers()[0](text);
    saved = first == million && quote != '}';
  } catch (const ControllerClosed&) {
    // A handler lies outside its try block.
    co_return false;
  } catch (...) {
    saved = false;
  }
  if (co_await c->exists(form.id)) {
    co_return saved;
  }
  std::optional<QString> found = co_await c->find(form.id);
  if (found) c->rows.append({form.id, *found});
  co_return saved;
}

void start(Controller* c) {
  try {
    // The enclosing try belongs to start, not to this lambda's own coroutine body.
    auto run = [c]() -> QCoro::Task<int> {
      auto count = c->count();
      co_return co_await std::move(count);
    };
    c->launch(run());
  } catch (...) {
  }
}

[[nodiscard]] QCoro::Task<QString> raw(Controller* c) {
  const QString pattern = QStringLiteral(R"(co_await x({1}); try { co_return; })");
  auto lookup = c->lookup(pattern);
  co_return co_await std::move(lookup);
}
