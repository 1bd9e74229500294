#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A one-shot answer that one coroutine awaits and some later event gives. Copies share the same
// answer. Only the first answer counts; the waiting coroutine resumes inside answer(), so the code
// that answers must not rely on anything the resumed coroutine may destroy.
//
// Whoever holds a PendingAnswer must answer it eventually: a coroutine that awaits an answer that
// never comes stays suspended for good.
template <typename T>
class PendingAnswer {
 public:
  PendingAnswer() : _state(std::make_shared<State>()) {}

  bool isAnswered() const { return _state->value.has_value(); }

  // Gives the answer; false when one was given already (the new one is dropped).
  bool answer(T value) const {
    if (_state->value) return false;
    _state->value.emplace(std::move(value));
    if (auto waiter = std::exchange(_state->waiter, {})) waiter.resume();
    return true;
  }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<typename PendingAnswer::State> state;
      bool await_ready() const noexcept { return state->value.has_value(); }
      void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
      T await_resume() { return std::move(*state->value); }
    };
    return Awaiter{_state};
  }

 private:
  struct State {
    std::optional<T> value;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<State> _state;
};
