#pragma once

#include <QtGlobal>

#include <vector>

// Where a start spends its time: named spans on the monotonic clock, recorded by the steps of start-up
// (the preference store, the keyring, the translations, the fonts, the pictures, the trusted roots, the
// first screen) and read by the start-up benchmark's probe once the first screen has been drawn. Only the
// first kCapacity spans of a process are kept; later ones cost a clock read and are dropped.
namespace startup_timeline {

inline constexpr int kCapacity = 64;

// Stage names, as the benchmark groups them.
inline constexpr const char* kSettings = "settings";
inline constexpr const char* kKeyring = "keyring";
inline constexpr const char* kTranslations = "translations";
inline constexpr const char* kFonts = "fonts";
inline constexpr const char* kImages = "images";
inline constexpr const char* kTlsRoots = "tls roots";
// gRPC started and the channel made, its trusted roots parsed.
inline constexpr const char* kChannel = "channel";
inline constexpr const char* kFirstScreen = "first screen";

struct Span {
  const char* stage = nullptr;
  qint64 beginNs = 0;
  qint64 endNs = 0;
};

// Nanoseconds on the monotonic clock (CLOCK_MONOTONIC).
qint64 nowNs();

// Keeps a span (any thread); dropped once kCapacity spans are kept.
void record(const char* stage, qint64 beginNs, qint64 endNs);

// The spans kept so far, in the order they ended.
std::vector<Span> spans();

// Records the span from its construction to its end.
class Scope {
 public:
  explicit Scope(const char* stage) : _stage(stage), _beginNs(nowNs()) {}
  ~Scope() { record(_stage, _beginNs, nowNs()); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  const char* _stage;
  qint64 _beginNs;
};

}  // namespace startup_timeline
