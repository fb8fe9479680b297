// The print statement: item text, the line-fit rule, the separator.
#include "output/print_statement.h"

#include <cstring>

#include "output/console.h"
#include "output/number_format.h"

namespace rangsum {
namespace {

// An item that would run past the right edge starts on a new line, unless it
// already starts at column 1 (then the screen continues it by itself).
void ensureRoom(int length) {
  const int used = outputColumn() - 1;
  if (used + length > console.screenWidth && used > 0) newLine();
}

void writeItem(const uint8_t* text, uint16_t length, PrintSeparator separator) {
  ensureRoom(length);
  writeText(text, length);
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

// A number's text and the blank behind it, which counts for the fit test.
void writeNumber(NumberText number, PrintSeparator separator) {
  uint8_t item[32];
  std::memcpy(item, number.text, number.length);
  item[number.length] = ' ';
  writeItem(item, static_cast<uint16_t>(number.length + 1), separator);
}

}  // namespace

void printItem(const void* value, ValueType type, PrintSeparator separator) {
  if (type == ValueType::String) {
    const CountedString& text = *static_cast<const CountedString*>(value);
    writeItem(text.text, text.length, separator);
  } else {
    writeNumber(formatNumber(value, type), separator);
  }
}

void printItem(double value, PrintSeparator separator) { writeNumber(formatNumber(value), separator); }

void printItem(CountedString text, PrintSeparator separator) { writeItem(text.text, text.length, separator); }

}  // namespace rangsum
