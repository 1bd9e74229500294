// The driver of every fuzz target (a `*_fuzz.cpp` holding LLVMFuzzerTestOneInput) when it runs under
// CTest or scripts/fuzz: each file of the seed corpus (and of the folder of inputs that once failed)
// once, then inputs made by random mutation: of a seed, of an input made before (so that changes add
// up over a run), or of two spliced together. With the generator's seed fixed, as in the test command,
// a failing run fails again the same way; scripts/fuzz gives each run a fresh one.
//
//   fuzz_<name> [--runs=N] [--max-total-time=SECONDS] [--max-len=N] [--seed=N]
//               [--input-timeout=SECONDS] [CORPUS_DIR ...]
//
// --runs=-1 makes inputs until --max-total-time has passed (that time bounds any run that gives it).
//
// One input that takes more than the input timeout of CPU time on the thread that runs it (5 s by
// default; 0 turns it off), or ten times that of wall time (a wait that uses no CPU), ends the program
// at once, naming the input and keeping it in the current directory as fuzz-slow-input-<number>, so
// that a slow shape shows however many inputs remain. CPU time is what
// is measured because the machine may be busy with other work: a loaded machine stretches the wall
// time of every input, not the CPU time of one. At the end the driver prints the slowest input and the
// time of the whole run, the figures a run outside the test command is for.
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

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Present when the program runs under a sanitizer, which ends the program without a signal.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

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

// The input under way, kept when the target fails on it. Everything the keeping needs is made before
// the target runs: it happens in a signal handler, where only plain system calls are safe.
struct Failing {
  const Bytes* bytes = nullptr;
  char name[64] = {};
  char message[192] = {};
  std::atomic<bool> kept{false};  // by the hang watch or by a failure, whichever came first
};
Failing failing;

void writeAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) return;
    p += n;
    size -= size_t(n);
  }
}

void keepFailingInput() {
  if (!failing.bytes || failing.kept.exchange(true)) return;
  const int fd = ::open(failing.name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    writeAll(fd, failing.bytes->data(), failing.bytes->size());
    ::close(fd);
  }
  writeAll(STDERR_FILENO, failing.message, std::strlen(failing.message));
}

void keepOnAbort(int signal) {
  keepFailingInput();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Nanoseconds of a clock: the steady clock, or a thread's CPU clock.
int64_t nanosOf(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Watches the input under way from a thread of its own; it touches nothing of the target's, only the
// input's number and when it started, so it can report a slow input without waiting for the target.
class HangWatch {
 public:
  HangWatch(double seconds, uint64_t seed) : _limit(int64_t(seconds * 1e9)), _seed(seed), _seconds(seconds) {
    pthread_getcpuclockid(pthread_self(), &_targetClock);
    if (_limit > 0) _thread = std::thread([this] { watch(); });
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

  // Inputs are numbered from 1: the seed corpus first, then the generated ones. Called on the thread
  // that runs the target.
  void starts(long input, const Bytes& bytes) {
    const std::lock_guard lock(_mutex);
    _input = input;
    _bytes = &bytes;
    _cpuStart = nanosOf(_targetClock);
    _wallStart = nanosOf(CLOCK_MONOTONIC);
  }

 private:
  void watch() {
    // Often enough to stop a slow input soon after its limit, seldom enough to cost nothing.
    const auto poll = std::chrono::nanoseconds(std::clamp<int64_t>(_limit / 20, 1'000'000, 250'000'000));
    std::unique_lock lock(_mutex);
    for (;;) {
      if (_wake.wait_for(lock, poll, [this] { return _done; })) return;
      if (_input == 0) continue;
      const int64_t cpu = nanosOf(_targetClock) - _cpuStart;
      const int64_t wall = nanosOf(CLOCK_MONOTONIC) - _wallStart;
      if (cpu > _limit || wall > 10 * _limit) {
        failing.kept = true;  // slow, not failing: the abort below keeps nothing more
        // The input is kept beside the run, to be tried again alone or added to the seeds.
        const std::string kept = "fuzz-slow-input-" + std::to_string(_input);
        std::ofstream(kept, std::ios::binary)
            .write(reinterpret_cast<const char*>(_bytes->data()), std::streamsize(_bytes->size()));
        std::fprintf(stderr,
                     "input %ld (generator seed %llu) ran longer than %g s (%.1f s of CPU, %.1f s in all); "
                     "kept as %s\n",
                     _input, static_cast<unsigned long long>(_seed), _seconds, double(cpu) / 1e9,
                     double(wall) / 1e9, kept.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const int64_t _limit;
  const uint64_t _seed;
  const double _seconds;
  clockid_t _targetClock{};
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _done = false;
  long _input = 0;
  const Bytes* _bytes = nullptr;  // alive while the target runs on it
  int64_t _cpuStart = 0;
  int64_t _wallStart = 0;
  std::thread _thread;
};

// The slowest input so far, by CPU time on the thread that runs the target.
struct Slowest {
  long input = 0;
  int64_t cpu = 0;
  int64_t wall = 0;
};

// Two inputs spliced: the start of one and the end of the other, cut at random places.
Bytes splice(const Bytes& first, const Bytes& second, std::mt19937_64& rng, size_t maxLen) {
  Bytes spliced(first.begin(),
                first.begin() + static_cast<std::ptrdiff_t>(first.empty() ? 0 : rng() % first.size()));
  const size_t from = second.empty() ? 0 : rng() % second.size();
  spliced.insert(spliced.end(), second.begin() + static_cast<std::ptrdiff_t>(from), second.end());
  if (spliced.size() > maxLen) spliced.resize(maxLen);
  return spliced;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 2000;
  double maxTotalTime = 0;
  size_t maxLen = 64 * 1024;
  uint64_t seed = 0x5eed;
  double inputTimeout = 5;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::strtol(arg.c_str() + 7, nullptr, 10);
    } else if (arg.rfind("--max-total-time=", 0) == 0) {
      maxTotalTime = std::strtod(arg.c_str() + 17, nullptr);
    } else if (arg.rfind("--max-len=", 0) == 0) {
      maxLen = std::strtoul(arg.c_str() + 10, nullptr, 10);
    } else if (arg.rfind("--input-timeout=", 0) == 0) {
      inputTimeout = std::strtod(arg.c_str() + 16, nullptr);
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

  // A failed check of a target is a trap (SIGILL) or an abort; under a sanitizer its report ends the
  // program through the death callback (or, with abort_on_error, an abort), and the sanitizer keeps its
  // own handlers of the faults it reports. Without one, the faults are caught here as well.
  ::signal(SIGABRT, keepOnAbort);
  ::signal(SIGILL, keepOnAbort);
  if (__sanitizer_set_death_callback) {
    __sanitizer_set_death_callback(keepFailingInput);
  } else {
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE}) ::signal(fault, keepOnAbort);
  }
  HangWatch hangs(inputTimeout, seed);
  const int64_t started = nanosOf(CLOCK_MONOTONIC);
  Slowest slowest;
  long number = 0;
  const auto run = [&](const Bytes& input) {
    hangs.starts(++number, input);
    failing.bytes = &input;
    std::snprintf(failing.name, sizeof failing.name, "fuzz-failing-input-%ld", number);
    std::snprintf(failing.message, sizeof failing.message,
                  "input %ld (generator seed %llu) failed; kept as %s\n", number,
                  static_cast<unsigned long long>(seed), failing.name);
    const int64_t cpu = nanosOf(CLOCK_THREAD_CPUTIME_ID);
    const int64_t wall = nanosOf(CLOCK_MONOTONIC);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    failing.bytes = nullptr;
    const int64_t spent = nanosOf(CLOCK_THREAD_CPUTIME_ID) - cpu;
    if (spent > slowest.cpu) slowest = {number, spent, nanosOf(CLOCK_MONOTONIC) - wall};
  };
  for (const Bytes& input : corpus) run(input);
  std::mt19937_64 rng(seed);
  // The last inputs made, mutated further in turn: a seed a few changes away is reached as well as one
  // changed once.
  constexpr size_t kMadeKept = 64;
  std::vector<Bytes> made;
  const int64_t deadline = maxTotalTime > 0 ? started + int64_t(maxTotalTime * 1e9) : 0;
  long generated = 0;
  for (; runs < 0 || generated < runs; ++generated) {
    if (deadline && nanosOf(CLOCK_MONOTONIC) >= deadline) break;
    if (runs < 0 && !deadline) break;  // no end given: nothing beyond the seeds
    const Bytes& base = corpus[rng() % corpus.size()];
    Bytes input;
    switch (rng() % 4) {
      case 0:
        input = made.empty() ? mutate(base, rng, maxLen) : mutate(made[rng() % made.size()], rng, maxLen);
        break;
      case 1:
        input = mutate(splice(base, corpus[rng() % corpus.size()], rng, maxLen), rng, maxLen);
        break;
      default:
        input = mutate(base, rng, maxLen);
        break;
    }
    run(input);
    if (made.size() < kMadeKept) {
      made.push_back(std::move(input));
    } else {
      made[rng() % kMadeKept] = std::move(input);
    }
  }
  std::printf(
      "%zu seeds and %ld generated inputs (generator seed %llu) passed in %.1f s; the slowest, input %ld, "
      "took "
      "%.3f s of CPU (%.3f s in all)\n",
      corpus.size(), generated, static_cast<unsigned long long>(seed),
      double(nanosOf(CLOCK_MONOTONIC) - started) / 1e9, slowest.input, double(slowest.cpu) / 1e9,
      double(slowest.wall) / 1e9);
  return 0;
}
