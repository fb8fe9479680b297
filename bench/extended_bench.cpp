// The two arithmetic engines side by side: the main routine's addition (as a
// dependent chain, the way the counting loop uses it, and over independent
// random operands), the Extended product, the rounding to Double and the
// whole power-of-ten scaling. The argument selects the engine: 0 hardware,
// 1 software.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "arith/extended.h"
#include "arith/power_of_ten.h"

namespace rangsum {
namespace {

// Turns the row's argument into an engine and prepares arithmetic for it. On false nothing has
// been begun, so the caller must return at once without calling finish. On true the caller must
// reach finish, which undoes both steps.
bool selectFromArgument(benchmark::State& state) {
  const auto engine = state.range(0) == 0 ? ArithmeticEngine::Hardware : ArithmeticEngine::Software;
  if (engine == ArithmeticEngine::Hardware && !hardwareArithmeticAvailable()) {
    state.SkipWithError("no extended unit on this target");
    return false;
  }
  beginArithmetic();
  selectArithmeticEngine(engine);
  state.SetLabel(engine == ArithmeticEngine::Hardware ? "hardware" : "software");
  return true;
}

// Items are single operations, so the reported rate is per operation: a pass over 1024 values
// counts as 1024 items. The engine goes back to Hardware, so a software row does not leave its
// selection to the rows after it.
void finish(benchmark::State& state, int64_t operationsPerIteration) {
  state.SetItemsProcessed(state.iterations() * operationsPerIteration);
  selectArithmeticEngine(ArithmeticEngine::Hardware);
  endArithmetic();
}

// The seed is fixed by the caller, so both engines get the same operands. Each value is below 1e6
// in magnitude, times a power of two from 2^-32 to 2^31; the spread of exponents makes the
// additions align their operands by varying distances.
std::vector<double> randomDoubles(size_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> magnitude(-1e6, 1e6);
  std::vector<double> values(count);
  for (double& v : values) v = magnitude(random) * std::ldexp(1.0, static_cast<int>(random() % 64) - 32);
  return values;
}

// One pass of the counting loop: total += counter, counter += 1.
void BM_CountingLoopAdditions(benchmark::State& state) {
  if (!selectFromArgument(state)) return;
  double total = 0;
  double counter = 1;
  for (auto _ : state) {
    // The result is also an operand, so each addition has to wait for the one before it.
    if (!addDoubles(total, counter, total)) state.SkipWithError("overflow");
    if (!addDoubles(counter, 1.0, counter)) state.SkipWithError("overflow");
  }
  benchmark::DoNotOptimize(total);
  benchmark::DoNotOptimize(counter);
  finish(state, 2);
}
BENCHMARK(BM_CountingLoopAdditions)->Arg(0)->Arg(1);

void BM_AddDoublesIndependent(benchmark::State& state) {
  if (!selectFromArgument(state)) return;
  const std::vector<double> a = randomDoubles(1024, 1);
  const std::vector<double> b = randomDoubles(1024, 2);
  for (auto _ : state) {
    for (size_t i = 0; i < a.size(); ++i) {
      double sum = 0;
      // Both the success flag and the sum are consumed, so that neither part of the work can be
      // dropped.
      benchmark::DoNotOptimize(addDoubles(a[i], b[i], sum));
      benchmark::DoNotOptimize(sum);
    }
  }
  finish(state, static_cast<int64_t>(a.size()));
}
BENCHMARK(BM_AddDoublesIndependent)->Arg(0)->Arg(1);

void BM_Multiply(benchmark::State& state) {
  if (!selectFromArgument(state)) return;
  std::vector<Extended> values;
  // The conversion to Extended is done before the timed loop, which leaves only the product to be
  // measured.
  for (double v : randomDoubles(1024, 3)) values.push_back(extendedFromDouble(v));
  const Extended factor = kNegativePowersOfTen[2][3];
  for (auto _ : state) {
    for (const Extended& v : values) benchmark::DoNotOptimize(multiply(v, factor));
  }
  finish(state, static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_Multiply)->Arg(0)->Arg(1);

void BM_ExtendedToDouble(benchmark::State& state) {
  if (!selectFromArgument(state)) return;
  std::vector<Extended> values;
  // A converted Double would go back without rounding; the product can have more significant bits
  // than a Double holds, which gives extendedToDouble something to round.
  for (double v : randomDoubles(1024, 4)) values.push_back(multiply(extendedFromDouble(v), kPositivePowersOfTen[0][2]));
  for (auto _ : state) {
    for (const Extended& v : values) benchmark::DoNotOptimize(extendedToDouble(v));
  }
  finish(state, static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ExtendedToDouble)->Arg(0)->Arg(1);

// Three table factors: the most that a conversion ever needs.
void BM_ScaleByPowerOfTen(benchmark::State& state) {
  if (!selectFromArgument(state)) return;
  std::vector<Extended> values;
  for (double v : randomDoubles(1024, 5)) values.push_back(extendedFromDouble(v));
  for (auto _ : state) {
    // The operands stay below about 1e6 * 2^31 = 2.1e15, so the results are at most about
    // 2.1e-294.
    for (const Extended& v : values) benchmark::DoNotOptimize(scaleByPowerOfTen(v, -309));
  }
  finish(state, static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ScaleByPowerOfTen)->Arg(0)->Arg(1);

}  // namespace
}  // namespace rangsum
