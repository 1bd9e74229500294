#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

// Per-call options of a service stub operation. Empty options send the call with no deadline and no
// metadata; the API client chooses the deadline and the bearer token of every call.
struct GrpcCallOptions {
  // How long the call may take, counted from its start: the call's deadline. None: no deadline.
  std::optional<std::chrono::milliseconds> timeout;
  // Request metadata, key → value. Keys are made of a-z, 0-9, "-", "_" and "."; values are printable
  // ASCII unless the key ends in "-bin". A call with other metadata fails with status 13 unsent.
  std::map<std::string, std::string> metadata;
};
