// formatNumber on Doubles against snprintf("%.15G") and std::to_chars, on the
// same values: counted integers as the main loop prints them, random
// integers below 10^15, short decimals and random bit patterns.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "arith/extended.h"
#include "output/number_text.h"

namespace {

constexpr size_t kValues = 4096;

// The values run from 9990000 to 9994095, so each has seven digits.
std::vector<double> countedIntegers() {
  std::vector<double> values;
  for (size_t i = 0; i < kValues; ++i) values.push_back(static_cast<double>(9990000 + i));
  return values;
}

// The digit limit cycles from 1 to 15 and the sign alternates. As 15 is odd, each limit meets both
// signs. Every value is below 2^53 and so exact in a Double; a zero drawn at an odd index becomes
// -0.0.
std::vector<double> randomIntegers() {
  std::mt19937_64 random(1);
  std::vector<double> values;
  for (size_t i = 0; i < kValues; ++i) {
    uint64_t limit = 1;
    // For i = 16 this is 1 + 1 = 2 digits: limit becomes 100 and the value lies from 0 to 99.
    for (size_t digits = 1 + i % 15; digits > 0; --digits) limit *= 10;
    double value = static_cast<double>(random() % limit);
    values.push_back(i % 2 ? -value : value);
  }
  return values;
}

// Values from 0 to 999.99 with at most two decimals, each the Double nearest to its decimal.
std::vector<double> shortDecimals() {
  std::mt19937_64 random(2);
  std::vector<double> values;
  for (size_t i = 0; i < kValues; ++i) values.push_back(static_cast<double>(random() % 100000) / 100.0);
  return values;
}

// Random bits spread the exponents over the whole range of a Double. Infinities and NaNs are drawn
// again, so the set still ends up with exactly kValues finite values.
std::vector<double> randomBitPatterns() {
  std::mt19937_64 random(3);
  std::vector<double> values;
  while (values.size() < kValues) {
    double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  return values;
}

// Formats one value per iteration, so the time shown is per number. The set must not be empty,
// because the index wraps modulo its size.
template <typename Format>
void run(benchmark::State& state, const std::vector<double>& values, Format format) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format(values[i]));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

size_t rangsumFormat(double value) { return rangsum::formatNumber(value).length; }

// The longest text has 22 characters, as in -1.23456789012345E-308, so it fits with its NUL.
size_t snprintfFormat(double value) {
  char text[32];
  return static_cast<size_t>(std::snprintf(text, sizeof text, "%.15G", value));
}

// Without a precision to_chars writes the shortest text that reads back as the same Double, which
// can take 17 digits where the other two formats stop at 15. It writes no NUL; the length comes
// from the end pointer.
size_t toCharsFormat(double value) {
  char text[32];
  return static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
}

// Only for the integer sets: the cast is undefined for values outside the range of int64_t, which
// kRandom contains.
size_t toCharsInteger(double value) {
  char text[32];
  return static_cast<size_t>(std::to_chars(text, text + sizeof text, static_cast<int64_t>(value)).ptr - text);
}

// Built once during static initialization and then only read, so the competing formatters get
// identical values.
const std::vector<double> kCounted = countedIntegers();
const std::vector<double> kIntegers = randomIntegers();
const std::vector<double> kDecimals = shortDecimals();
const std::vector<double> kRandom = randomBitPatterns();

#define RANGSUM_COMPARE(name, values)                                                          \
  void BM_formatNumber_##name(benchmark::State& state) { run(state, values, rangsumFormat); }  \
  void BM_snprintf15G_##name(benchmark::State& state) { run(state, values, snprintfFormat); }  \
  void BM_toCharsDouble_##name(benchmark::State& state) { run(state, values, toCharsFormat); } \
  BENCHMARK(BM_formatNumber_##name);                                                           \
  BENCHMARK(BM_snprintf15G_##name);                                                            \
  BENCHMARK(BM_toCharsDouble_##name);

RANGSUM_COMPARE(CountedIntegers, kCounted)
RANGSUM_COMPARE(RandomIntegers, kIntegers)
RANGSUM_COMPARE(ShortDecimals, kDecimals)
RANGSUM_COMPARE(RandomBitPatterns, kRandom)

// The general path on the software emulation of Extended arithmetic.
void BM_formatNumberSoftware_RandomBitPatterns(benchmark::State& state) {
  // The rows made by RANGSUM_COMPARE select no engine themselves, so the earlier selection has to
  // be restored for whatever runs next.
  rangsum::ArithmeticEngine saved = rangsum::selectedArithmeticEngine();
  rangsum::selectArithmeticEngine(rangsum::ArithmeticEngine::Software);
  run(state, kRandom, rangsumFormat);
  rangsum::selectArithmeticEngine(saved);
}
void BM_formatNumberSoftware_ShortDecimals(benchmark::State& state) {
  rangsum::ArithmeticEngine saved = rangsum::selectedArithmeticEngine();
  rangsum::selectArithmeticEngine(rangsum::ArithmeticEngine::Software);
  run(state, kDecimals, rangsumFormat);
  rangsum::selectArithmeticEngine(saved);
}
BENCHMARK(BM_formatNumberSoftware_RandomBitPatterns);
BENCHMARK(BM_formatNumberSoftware_ShortDecimals);

// The integer conversion of the same integer values.
void BM_toCharsInt64_CountedIntegers(benchmark::State& state) { run(state, kCounted, toCharsInteger); }
void BM_toCharsInt64_RandomIntegers(benchmark::State& state) { run(state, kIntegers, toCharsInteger); }
BENCHMARK(BM_toCharsInt64_CountedIntegers);
BENCHMARK(BM_toCharsInt64_RandomIntegers);

}  // namespace
