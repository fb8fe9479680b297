// The print statement: item text, the line-fit rule, the separator.
#include "output/print_statement.h"

#include <cstring>

#include "output/console.h"
#include "output/number_format.h"
#include "output/number_text.h"

namespace rangsum {
namespace {

// An item that would run past the right edge starts on a new line, unless it
// already starts at column 1 (then the screen continues it by itself).
bool needsNewLine(int length) {
  const int used = outputColumn() - 1;
  return used + length > console.screenWidth && used > 0;
}

void ensureRoom(int length) {
  if (needsNewLine(length)) newLine();
}

}  // namespace

void detail::separate(PrintSeparator separator) {
  switch (separator) {
    case PrintSeparator::Semicolon:
      break;
    case PrintSeparator::EndOfLine:
      newLine();
      break;
    case PrintSeparator::Comma: {
      const int used = outputColumn() - 1;
      const int blanks = kPrintZoneWidth - used % kPrintZoneWidth;
      if (used + blanks + kPrintZoneWidth <= console.screenWidth) {
        writeSpaces(static_cast<int16_t>(blanks));
      } else if (used > 0) {
        newLine();
      }
      break;
    }
  }
}

namespace {

void writeItem(const uint8_t* text, uint16_t length, PrintSeparator separator) {
  ensureRoom(length);
  writeText(text, length);
  detail::separate(separator);
}

// A number's text and the blank behind it, which counts for the fit test.
// The whole text area is copied, a fixed size, then the blank put over its
// end; a number's text holds no control codes.
void writeNumber(NumberText number, PrintSeparator separator) {
  uint8_t item[kNumberTextSize];
  std::memcpy(item, number.text, kNumberTextSize);
  item[number.length] = ' ';
  const uint16_t length = static_cast<uint16_t>(number.length + 1);
  ensureRoom(length);
  writePlainText(item, length);
  detail::separate(separator);
}

}  // namespace

void detail::printNumberOnScreen(double value, PrintSeparator separator) { writeNumber(formatNumber(value), separator); }

void printItem(const void* value, ValueType type, PrintSeparator separator) {
  if (type == ValueType::String) {
    const CountedString& text = *static_cast<const CountedString*>(value);
    writeItem(text.text, text.length, separator);
  } else {
    writeNumber(formatNumber(value, type), separator);
  }
}

void printItem(CountedString text, PrintSeparator separator) { writeItem(text.text, text.length, separator); }

}  // namespace rangsum
