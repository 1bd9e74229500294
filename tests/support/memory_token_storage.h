#pragma once

#include <optional>
#include <stdexcept>

#include "core/token_storage.h"
#include "support/task_gate.h"

namespace test {

// An in-memory TokenStorage. Reads can be held at a gate, and the storage can refuse writes, as a
// keyring that cannot be reached does.
class MemoryTokenStorage : public TokenStorage {
 public:
  QCoro::Task<std::optional<TokenPair>> read() override {
    ++reads;
    if (readGate) co_await readGate->wait();
    if (!pair || pair->accessToken.isEmpty() || pair->refreshToken.isEmpty()) co_return std::nullopt;
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the stored pair.
    co_return std::optional<TokenPair>(pair);
  }
  QCoro::Task<> save(TokenPair newPair) override {
    if (refusing) throw std::runtime_error("token storage refused");
    pair = newPair;
    co_return;
  }
  QCoro::Task<> clear() override {
    if (refusing) throw std::runtime_error("token storage refused");
    pair.reset();
    co_return;
  }

  std::optional<TokenPair> pair;
  int reads = 0;
  bool refusing = false;
  TaskGate* readGate = nullptr;
};

}  // namespace test
