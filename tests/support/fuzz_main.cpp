// The driver of every fuzz target (a `*_fuzz.cpp` holding LLVMFuzzerTestOneInput) when it runs under
// CTest: each file of the seed corpus once, then a fixed number of inputs made from those seeds by
// random mutation. The generator's seed is fixed, so a failing run fails again the same way.
//
//   fuzz_<name> [--runs=N] [--max-len=N] [--seed=N] [--input-timeout=SECONDS] [CORPUS_DIR ...]
//
// One input that runs longer than the input timeout (120 s by default; 0 turns it off) ends the
// program at once, naming the input, so that a hang shows within minutes however many inputs remain.
//
// With clang and its fuzzer runtime the same files are also built as libFuzzer programs, which bring
// their own main; this one is only for the test command.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Interesting bytes that parsers of text formats split on.
constexpr uint8_t kTokens[] = {'\n', '\r', '\t', ' ', '"', '\'', '\\', '[',  ']',  '(',
                               ')',  '{',  '}',  '<', '>', '*',  '_',  '`',  '#',  '|',
                               '-',  ':',  ';',  ',', '=', '/',  0,    0xff, 0x80, 0xd0};

Bytes mutate(Bytes input, std::mt19937_64& rng, size_t maxLen) {
  const int steps = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < steps; ++i) {
    const size_t size = input.size();
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (size) input[rng() % size] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (size) input[rng() % size] = static_cast<uint8_t>(rng());
        break;
      case 2:  // insert a token
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(size ? rng() % (size + 1) : 0),
                     kTokens[rng() % std::size(kTokens)]);
        break;
      case 3:  // erase a run
        if (size) {
          const size_t at = rng() % size;
          const size_t len = std::min<size_t>(size - at, 1 + rng() % 16);
          input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                      input.begin() + static_cast<std::ptrdiff_t>(at + len));
        }
        break;
      case 4:  // repeat a run
        if (size) {
          const size_t at = rng() % size;
          const size_t len = std::min<size_t>(size - at, 1 + rng() % 32);
          const Bytes run(input.begin() + static_cast<std::ptrdiff_t>(at),
                          input.begin() + static_cast<std::ptrdiff_t>(at + len));
          const int times = 1 + static_cast<int>(rng() % 64);
          for (int t = 0; t < times; ++t)
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        }
        break;
      case 5:  // truncate
        if (size) input.resize(rng() % size);
        break;
      default:  // append random bytes
        for (int n = 1 + static_cast<int>(rng() % 16); n > 0; --n)
          input.push_back(static_cast<uint8_t>(rng()));
        break;
    }
    if (input.size() > maxLen) input.resize(maxLen);
  }
  return input;
}

// Watches the input under way from a thread of its own; it touches nothing of the target's, only the
// input's number, so it can report a hang without waiting for the target.
class HangWatch {
 public:
  HangWatch(long seconds, uint64_t seed) : _seconds(seconds), _seed(seed) {
    if (_seconds > 0) _thread = std::thread([this] { watch(); });
  }
  ~HangWatch() {
    if (!_thread.joinable()) return;
    {
      const std::lock_guard lock(_mutex);
      _done = true;
    }
    _wake.notify_all();
    _thread.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

  // Inputs are numbered from 1: the seed corpus first, then the generated ones.
  void starts(long input) { _input.store(input, std::memory_order_relaxed); }

 private:
  void watch() {
    std::unique_lock lock(_mutex);
    long seen = 0;
    for (;;) {
      if (_wake.wait_for(lock, std::chrono::seconds(_seconds), [this] { return _done; })) return;
      const long now = _input.load(std::memory_order_relaxed);
      if (now == seen) {
        std::fprintf(stderr, "input %ld (generator seed %llu) ran longer than %ld s: a hang\n", now,
                     static_cast<unsigned long long>(_seed), _seconds);
        std::fflush(stderr);
        std::abort();
      }
      seen = now;
    }
  }

  const long _seconds;
  const uint64_t _seed;
  std::atomic<long> _input{0};
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _done = false;
  std::thread _thread;
};

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 2000;
  size_t maxLen = 64 * 1024;
  uint64_t seed = 0x5eed;
  long inputTimeout = 120;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::strtol(arg.c_str() + 7, nullptr, 10);
    } else if (arg.rfind("--max-len=", 0) == 0) {
      maxLen = std::strtoul(arg.c_str() + 10, nullptr, 10);
    } else if (arg.rfind("--input-timeout=", 0) == 0) {
      inputTimeout = std::strtol(arg.c_str() + 16, nullptr, 10);
    } else if (arg.rfind("--seed=", 0) == 0) {
      seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    } else if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());  // a stable order keeps runs reproducible
      for (const auto& file : files) corpus.push_back(readFile(file));
    } else if (std::filesystem::is_regular_file(arg)) {
      corpus.push_back(readFile(arg));
    }
  }
  if (corpus.empty()) corpus.push_back({});

  HangWatch hangs(inputTimeout, seed);
  long number = 0;
  for (const Bytes& input : corpus) {
    hangs.starts(++number);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::mt19937_64 rng(seed);
  for (long i = 0; i < runs; ++i) {
    const Bytes input = mutate(corpus[rng() % corpus.size()], rng, maxLen);
    hangs.starts(++number);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu seeds and %ld generated inputs passed\n", corpus.size(), runs);
  return 0;
}
