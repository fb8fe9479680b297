// Numeric text parsing against strtod and fast_float on the same texts:
// short integers, 17-digit decimals and exponent forms. Each iteration parses
// one text, the next of the set of 1024, so the time shown is per text.
// Without fast_float its row says so instead of leaving it out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef RANGSUM_HAVE_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

#include "arith/extended.h"
#include "input/parse_number.h"

namespace {

// NUL-terminated texts laid end to end, and where each one starts.
struct TextSet {
  std::string bytes;
  // Offsets rather than pointers, because bytes may move as it grows.
  std::vector<size_t> starts;
  // Without the NUL; needed by fast_float, which takes an end pointer.
  std::vector<size_t> lengths;

  // The start is noted before the text is appended. Adding "42" and then "7" gives starts 0 and 3,
  // lengths 2 and 1, and five bytes in all.
  void add(const char* text) {
    starts.push_back(bytes.size());
    lengths.push_back(std::strlen(text));
    bytes.append(text);
    // parseNumber and strtod are given no length. Without this mark "42" and "7" would be read as
    // 427.
    bytes.push_back('\0');
  }
};

constexpr int kTexts = 1024;

// Draws a limit from 10 to 100000 first and then a value below it, so short numbers are as well
// represented as five-digit ones.
TextSet shortIntegers() {
  std::mt19937_64 random(1);
  TextSet set;
  for (int n = 0; n < kTexts; ++n) {
    char text[16];
    const int digits = 1 + static_cast<int>(random() % 5);
    uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(random() % limit));
    set.add(text);
  }
  return set;
}

TextSet seventeenDigitDecimals() {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> values(0.0, 1e6);
  TextSet set;
  for (int n = 0; n < kTexts; ++n) {
    char text[40];
    // %g drops trailing zeros, so some texts have fewer than 17 digits.
    std::snprintf(text, sizeof text, "%.17g", values(random));
    set.add(text);
  }
  return set;
}

TextSet exponentForms() {
  std::mt19937_64 random(3);
  TextSet set;
  for (int n = 0; n < kTexts; ++n) {
    double x;
    do {
      // The shift clears the sign bit, so the texts have no minus sign. Infinities, NaNs and zero
      // are drawn again.
      x = std::bit_cast<double>(random() >> 1);
    } while (!std::isfinite(x) || x == 0);
    char text[40];
    std::snprintf(text, sizeof text, "%.15E", x);
    set.add(text);
  }
  return set;
}

// The sets are built at the first call, which each benchmark makes before its timed loop, and they
// live until the program ends. The index must be 0 to 2, in the order of kSetNames.
const TextSet& textSet(int which) {
  static const TextSet sets[3] = {shortIntegers(), seventeenDigitDecimals(), exponentForms()};
  return sets[which];
}

const char* const kSetNames[3] = {"short integers", "17-digit decimals", "exponent forms"};

// The next text of the set, round and round (kTexts is a power of two).
static_assert((kTexts & (kTexts - 1)) == 0);
// The mask does the wrap: 1023 + 1 = 1024, and 1024 & 1023 = 0.
inline size_t following(size_t n) { return (n + 1) & (kTexts - 1); }

// Selects the engine for this row alone and restores the earlier one after the loop.
void parseWith(benchmark::State& state, rangsum::ArithmeticEngine engine) {
  const TextSet& set = textSet(static_cast<int>(state.range(0)));
  state.SetLabel(kSetNames[state.range(0)]);
  const rangsum::ArithmeticEngine original = rangsum::selectedArithmeticEngine();
  rangsum::selectArithmeticEngine(engine);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(set.bytes.data());
  size_t n = 0;
  for (auto _ : state) {
    // The pointer already stands on the text, so the start position is 0 for each one.
    rangsum::ParsedNumber parsed = rangsum::parseNumber(bytes + set.starts[n], 0, rangsum::ValueType::Double);
    benchmark::DoNotOptimize(parsed);
    n = following(n);
  }
  rangsum::selectArithmeticEngine(original);
}

void BM_parseNumber(benchmark::State& state) { parseWith(state, rangsum::ArithmeticEngine::Hardware); }
void BM_parseNumberSoftware(benchmark::State& state) { parseWith(state, rangsum::ArithmeticEngine::Software); }

void BM_strtod(benchmark::State& state) {
  const TextSet& set = textSet(static_cast<int>(state.range(0)));
  state.SetLabel(kSetNames[state.range(0)]);
  size_t n = 0;
  for (auto _ : state) {
    char* end;
    double value = std::strtod(set.bytes.data() + set.starts[n], &end);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(end);
    n = following(n);
  }
}

#ifdef RANGSUM_HAVE_FAST_FLOAT
void BM_fastFloat(benchmark::State& state) {
  const TextSet& set = textSet(static_cast<int>(state.range(0)));
  state.SetLabel(kSetNames[state.range(0)]);
  size_t n = 0;
  for (auto _ : state) {
    const char* first = set.bytes.data() + set.starts[n];
    double value;
    // The end comes from the noted length, so the parser does not depend on the NUL.
    auto answer = fast_float::from_chars(first, first + set.lengths[n], value);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(answer);
    n = following(n);
  }
}
#else
void BM_fastFloat(benchmark::State& state) {
  state.SetLabel(kSetNames[state.range(0)]);
  // Called before the loop, so the loop below runs no iterations and the row shows this message
  // under its set's label.
  state.SkipWithError("skipped: fast_float is not installed");
  for (auto _ : state) {
  }
}
#endif
// Registers whichever of the two definitions was compiled. The arguments 0 to 2 index the text
// sets and their names directly, so a wider range needs more entries in both arrays.
BENCHMARK(BM_fastFloat)->DenseRange(0, 2);

BENCHMARK(BM_parseNumber)->DenseRange(0, 2);
BENCHMARK(BM_parseNumberSoftware)->DenseRange(0, 2);
BENCHMARK(BM_strtod)->DenseRange(0, 2);

}  // namespace
