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
  QCoro::Task<std::optional<TokenPairModel>> read() override {
    ++reads;
    if (readGate) co_await readGate->wait();
    if (!pair || pair->accessToken.isEmpty() || pair->refreshToken.isEmpty()) co_return std::nullopt;
    co_return pair;
  }
  QCoro::Task<> save(TokenPairModel newPair) override {
    if (refusing) throw std::runtime_error("token storage refused");
    pair = newPair;
    co_return;
  }
  QCoro::Task<> clear() override {
    if (refusing) throw std::runtime_error("token storage refused");
    pair.reset();
    co_return;
  }

  std::optional<TokenPairModel> pair;
  int reads = 0;
  bool refusing = false;
  TaskGate* readGate = nullptr;
};

}  // namespace test
