// The summation program: clear the screen, ask for two numbers, count from
// the first up to the second in steps of 1, print every value on one running
// line, then the total after its label.
#include "main/main_routine.h"

#include "frame/frame.h"
#include "input/input_statement.h"
#include "arith/exact_sum.h"
#include "output/console.h"
#include "arith/extended.h"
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
