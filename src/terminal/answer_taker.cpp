// The answer taker.
//
// The reports it takes or drops (xterm's control sequences, ctlseqs, Thomas
// Dickey, for whichever program asked; kitty's for its graphics and keyboard
// protocols); none is ever a key:
//   CSI row;column R, CSI ? row;column(;page) R    cursor position (CPR, DECXCPR): the awaited
//                                              answer is taken, any other dropped (but
//                                              CSI 1;m R, m = 2..16, is F3 with a modifier)
//   DCS 1 $ r n SP q ST, DCS 0 $ r ST          the cursor style (DECRPSS for DECSCUSR): when
//                                              awaited, the next DCS is that answer, whatever
//                                              it holds, taken at its final q
//   CSI < = > ? ... (any final)                DA1, DA2, DSR answers, SGR mouse, mode and
//                                              keyboard-flag answers
//   CSI ... $ y, CSI ... & w                   DECRPM, locator reports (DECLRP)
//   CSI M b x y, CSI t x y, CSI T x y x y x y  X10 and UTF-8 mouse, highlight tracking
//   CSI b;x;y M, CSI I, CSI O, CSI 200~/201~   urxvt mouse, focus, paste brackets
//   CSI ... n, c, t, x (with parameters)       status, device, window reports, DECREPTPARM
//   DCS, OSC, APC, PM, SOS strings             dropped: OSC colour answers, XTVERSION,
//                                              XTGETTCAP, DA3, title reports, kitty graphics
// The late answer: after the short timeout, bytes that may begin a report (an
// Esc or ESC [ while the position answer is awaited, a report's parameters
// or string after the questions were asked) are held for the longer one and
// then dropped; anything else was typed: an Esc alone, then the bytes after
// it. A sequence broken by a byte that cannot continue it is dropped if it
// may have been a report.
#include "terminal/answer_taker.h"

namespace rangsum {
namespace {

using ecma48::isDigit;
using ecma48::isParameterByte;

// The string is the whole style report: [01] $ r digits SP q.
bool styleReportComplete(const Sequence& string) {
  const uint8_t* held = string.bytes;
  const size_t length = string.length;
  if (string.overlong || length < 6 || !(held[0] == '0' || held[0] == '1') || held[1] != '$' || held[2] != 'r' ||
      held[length - 2] != ' ' || held[length - 1] != 'q')
    return false;
  for (size_t i = 3; i < length - 2; ++i)
    if (!isDigit(held[i])) return false;
  return true;
}

// Does the string begin as the terminals' reports do: a number (OSC colour
// and other answers, DECRQSS, XTGETTCAP), ! or > (DA3, XTVERSION), l or L
// (the title reports), G (kitty's graphics answers)? Alt-P, Alt-] ...
// followed by a typed letter do not.
bool stringLooksLikeReport(const Sequence& string) {
  if (string.length == 0) return false;
  const uint8_t first = string.bytes[0];
  return isDigit(first) || first == '!' || first == '>' || first == 'l' || first == 'L' || first == 'G';
}

}  // namespace

bool AnswerTaker::takeCursorStyleReport(int& style) {
  if (!styleReportReady_) return false;
  styleReportReady_ = false;
  style = reportStyle_;
  return true;
}

bool AnswerTaker::takeCursorReport(int& row, int& column) {
  if (!cursorReportReady_) return false;
  cursorReportReady_ = false;
  row = reportRow_;
  column = reportColumn_;
  return true;
}

// --- Reports in CSI sequences -----------------------------------------------

bool AnswerTaker::takeReport(const Sequence& csi) {
  if (const uint8_t last = csi.intermediate(); last != 0) {
    return (last == '$' && csi.final == 'y') || (last == '&' && csi.final == 'w');  // DECRPM, DECLRP
  }
  if (csi.final == 'R') return cursorReport(csi);
  return otherReport(csi);
}

bool AnswerTaker::otherReport(const Sequence& csi) const {
  if (csi.privateMarker()) return true;  // DA1, DA2, DSR answers, DECXCPR, SGR mouse, mode answers
  const uint8_t final = csi.final;
  const int fields = csi.fields();
  if (fields == 0) return final == 'I' || final == 'O';                               // focus in, out
  if (final == '~') return csi.parameter(0, 0) == 200 || csi.parameter(0, 0) == 201;  // paste brackets
  // DSR status, DA1 without marker, window reports, DECREPTPARM, urxvt mouse
  return final == 'n' || final == 'c' || final == 't' || final == 'x' || (final == 'M' && fields == 3);
}

// CSI row ; column R (and DECXCPR's CSI ? row ; column R): the awaited
// answer; a duplicate of the answer already taken, or any other position
// report, is dropped. Only CSI 1 ; m R with a modifier m stays a key:
// F3 with Shift, Alt or Ctrl as xterm sends it.
bool AnswerTaker::cursorReport(const Sequence& csi) {
  const bool privateMarker = csi.privateMarker();
  const int fields = csi.fields();
  if (fields < 2) return privateMarker;
  const int row = csi.parameter(0, 1), column = csi.parameter(1, 1);
  if (cursorReportExpected_) {
    cursorReportExpected_ = false;
    cursorReportReady_ = true;
    cursorReportSeen_ = true;
    reportRow_ = row;
    reportColumn_ = column;
    return true;
  }
  const bool duplicate = cursorReportSeen_ && row == reportRow_ && column == reportColumn_;
  const bool modifiedF3 = !privateMarker && fields == 2 && row == 1 && column >= 2 && column <= 16;
  return duplicate || !modifiedF3;
}

// --- Control strings and the style answer ------------------------------------

// A control string at its end (or broken off): the awaited style answer, or
// a report of some other question (another program's), dropped.
void AnswerTaker::takeString(const Sequence& string) {
  if (string.kind == SequenceKind::Dcs && styleReportExpected_) takeStyleReport(string);
}

bool AnswerTaker::stringComplete(const Sequence& string) const {
  return string.kind == SequenceKind::Dcs && styleReportExpected_ && string.length > 0 &&
         string.bytes[string.length - 1] == 'q' && styleReportComplete(string);
}

// Could the bytes held so far begin a report of the cursor style
// (1 $ r digits SP q, or 0 $ r for none)?
bool AnswerTaker::styleReportSoFar(const Sequence& string) const {
  if (string.overlong) return false;
  static constexpr char kShape[] = "#$r";  // # stands for the validity digit
  size_t i = 0;
  for (; i < string.length && i < 3; ++i) {
    const auto want = static_cast<uint8_t>(kShape[i]);
    const uint8_t got = string.bytes[i];
    if (want == '#' ? !(got == '0' || got == '1') : got != want) return false;
  }
  for (; i < string.length; ++i)
    if (!isDigit(string.bytes[i]) && string.bytes[i] != ' ' && string.bytes[i] != 'q') return false;
  return true;
}

// The awaited style answer, as far as it is held: the style when it is
// whole, else an answer without one (some terminals give 0 for a valid
// answer, so either digit is taken).
void AnswerTaker::takeStyleReport(const Sequence& string) {
  styleReportExpected_ = false;
  styleReportReady_ = true;
  reportStyle_ = -1;
  if (!styleReportComplete(string)) return;
  int style = 0;
  for (size_t i = 3; i < string.length - 2; ++i) {
    style = style * 10 + (string.bytes[i] - '0');
    if (style > 99) return;
  }
  reportStyle_ = style;
}

// --- The late answer -----------------------------------------------------------

bool AnswerTaker::mayBeAnswer(Unfinished where, const Sequence& held) const {
  bool parametersOnly = true;
  for (size_t i = 0; i < held.length; ++i)
    if (!isParameterByte(held.bytes[i])) parametersOnly = false;
  // clang-format off
  // An Esc alone, or ESC [ alone, is held while the position answer is
  // awaited: it comes last (a terminal answers in order), so once it is in,
  // nothing is awaited that could begin so, and the Esc key is not slowed
  // on a terminal that never answers the style question.
  switch (where) {
    case Unfinished::Escape: return cursorReportExpected_;
    case Unfinished::Csi:
      if (held.eightBit) return true;
      return parametersOnly && (held.length == 0 ? cursorReportExpected_ : questionsAsked_);
    case Unfinished::String:
    case Unfinished::StringEscape:
      if (held.eightBit) return true;
      if (held.kind == SequenceKind::Dcs && styleReportExpected_ && styleReportSoFar(held)) return true;
      return questionsAsked_ && stringLooksLikeReport(held);
    case Unfinished::StringTail: return true;
    case Unfinished::MouseReport: return held.length > 0;
    default: return false;
  }
  // clang-format on
}

bool AnswerTaker::takeUnfinished(Unfinished where, const Sequence& held) {
  switch (where) {
    case Unfinished::Csi:
      // A report that never completed, dropped; or Esc pressed alone,
      // followed by ordinary characters.
      return held.eightBit || (held.length > 0 && questionsAsked_);
    case Unfinished::String:
    case Unfinished::StringEscape:
      // An awaited style answer as far as it came; Alt-P, Alt-] ... typed
      // alone (the Esc, the letter, what followed); otherwise dropped.
      if (held.kind == SequenceKind::Dcs && styleReportExpected_ && styleReportSoFar(held) && held.length > 0) {
        takeStyleReport(held);
        return true;
      }
      return held.eightBit || held.overlong || where == Unfinished::StringEscape ||
             (questionsAsked_ && stringLooksLikeReport(held));
    default:
      return false;
  }
}

bool AnswerTaker::holdLonger(Unfinished where, const Sequence& held) {
  if (!stretched_ && mayBeAnswer(where, held)) {
    stretched_ = true;
    return true;
  }
  stretched_ = false;
  return false;
}

}  // namespace rangsum
