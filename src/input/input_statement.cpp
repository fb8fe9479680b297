// The input statement.
//
// One statement is three calls: inputStatement asks until a whole line is
// accepted and leaves the converted values in the InputValueArea;
// storeInputValue hands them to their variables one by one, in list order;
// endInputStatement discards them. Because every item is converted before the
// first store, a rejected line leaves every variable unchanged.
//
// A rejected line is answered with "Redo from start" and a fresh prompt. A
// run-time error raised while one item is converted (Overflow, Type mismatch)
// is caught for the time of that conversion only and shown before it.
#include "input/input_statement.h"

#include <cstring>

#include "frame/frame.h"
#include "input/line_entry.h"
#include "input/parse_number.h"
#include "output/console.h"

namespace rangsum {

namespace {

// A line of 255 characters holds at most 255 commas, so no more than 256
// items can be converted in one attempt.
constexpr unsigned kMaxValues = kMaxLineLength + 1;

// One converted item. Numbers keep the bytes of their own type (2, 4 or 8);
// a string is a piece of the area's copy of the line.
struct InputValue {
  uint8_t bytes[8];
  bool isString;
  uint16_t stringStart;
  uint16_t stringLength;
};

struct InputValueArea {
  uint8_t line[kMaxLineLength + 1];  // the response under test, NUL-terminated
  InputValue values[kMaxValues];
  uint16_t count;         // values converted so far (or accepted)
  uint16_t readPosition;  // next value for storeInputValue
};

InputValueArea valueArea;

// One item's conversion, carried out under the error hook. Plain data only:
// an error raised inside does not come back through this frame.
struct Conversion {
  const uint8_t* response;
  uint16_t position;  // where the item starts
  ValueType type;
  InputValue value;
  uint8_t delimiter;  // 0 at the end of the response
  uint16_t next;      // just past the delimiter
};

// A String item: quoted text up to the closing quote (commas and blanks
// included; a missing quote takes the rest of the line), or the text up to
// the next comma without its trailing SPACE characters.
void scanStringItem(Conversion& item) {
  const uint8_t* text = item.response;
  uint16_t position = skipItemBlanks(text, item.position);
  uint16_t start;
  uint16_t end;
  if (text[position] == '"') {
    start = ++position;
    while (text[position] != 0 && text[position] != '"') ++position;
    end = position;
    if (text[position] == '"') ++position;
  } else {
    start = position;
    while (text[position] != 0 && text[position] != ',') ++position;
    end = position;
    while (end > start && text[end - 1] == ' ') --end;
  }
  position = skipItemBlanks(text, position);
  item.value.isString = true;
  item.value.stringStart = start;
  item.value.stringLength = static_cast<uint16_t>(end - start);
  item.delimiter = text[position];
  item.next = text[position] == 0 ? position : static_cast<uint16_t>(position + 1);
}

unsigned numberSize(ValueType type) {
  // clang-format off
  switch (type) {
    case ValueType::Integer:
      return sizeof(int16_t);
    case ValueType::Single:
      return sizeof(float);
    default:
      return sizeof(double);
  }
  // clang-format on
}

void convertItem(void* context) {
  Conversion& item = *static_cast<Conversion*>(context);
  if (item.type == ValueType::String) {
    scanStringItem(item);
    return;
  }
  ParsedNumber parsed = parseNumber(item.response, item.position, item.type);
  std::memcpy(item.value.bytes, &parsed.value, numberSize(item.type));
  item.delimiter = parsed.delimiter;
  item.next = parsed.position;
}

// A message of the table, character by character through the screen device,
// like the rest of the statement's output; nothing when the table has none.
void printMessage(uint16_t messageNumber) {
  const char* text = lookupMessage(messageNumber);
  if (text == nullptr) return;
  for (; *text != 0; ++text) writeChar(static_cast<uint8_t>(*text));
}

// Converts and checks every item of the response in valueArea.line. Returns
// true when the line is accepted; otherwise errorNumber holds the caught
// error, or 0 when a delimiter was wrong.
bool checkResponse(uint16_t items, const uint8_t* types, uint16_t& errorNumber) {
  errorNumber = 0;
  uint16_t position = 0;
  for (uint16_t i = 0; i < items; ++i) {
    if (valueArea.count == kMaxValues) return false;
    Conversion item{};
    item.response = valueArea.line;
    item.position = position;
    item.type = static_cast<ValueType>(types[i]);
    errorNumber = catchRuntimeError(convertItem, &item);
    if (errorNumber != 0) return false;
    valueArea.values[valueArea.count++] = item.value;
    bool last = i + 1 == items;
    if (item.delimiter != (last ? 0 : ',')) return false;
    position = item.next;
  }
  return true;
}

}  // namespace

void inputStatement(CountedString prompt, const uint8_t* list) {
  // Step 1: count, flags and the item types.
  uint16_t count = static_cast<uint16_t>(list[0] | list[1] << 8);
  uint16_t items = count == 0 ? 0 : static_cast<uint16_t>(count - 1);
  uint8_t flags = list[2];
  const uint8_t* types = list + 3;
  for (;;) {
    // Steps 2 and 3: the prompt, and "? " unless it is suppressed.
    writeText(prompt.text, prompt.length);
    if ((flags & kSuppressQuestionMark) == 0) {
      writeChar('?');
      writeChar(' ');
    }
    // Step 4: the entry.
    uint16_t length = 0;
    const uint8_t* response = readLine(length);
    // Step 5: the line end; the screen, where a keyboard entry was echoed,
    // needs one of its own when only standard output is redirected.
    if ((flags & kStayOnLine) == 0) {
      newLine();
      if (console.stdoutRedirected && !console.stdinRedirected) writeCharToScreen(13);
    }
    // Steps 6 and 7: convert and test every item.
    std::memcpy(valueArea.line, response, length);
    valueArea.line[length] = 0;
    valueArea.count = 0;
    valueArea.readPosition = 0;
    uint16_t errorNumber = 0;
    if (checkResponse(items, types, errorNumber)) return;
    // Steps 8 and 9: the caught error's text, if the table has one, then
    // "Redo from start", and a new attempt with an empty entry.
    if (errorNumber != 0) {
      newLine();
      printMessage(messageNumberOf(errorNumber));
    }
    newLine();
    printMessage(message::kRedoFromStart);
    newLine();
    valueArea.count = 0;
  }
}

void storeInputValue(ValueType type, void* destination) {
  if (valueArea.readPosition >= valueArea.count) return;
  const InputValue& value = valueArea.values[valueArea.readPosition++];
  if (type == ValueType::String) {
    StringValue& target = *static_cast<StringValue*>(destination);
    target.length = value.isString ? value.stringLength : 0;
    std::memcpy(target.text, valueArea.line + value.stringStart, target.length);
    return;
  }
  std::memcpy(destination, value.bytes, numberSize(type));
}

void endInputStatement() {
  valueArea.count = 0;
  valueArea.readPosition = 0;
}

}  // namespace rangsum
