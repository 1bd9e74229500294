// The driver of every fuzz target (a `*_fuzz.cpp` holding LLVMFuzzerTestOneInput) when it runs under
// CTest: each file of the seed corpus once, then a fixed number of inputs made from those seeds by
// random mutation. The generator's seed is fixed, so a failing run fails again the same way.
//
//   fuzz_<name> [--runs=N] [--max-len=N] [--seed=N] [CORPUS_DIR ...]
//
// With clang and its fuzzer runtime the same files are also built as libFuzzer programs, which bring
// their own main; this one is only for the test command.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 2000;
  size_t maxLen = 64 * 1024;
  uint64_t seed = 0x5eed;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::strtol(arg.c_str() + 7, nullptr, 10);
    } else if (arg.rfind("--max-len=", 0) == 0) {
      maxLen = std::strtoul(arg.c_str() + 10, nullptr, 10);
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

  for (const Bytes& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
  std::mt19937_64 rng(seed);
  for (long i = 0; i < runs; ++i) {
    const Bytes input = mutate(corpus[rng() % corpus.size()], rng, maxLen);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu seeds and %ld generated inputs passed\n", corpus.size(), runs);
  return 0;
}
