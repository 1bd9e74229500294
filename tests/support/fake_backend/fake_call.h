#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

namespace test {

// One call as the fake back end received it.
struct FakeCall {
  int order = 0;     // arrival order across all paths, from 0
  std::string path;  // "/zenmor.AuthService/Login"
  std::multimap<std::string, std::string> metadata;
  // What was left of the call's deadline when it arrived; none when the call had no deadline.
  std::optional<std::chrono::milliseconds> deadline;
  // The request decoded with the method's request type.
  std::shared_ptr<const google::protobuf::Message> request;
  std::string rawRequest;
  // When the request arrived, and when its answer went out (none while the call is held or running).
  std::chrono::steady_clock::time_point startedAt{};
  std::optional<std::chrono::steady_clock::time_point> endedAt{};
  // The response message that went out, serialized (shared: the record of calls is copied often), without
  // the bytes an appender added; none for a failed status and while unanswered.
  std::shared_ptr<const std::string> rawResponse{};

  // The first value of a metadata key.
  std::optional<std::string> header(std::string_view key) const {
    const auto it = metadata.find(std::string(key));
    if (it == metadata.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> authorization() const { return header("authorization"); }
  // The token of "authorization: Bearer <token>"; none without that header.
  std::optional<std::string> bearerToken() const {
    const auto value = authorization();
    const std::string_view prefix = "Bearer ";
    if (!value || value->compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return value->substr(prefix.size());
  }
  // The remaining deadline in seconds, fractions included.
  std::optional<double> deadlineSeconds() const {
    if (!deadline) return std::nullopt;
    return static_cast<double>(deadline->count()) / 1000.0;
  }
  // Whether the client gave the call a deadline of `seconds` (20, 45 or 180 for the client's calls).
  // gRPC sends a deadline rounded up to the units of its wire form, by up to a second at three minutes,
  // and a little of it has passed on arrival: so within a second either way.
  bool hasDeadlineOf(int seconds) const {
    const auto remaining = deadlineSeconds();
    return remaining && *remaining > seconds - 1.0 && *remaining <= seconds + 1.0;
  }

  // The decoded request as its generated type.
  template <typename T>
  const T& requestAs() const {
    const auto* typed = dynamic_cast<const T*>(request.get());
    if (!typed)
      throw std::logic_error("fake call " + path + ": the request is not a " + T::descriptor()->full_name());
    return *typed;
  }
};

}  // namespace test
