// The long differential run of the two arithmetic engines: the same operand
// generators as the engine test, many more cases and a seed of choice.
// Usage: engine_differential [cases per operation] [seed]
// Prints one line per operation and exits with 1 at the first mismatch.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "testing/engine_cases.h"

int main(int argc, char** argv) {
  using namespace rangsum;
  using engine_cases::Operation;
  if (!hardwareArithmeticAvailable()) {
    std::puts("no extended unit on this target: nothing to compare");
    return 0;
  }
  const uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20'000'000;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  beginArithmetic();
  int status = 0;
  for (Operation operation : {Operation::Addition, Operation::Product, Operation::Scaling, Operation::ToDouble,
                              Operation::FromDouble, Operation::FromUnsigned, Operation::ToSingle}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string mismatch = engine_cases::firstMismatch(operation, seed, count);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (mismatch.empty()) {
      std::printf("%-22s %llu cases agree (%.1f s)\n", engine_cases::name(operation),
                  static_cast<unsigned long long>(count), seconds);
    } else {
      std::printf("%-22s MISMATCH %s\n", engine_cases::name(operation), mismatch.c_str());
      status = 1;
    }
  }
  endArithmetic();
  return status;
}
