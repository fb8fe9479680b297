// The ways a run of the program ends, as the last bytes of a redirected
// standard output show them, and the exit code that goes with each. Shared
// by the whole-program tests and the program fuzz target.
#pragma once

#include <string>
#include <string_view>

#include "testing/prompts.h"

namespace rangsum::testing {

enum class Ending { Total, Break, Overflow, InputEnded, Unknown };

inline const char* endingName(Ending ending) {
  // clang-format off
  switch (ending) {
    case Ending::Total:
      return "total";
    case Ending::Break:
      return "break";
    case Ending::Overflow:
      return "overflow";
    case Ending::InputEnded:
      return "input ended";
    case Ending::Unknown:
      break;
  }
  // clang-format on
  return "unknown";
}

inline bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The error line of a message at the main routine's call site `offset`.
inline std::string errorLine(std::string_view message, std::string_view offset) {
  return "\r\n" + std::string(message) + " in module RANGSUM  at address 1F3A:" + std::string(offset) + "\r\n";
}

// The last line after an orderly end: the label, a printed number (its sign
// position, then digits, point and exponent) and one blank.
inline bool endsWithTotalLine(std::string_view out) {
  const std::string kLabel = "\r\n" + kTotalLabel;
  if (!endsWith(out, " \r\n")) return false;
  const size_t start = out.rfind(kLabel);
  if (start == std::string_view::npos) return false;
  const size_t numberStart = start + kLabel.size();
  if (numberStart + 2 > out.size() - 3) return false;  // a sign position and at least one more character
  const std::string_view number = out.substr(numberStart, out.size() - 3 - numberStart);
  return (number[0] == ' ' || number[0] == '-') &&
         number.substr(1).find_first_not_of("0123456789.ED+-") == std::string_view::npos;
}

inline Ending endingOf(std::string_view out) {
  if (endsWith(out, "*Break*")) return Ending::Break;
  // Input ends in the first or in the second entry.
  if (endsWith(out, errorLine("Unprintable error", "003B")) || endsWith(out, errorLine("Unprintable error", "0061")))
    return Ending::InputEnded;
  if (endsWith(out, errorLine("Overflow", "00B8"))) return Ending::Overflow;
  if (endsWithTotalLine(out)) return Ending::Total;
  return Ending::Unknown;
}

// The exit code that goes with an ending when every write succeeded.
inline int exitCodeOf(Ending ending) { return ending == Ending::Overflow || ending == Ending::InputEnded ? 255 : 0; }

}  // namespace rangsum::testing
