// Planted: co_return inside a try block of a coroutine, also in a nested block and in a coroutine lambda
// inside a plain function. Every line marked "found" must be reported, and no other.
#include "fixture.h"

QCoro::Task<bool> update(Controller* c, Form form) {
  try {
    auto save = c->update(form);
    co_await std::move(save);
    co_return true;  // found
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<> load(Controller* c) {
  try {
    for (int page = 1;; ++page) {
      auto next = c->page(page);
      if (!co_await std::move(next)) {
        co_return;  // found
      }
    }
  } catch (const std::exception&) {
  }
}

void start(Controller* c) {
  auto run = [c]() -> QCoro::Task<int> {
    try {
      auto count = c->count();
      co_return co_await std::move(count);  // found
    } catch (...) {
    }
    co_return 0;
  };
  c->launch(run());
}
