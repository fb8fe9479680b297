// The summation program: clear the screen, ask for two numbers, count from
// the first up to the second in steps of 1, print every value on one running
// line, then the total after its label.
#include "main/main_routine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "arith/exact_sum.h"
#include "arith/extended.h"
#include "frame/frame.h"
#include "input/input_statement.h"
#include "output/console.h"
#include "output/print_statement.h"

namespace rangsum {
namespace {

// The five variables, +0.0 at the start of every run.
double total;
double firstValue;
double secondValue;
double limitValue;
double counter;

constexpr double kStep = 1.0;

// One Double item, no "? " after the prompt, a line end after the entry.
constexpr uint8_t kOneDoubleItem[] = {0x02, 0x00, kSuppressQuestionMark, static_cast<uint8_t>(ValueType::Double)};

// Offsets of the routine's call sites, shown in an error line's address.
namespace site {
constexpr uint16_t kClearScreen = 0x0019;
constexpr uint16_t kFirstEntry = 0x003B;
constexpr uint16_t kSecondEntry = 0x0061;
constexpr uint16_t kAddToTotal = 0x00B8;
constexpr uint16_t kPrintCounter = 0x00C7;
constexpr uint16_t kStepCounter = 0x00D6;
constexpr uint16_t kEndLine = 0x00EF;
constexpr uint16_t kPrintLabel = 0x00FD;
constexpr uint16_t kPrintTotal = 0x010B;
}  // namespace site

void askFor(CountedString prompt, double& destination, uint16_t callSite) {
  enterCallSite(callSite);
  inputStatement(prompt, kOneDoubleItem);
  storeInputValue(ValueType::Double, &destination);
  endInputStatement();
}

// Adds with the chosen engine's rounding; a sum that would be infinite is
// run-time error 6 and is not stored. A sum that the Double addition forms
// exactly is the engine's result already and is stored directly.
inline void add(double& into, double value, uint16_t callSite) {
  enterCallSite(callSite);
  double sum;
  if (exactSum(into, value, sum)) {
    into = sum;
    return;
  }
  if (!addDoubles(into, value, into)) raiseRuntimeError(error::kOverflow);
}

// The exact-integer stretch of the count: from a counter that is an integer
// 0 <= counter < 10^15 and a total that is an integer with
// |total| <= 2^53, the passes run with integers, as long as the counter
// stays within the limit and below 10^15 and the total stays <= 2^53.
// Prints that stretch in one run, stores the total and the counter the
// passes would leave, and returns true; returns false, changing nothing,
// when no pass can be taken that way.
//
// Why the passes give the same: the values of the stretch are
// c, c + 1, ..., e; the k-th pass leaves total = t + S(k) with
// S(k) = k·c + k(k - 1)/2. Since c >= 0 these totals rise from t >= -2^53
// to t + S(e - c + 1) <= 2^53, so every one of them is an integer of
// magnitude at most 2^53: a Double, formed exactly by each addition, so
// stored unrounded by both engines, with no overflow (see exactSum). A sum
// of zero is +0 as the engines give it: the counter's sign bit is clear and
// the total is not -0, so not both operands are -0. Each counter + 1 stays
// below 10^15 < 2^53, exact too. An integer counter passes the loop test
// exactly when it is at most floor(limitValue), and e is at most that. The
// printed items are those of printCountingRun.
bool countStretch() {
  constexpr double kTwo53 = 9007199254740992.0;
  constexpr uint64_t kTotalBound = uint64_t{1} << 53;
  constexpr double kLastCounted = static_cast<double>(kCountingRunLimit - 1);
  if (!(counter >= 0 && counter <= kLastCounted && total >= -kTwo53 && total <= kTwo53)) return false;
  const uint64_t c = static_cast<uint64_t>(counter);
  const int64_t t = static_cast<int64_t>(total);
  if (static_cast<double>(c) != counter || static_cast<double>(t) != total) return false;
  if (total == 0 && std::signbit(total)) return false;
  // counter <= limitValue, so limitValue >= 0 and its conversion is its floor.
  const uint64_t lastAllowed = limitValue >= kLastCounted ? kCountingRunLimit - 1 : static_cast<uint64_t>(limitValue);
  // The most passes m with S(m) <= room; fits(m) is monotone in m. Below
  // 2^28 passes, m(m - 1)/2 < 2^55 has no overflow, and m·c <= x is tested
  // as c <= x / m; the sums of 2^28 passes are above 2^54 >= room anyway.
  const uint64_t room = static_cast<uint64_t>(static_cast<int64_t>(kTotalBound) - t);
  auto fits = [&](uint64_t m) {
    const uint64_t triangle = m * (m - 1) / 2;
    return triangle <= room && c <= (room - triangle) / m;
  };
  uint64_t low = 0, high = std::min<uint64_t>(lastAllowed - c + 1, uint64_t{1} << 28);
  if (fits(high)) {
    low = high;
  } else {
    while (high - low > 1) {
      const uint64_t middle = low + (high - low) / 2;
      (fits(middle) ? low : high) = middle;
    }
  }
  if (low == 0) return false;
  const uint64_t last = c + low - 1;
  enterCallSite(site::kPrintCounter);
  printCountingRun(c, last);
  total = static_cast<double>(t + static_cast<int64_t>(low * c + low * (low - 1) / 2));
  counter = static_cast<double>(last + 1);
  return true;
}

}  // namespace

void mainRoutine() {
  static const CountedString firstPrompt = countedString("BIRINCI SAYIYI GIRIN     : ");
  static const CountedString secondPrompt = countedString("IKINCI SAYIYI GIRIN      : ");
  static const CountedString lineEnd = countedString(" ");
  static const CountedString totalLabel = countedString("TOPLAM   :");

  setModuleName("RANGSUM ");
  total = firstValue = secondValue = limitValue = counter = 0.0;

  enterCallSite(site::kClearScreen);
  clearScreen();
  total = 0.0;
  askFor(firstPrompt, firstValue, site::kFirstEntry);
  askFor(secondPrompt, secondValue, site::kSecondEntry);
  limitValue = secondValue;
  counter = firstValue;
  while (counter <= limitValue) {
    if (countStretch()) continue;
    add(total, counter, site::kAddToTotal);
    enterCallSite(site::kPrintCounter);
    printItem(counter, PrintSeparator::Semicolon);
    add(counter, kStep, site::kStepCounter);
  }
  enterCallSite(site::kEndLine);
  printItem(lineEnd, PrintSeparator::EndOfLine);
  enterCallSite(site::kPrintLabel);
  printItem(totalLabel, PrintSeparator::Semicolon);
  enterCallSite(site::kPrintTotal);
  printItem(total, PrintSeparator::EndOfLine);
  programEnd();
}

}  // namespace rangsum
