// The key decoder.
//
// Accepted from the terminal (CSI = ESC [, SS3 = ESC O; m is the xterm
// modifier parameter 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8, Meta counting as
// Alt):
//   CSI A / B / C / D, SS3 A..D, CSI 1;m A..D   Up, Down, Right, Left
//   SS3 a / b / c / d                          Ctrl-Up/Down/Right/Left (rxvt)
//   CSI H, SS3 H, CSI 1~, CSI 7~, CSI 1;m H     Home
//   CSI F, SS3 F, CSI 4~, CSI 8~, CSI 1;m F     End
//   CSI E, SS3 E                               the keypad's centre key
//   CSI 2~ / 3~ / 5~ / 6~ (;m)                 Ins, Del, PgUp, PgDn
//   SS3 P..S, CSI Q..S, CSI 1;m P..S, CSI 11~..14~   F1..F4
//   CSI 15~, 17~..21~, 23~, 24~ (;m)           F5, F6..F10, F11, F12
//   CSI [ A .. CSI [ E                         F1..F5 (Linux console)
//   CSI n$, CSI n^, CSI n@                     rxvt's Shift, Ctrl, Ctrl-Shift forms of CSI n~
//   CSI Z                                      Shift-Tab
//   SS3 M, SS3 j..y, SS3 X                     keypad Enter, * + , - . / 0..9, =
//   CSI 4h, CSI 4l, CSI L, CSI P, CSI 2K, CSI J, CSI K, CSI 2J, CSI M alone
//                                              st's Ins, Shift-Ins, Ctrl-Ins, Del, Shift-Del,
//                                              Ctrl-End, Shift-End, Shift-Home, Ctrl-Del
//   ESC alone, after the timeout               Esc (character 1Bh)
//   ESC followed by a byte that starts no sequence   Esc, then that byte as a key of its own
//   the erase byte (VERASE, usually 7Fh)       Backspace (character 08h)
//   NUL (Ctrl-Space, Ctrl-@, a line break)     Ctrl-Break (character 0, scan code 0)
//   other bytes 01h..7Fh                       that character, scan code 0
//   UTF-8 characters (UTF-8 locale)            the page code of the same glyph, else kUnknown
//   bytes 80h..FFh (other locales)             that character
//   any other CSI or SS3 sequence              "any other non-character key" (scan kUnknown)
// Dropped, never a key (the reports of the xterm control-sequence list, for
// whichever program asked; the two start-up answers are taken):
//   CSI row;column R, CSI ? row;column(;page) R    cursor position: the awaited answer is
//                                              taken, any other dropped (but CSI 1;m R,
//                                              m = 2..16, is F3 with a modifier)
//   CSI < = > ? ... (any final)                DA1, DA2, DSR answers, SGR mouse, mode and
//                                              keyboard-flag answers
//   CSI ... $ y, CSI ... & w                   DECRPM, locator reports
//   CSI M b x y, CSI t x y, CSI T x y x y x y  X10 and UTF-8 mouse, highlight tracking
//   CSI b;x;y M, CSI I, CSI O, CSI 200~/201~   urxvt mouse, focus, paste brackets
//   CSI ... n, c, t, x (with parameters)       status, device, window reports, DECREPTPARM
//   ESC P / ] / _ / ^ / X ... ST               DCS, OSC, APC, PM, SOS strings (ST is
//                                              ESC \ or 9Ch; OSC also ends at BEL): when a
//                                              cursor style report is awaited, the DCS is that
//                                              answer (DECRPSS, ESC P 1 $ r n SP q ESC \),
//                                              whatever it holds, taken at its final q
//   9Bh, 8Fh, 90h, 9Dh, 98h, 9Eh, 9Fh, 9Ch     the 8-bit forms of CSI, SS3, DCS, OSC, SOS,
//                                              PM, APC, ST (also written as UTF-8), in a
//                                              UTF-8 locale; in others only while an answer
//                                              is awaited
// After the short timeout, bytes that may begin a report (an Esc or ESC [
// while the position answer is awaited, a report's parameters or string
// after the questions were asked) are held for the longer one and then
// dropped; anything else was typed: an Esc alone, then the bytes after it.
// A sequence broken by a byte that cannot continue it is an unknown key
// (dropped if it may have been a report), and the breaking byte is decoded
// afresh.
#include "terminal/key_decoder.h"

#include "terminal/pc_keys.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {
namespace {

constexpr uint8_t kEsc = 0x1B;

// The xterm modifier parameter picks one of the codes; Ctrl wins over Alt,
// Alt over Shift.
uint8_t withModifier(const KeyCodes& key, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return key.ctrl;
  if (bits & (2 | 8)) return key.alt;
  if (bits & 1) return key.shift;
  return key.plain;
}

// CSI n~ key numbers.
bool tildeKeyCodes(int number, KeyCodes& key) {
  // clang-format off
  switch (number) {
    case 1: case 7: key = kHomeKey; return true;
    case 2: key = kInsertKey; return true;
    case 3: key = kDeleteKey; return true;
    case 4: case 8: key = kEndKey; return true;
    case 5: key = kPageUpKey; return true;
    case 6: key = kPageDownKey; return true;
    case 11: case 12: case 13: case 14: case 15: key = functionKey(number - 10); return true;
    case 17: case 18: case 19: case 20: case 21: key = functionKey(number - 11); return true;
    case 23: case 24: key = functionKey(number - 12); return true;
    default: return false;
  }
  // clang-format on
}

bool isParameterByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

// The terminal layer reads no more bytes than the queue has room for.
void KeyDecoder::push(uint8_t character, uint8_t scanCode) { keys_.push(Keystroke{character, scanCode}); }

void KeyDecoder::clear() {
  keys_.clear();
  toGround();
  stretched_ = false;
  payloadContinues_ = false;
}

void KeyDecoder::toGround() {
  state_ = State::Ground;
  heldLength_ = 0;
  dcsOverlong_ = false;
  eightBit_ = false;
}

bool KeyDecoder::takeCursorStyleReport(int& style) {
  if (!styleReportReady_) return false;
  styleReportReady_ = false;
  style = reportStyle_;
  return true;
}

bool KeyDecoder::takeCursorReport(int& row, int& column) {
  if (!cursorReportReady_) return false;
  cursorReportReady_ = false;
  row = reportRow_;
  column = reportColumn_;
  return true;
}

// --- Feeding: one step per state ---------------------------------------------

void KeyDecoder::feed(uint8_t byte) {
  stretched_ = false;  // a byte came: the short timeout starts again
  // clang-format off
  switch (state_) {
    case State::Ground: ground(byte); return;
    case State::Escape: stepEscape(byte); return;
    case State::Csi: stepCsi(byte); return;
    case State::CsiOverlong: stepCsiOverlong(byte); return;
    case State::LinuxFunction: stepLinuxFunction(byte); return;
    case State::Ss3: stepSs3(byte); return;
    case State::Str: stepString(byte); return;
    case State::StrEscape: stepStringEscape(byte); return;
    case State::StyleTail: stepStyleTail(byte); return;
    case State::Payload: stepPayload(byte); return;
    case State::Utf8: stepUtf8(byte); return;
  }
  // clang-format on
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte == 0) {
    push(0, 0);  // Ctrl-Break
  } else if (settings_.eraseByte != 0 && byte == settings_.eraseByte) {
    push(0x08, 0);
  } else if (byte >= 0x80 && byte <= 0x9F && (settings_.utf8 || answerAwaited()) && controlIntroducer(byte)) {
    // an 8-bit control introducer: handled
  } else if (byte < 0x80 || !settings_.utf8) {
    push(byte, 0);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Missing_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    codePoint_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    state_ = State::Utf8;
  } else {
    push(0, scan::kUnknown);  // a stray continuation byte or an invalid lead byte
  }
}

// The C1 controls that begin a sequence or end a string, in their 8-bit form
// (a byte) or as a UTF-8 character; false for any other code.
bool KeyDecoder::controlIntroducer(uint32_t code) {
  // clang-format off
  switch (code) {
    case 0x9B: state_ = State::Csi; heldLength_ = 0; break;
    case 0x8F: state_ = State::Ss3; heldLength_ = 0; break;
    case 0x90: startString(StrKind::Dcs, 'P'); break;
    case 0x9D: startString(StrKind::Osc, ']'); break;
    case 0x98: case 0x9E: case 0x9F: startString(StrKind::Other, '_'); break;
    case 0x9C: return true;  // a string terminator of nothing: dropped
    default: return false;
  }
  // clang-format on
  eightBit_ = true;
  return true;
}

void KeyDecoder::startString(StrKind kind, uint8_t introducer) {
  state_ = State::Str;
  strKind_ = kind;
  strIntroducer_ = introducer;
  heldLength_ = 0;
  dcsOverlong_ = false;
}

void KeyDecoder::stepEscape(uint8_t byte) {
  eightBit_ = false;
  // clang-format off
  switch (byte) {
    case '[': state_ = State::Csi; heldLength_ = 0; return;
    case 'O': state_ = State::Ss3; heldLength_ = 0; return;
    case 'P': startString(StrKind::Dcs, byte); return;
    case ']': startString(StrKind::Osc, byte); return;
    case '_': case '^': case 'X': startString(StrKind::Other, byte); return;
    default: break;
  }
  // clang-format on
  push(kEsc, 0);
  state_ = State::Ground;
  ground(byte);  // a second ESC starts a sequence of its own
}

void KeyDecoder::stepCsi(uint8_t byte) {
  if (heldLength_ == 0 && byte == '[' && !eightBit_) {
    state_ = State::LinuxFunction;
    return;
  }
  // rxvt ends its Shift forms (CSI 2$) with '$'; after anything but digits
  // it is an intermediate byte (CSI ? 1 ; 2 $ y).
  bool digitsOnly = heldLength_ > 0;
  for (size_t i = 0; i < heldLength_; ++i)
    if (!(held_[i] >= '0' && held_[i] <= '9')) digitsOnly = false;
  if (isFinalByte(byte) || (byte == '$' && digitsOnly)) {
    dispatchCsi(byte);
  } else if (isParameterByte(byte) || isIntermediateByte(byte)) {
    if (heldLength_ < kHeldMax) {
      held_[heldLength_++] = byte;
    } else {
      state_ = State::CsiOverlong;
    }
  } else {
    breakOff(byte);
  }
}

// No key is this long: whatever it is, it ends without a key.
void KeyDecoder::stepCsiOverlong(uint8_t byte) {
  if (isParameterByte(byte) || isIntermediateByte(byte)) return;
  if (isFinalByte(byte)) {
    toGround();
  } else {
    breakOff(byte);
  }
}

void KeyDecoder::stepLinuxFunction(uint8_t byte) {
  if (byte >= 'A' && byte <= 'E') {
    push(0, functionKey(byte - 'A' + 1).plain);
    toGround();
  } else if (isFinalByte(byte)) {
    push(0, scan::kUnknown);
    toGround();
  } else {
    breakOff(byte);
  }
}

void KeyDecoder::stepSs3(uint8_t byte) {
  if (isParameterByte(byte) && heldLength_ < kHeldMax) {
    held_[heldLength_++] = byte;
  } else if (isFinalByte(byte)) {
    dispatchSs3(byte);
  } else {
    breakOff(byte);
  }
}

// A control string runs to its terminator: ESC \ or the 8-bit ST (9Ch), for
// OSC also BEL. CAN and SUB cancel it; any other control byte (a typed
// Enter, say) breaks it off and counts on its own. A complete style answer
// is taken at its final 'q', so that one whose terminator never comes is
// still the answer.
void KeyDecoder::stepString(uint8_t byte) {
  // In UTF-8 a 9Ch may continue a character of the string (or be the second
  // byte of ST written as a character, C2h 9Ch).
  const uint8_t previous = heldLength_ > 0 ? held_[heldLength_ - 1] : 0;
  const bool terminator = byte == 0x9C && (!settings_.utf8 || previous < 0x80 || previous == 0xC2);
  if (byte == kEsc) {
    state_ = State::StrEscape;
  } else if (terminator || (byte == 0x07 && strKind_ == StrKind::Osc)) {
    if (byte == 0x9C && previous == 0xC2 && settings_.utf8) --heldLength_;
    dispatchString();
  } else if (byte == 0x18 || byte == 0x1A) {
    toGround();
  } else if (byte < 0x20) {
    breakOff(byte);
  } else if (heldLength_ < kHeldMax) {
    held_[heldLength_++] = byte;
    if (byte == 'q' && strKind_ == StrKind::Dcs && styleReportExpected_ && styleReportComplete()) {
      takeStyleReport();
      state_ = State::StyleTail;
      heldLength_ = 0;
    }
  } else {
    dcsOverlong_ = true;
  }
}

void KeyDecoder::stepStringEscape(uint8_t byte) {
  if (byte == '\\') {
    dispatchString();
    return;
  }
  // Not the terminator: the string is broken off (dropped, or the awaited
  // answer as far as it came), and this Esc starts afresh.
  if (strKind_ == StrKind::Dcs && styleReportExpected_) takeStyleReport();
  toGround();
  state_ = State::Escape;
  stepEscape(byte);
}

// After a style answer taken at its 'q': its terminator, if it comes, is part of it.
void KeyDecoder::stepStyleTail(uint8_t byte) {
  if (byte == 0x9C || (byte == '\\' && heldLength_ == 1)) {
    toGround();
  } else if (byte == kEsc && heldLength_ == 0) {
    heldLength_ = 1;  // perhaps the terminator's Esc
  } else {
    const bool escapeHeld = heldLength_ == 1;
    toGround();
    if (escapeHeld) {
      state_ = State::Escape;
      stepEscape(byte);
    } else {
      ground(byte);
    }
  }
}

// The three values of an X10 mouse report (CSI M Cb Cx Cy), each a byte of
// 20h and up, or in the UTF-8 form a two-byte character; the highlight
// tracking reports (CSI t, CSI T) have two and six. A byte below 20h cannot
// be one: then CSI M was st's Ctrl-Del, and what followed it is input.
void KeyDecoder::stepPayload(uint8_t byte) {
  if (byte < 0x20) {
    replayPayload(byte);
    return;
  }
  if (payloadContinues_) {
    payloadContinues_ = false;
    if ((byte & 0xC0) == 0x80) {
      if (heldLength_ < kHeldMax) held_[heldLength_++] = byte;
      if (--payloadLeft_ == 0) toGround();
      return;
    }
    // The lead byte was a value of its own (a plain X10 report past column
    // 94): this byte is the next value, or input after the report.
    if (--payloadLeft_ == 0) {
      toGround();
      ground(byte);
      return;
    }
  }
  if (heldLength_ < kHeldMax) held_[heldLength_++] = byte;
  if (settings_.utf8 && byte >= 0xC2 && byte <= 0xDF) {
    payloadContinues_ = true;
    return;
  }
  if (--payloadLeft_ == 0) toGround();
}

void KeyDecoder::replayPayload(uint8_t byte) {
  uint8_t bytes[kHeldMax];
  const size_t n = heldLength_;
  for (size_t i = 0; i < n; ++i) bytes[i] = held_[i];
  toGround();
  payloadContinues_ = false;
  push(0, kDeleteKey.ctrl);
  for (size_t i = 0; i < n; ++i) feed(bytes[i]);
  feed(byte);
}

void KeyDecoder::stepUtf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    breakOff(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Missing_ != 0) return;
  state_ = State::Ground;
  if (codePoint_ >= 0x80 && codePoint_ <= 0x9F && controlIntroducer(codePoint_)) return;
  const int code = pageCodeForCodePoint(codePoint_);
  if (code >= 0) {
    push(static_cast<uint8_t>(code), 0);
  } else {
    push(0, scan::kUnknown);
  }
}

// A sequence broken off by a byte that cannot continue it: an unknown key,
// unless it may have been a report (then it is dropped); the byte counts
// afresh.
void KeyDecoder::breakOff(uint8_t byte) {
  if (state_ == State::Str && strKind_ == StrKind::Dcs && styleReportExpected_) takeStyleReport();
  if (!mayBeAnswer() && state_ != State::Str && state_ != State::CsiOverlong) push(0, scan::kUnknown);
  toGround();
  ground(byte);
}

// --- The timeout ---------------------------------------------------------------

// Could the held bytes be the start of a report that is still arriving?
bool KeyDecoder::mayBeAnswer() const {
  bool parametersOnly = true;
  for (size_t i = 0; i < heldLength_; ++i)
    if (!isParameterByte(held_[i])) parametersOnly = false;
  // clang-format off
  // An Esc alone, or ESC [ alone, is held while the position answer is
  // awaited: it comes last (a terminal answers in order), so once it is in,
  // nothing is awaited that could begin so, and the Esc key is not slowed
  // on a terminal that never answers the style question.
  switch (state_) {
    case State::Escape: return cursorReportExpected_;
    case State::Csi:
      if (eightBit_) return true;
      return parametersOnly && (heldLength_ == 0 ? cursorReportExpected_ : questionsAsked_);
    case State::Str:
    case State::StrEscape:
      if (eightBit_) return true;
      if (strKind_ == StrKind::Dcs && styleReportExpected_ && styleReportSoFar()) return true;
      return questionsAsked_ && stringLooksLikeReport();
    case State::StyleTail: return true;
    case State::Payload: return heldLength_ > 0;
    default: return false;
  }
  // clang-format on
}

void KeyDecoder::expire() {
  if (state_ == State::Ground) return;
  if (!stretched_ && mayBeAnswer()) {
    stretched_ = true;  // held once more, for the longer timeout
    return;
  }
  stretched_ = false;
  expireForGood();
}

void KeyDecoder::expireForGood() {
  // clang-format off
  switch (state_) {
    case State::Ground: return;
    case State::Escape: push(kEsc, 0); break;
    case State::Csi:
      // Esc pressed alone, followed by ordinary characters; or a report
      // that never completed, dropped.
      if (eightBit_ || (heldLength_ > 0 && questionsAsked_)) break;
      replayAsLoneEscape("[", 1);
      return;
    case State::Ss3: replayAsLoneEscape("O", 1); return;
    case State::LinuxFunction: replayAsLoneEscape("[[", 2); return;
    case State::Str:
    case State::StrEscape: expireString(); return;
    case State::Payload:
      if (heldLength_ == 0) push(0, kDeleteKey.ctrl);  // st's Ctrl-Del, CSI M alone
      payloadContinues_ = false;
      break;
    case State::StyleTail: break;
    case State::CsiOverlong:
    case State::Utf8: push(0, scan::kUnknown); break;
  }
  // clang-format on
  toGround();
}

// A control string that never ended: an awaited style answer as far as it
// came; Alt-P, Alt-] ... typed alone (the Esc, the letter, what followed);
// otherwise dropped.
void KeyDecoder::expireString() {
  if (strKind_ == StrKind::Dcs && styleReportExpected_ && styleReportSoFar() && heldLength_ > 0) {
    takeStyleReport();
    toGround();
    return;
  }
  if (eightBit_ || dcsOverlong_ || state_ == State::StrEscape || (questionsAsked_ && stringLooksLikeReport())) {
    toGround();
    return;
  }
  const char introducer = static_cast<char>(strIntroducer_);
  replayAsLoneEscape(&introducer, 1);
}

// A sequence that never completed was an Esc pressed alone: the Esc key,
// then the bytes after it (the introducer, then those held) as ordinary input.
void KeyDecoder::replayAsLoneEscape(const char* introducer, size_t introducerLength) {
  uint8_t bytes[kHeldMax + 2];
  size_t n = 0;
  for (size_t i = 0; i < introducerLength; ++i) bytes[n++] = static_cast<uint8_t>(introducer[i]);
  for (size_t i = 0; i < heldLength_; ++i) bytes[n++] = held_[i];
  push(kEsc, 0);
  toGround();
  for (size_t i = 0; i < n; ++i) feed(bytes[i]);
}

// --- Control strings and the style answer ------------------------------------

// Does the string begin as the terminals' reports do: a number (OSC colour
// and other answers, DECRQSS, XTGETTCAP), ! or > (DA3, XTVERSION), l or L
// (the title reports), G (kitty's graphics answers)? Alt-P, Alt-] ...
// followed by a typed letter do not.
bool KeyDecoder::stringLooksLikeReport() const {
  if (heldLength_ == 0) return false;
  const uint8_t first = held_[0];
  return (first >= '0' && first <= '9') || first == '!' || first == '>' || first == 'l' || first == 'L' || first == 'G';
}

// Could the bytes held so far begin a report of the cursor style
// (1 $ r digits SP q, or 0 $ r for none)?
bool KeyDecoder::styleReportSoFar() const {
  if (dcsOverlong_) return false;
  static constexpr char kShape[] = "#$r";  // # stands for the validity digit
  size_t i = 0;
  for (; i < heldLength_ && i < 3; ++i) {
    const auto want = static_cast<uint8_t>(kShape[i]);
    if (want == '#' ? !(held_[i] == '0' || held_[i] == '1') : held_[i] != want) return false;
  }
  for (; i < heldLength_; ++i)
    if (!(held_[i] >= '0' && held_[i] <= '9') && held_[i] != ' ' && held_[i] != 'q') return false;
  return true;
}

// The held bytes are a whole style report: [01] $ r digits SP q.
bool KeyDecoder::styleReportComplete() const {
  const size_t length = heldLength_;
  if (dcsOverlong_ || length < 6 || !(held_[0] == '0' || held_[0] == '1') || held_[1] != '$' || held_[2] != 'r' ||
      held_[length - 2] != ' ' || held_[length - 1] != 'q')
    return false;
  for (size_t i = 3; i < length - 2; ++i)
    if (!(held_[i] >= '0' && held_[i] <= '9')) return false;
  return true;
}

// The awaited style answer, as far as it is held: the style when it is
// whole, else an answer without one (some terminals give 0 for a valid
// answer, so either digit is taken).
void KeyDecoder::takeStyleReport() {
  styleReportExpected_ = false;
  styleReportReady_ = true;
  reportStyle_ = -1;
  if (!styleReportComplete()) return;
  int style = 0;
  for (size_t i = 3; i < heldLength_ - 2; ++i) {
    style = style * 10 + (held_[i] - '0');
    if (style > 99) return;
  }
  reportStyle_ = style;
}

// A complete control string: the awaited style answer, or a report of some
// other question (another program's), dropped.
void KeyDecoder::dispatchString() {
  if (strKind_ == StrKind::Dcs && styleReportExpected_) takeStyleReport();
  toGround();
}

// --- CSI and SS3 sequences --------------------------------------------------------

int KeyDecoder::parameter(int index, int absent) const {
  int current = 0;
  int value = -1;
  for (size_t i = 0; i <= heldLength_; ++i) {
    if (i == heldLength_ || held_[i] == ';') {
      if (current == index) return value < 0 ? absent : value;
      ++current;
      value = -1;
    } else if (held_[i] >= '0' && held_[i] <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (held_[i] - '0');
      if (value > 9999) value = 9999;
    }
  }
  return absent;
}

bool KeyDecoder::cursorKey(uint8_t final, int modifier) {
  const KeyCodes* key = nullptr;
  // clang-format off
  switch (final) {
    case 'A': key = &kUpKey; break;
    case 'B': key = &kDownKey; break;
    case 'C': key = &kRightKey; break;
    case 'D': key = &kLeftKey; break;
    case 'H': key = &kHomeKey; break;
    case 'F': key = &kEndKey; break;
    case 'E': key = &kCenterKey; break;
    default: break;
  }
  // clang-format on
  if (key == nullptr && final >= 'P' && final <= 'S') {
    const KeyCodes f = functionKey(final - 'P' + 1);
    push(0, withModifier(f, modifier));
    return true;
  }
  if (key == nullptr) return false;
  push(0, withModifier(*key, modifier));
  return true;
}

void KeyDecoder::tildeKey(int number, int modifier) {
  KeyCodes key;
  if (tildeKeyCodes(number, key)) {
    push(0, withModifier(key, modifier));
  } else {
    push(0, scan::kUnknown);
  }
}

void KeyDecoder::dispatchCsi(uint8_t final) {
  state_ = State::Ground;
  eightBit_ = false;
  // A private marker (< = > ?) opens a report's parameters; sub-parameters
  // (:) and other intermediates belong to protocols this decoder does not ask for.
  const bool privateMarker = heldLength_ > 0 && held_[0] >= '<' && held_[0] <= '?';
  bool plain = true;
  int fields = heldLength_ == 0 ? 0 : 1;
  for (size_t i = privateMarker ? 1 : 0; i < heldLength_; ++i) {
    if (held_[i] == ';') {
      ++fields;
    } else if (!(held_[i] >= '0' && held_[i] <= '9')) {
      plain = false;
    }
  }
  if (dispatchReport(final, privateMarker, fields)) return;  // a report: no key
  if (!plain || privateMarker || !csiKey(final, fields)) push(0, scan::kUnknown);
  heldLength_ = 0;
}

// A key in a CSI sequence with plain decimal parameters; false for none.
bool KeyDecoder::csiKey(uint8_t final, int fields) {
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    int modifier = parameter(1, 1);
    if (final == '$') modifier = 2;
    if (final == '^') modifier = 5;
    if (final == '@') modifier = 6;
    tildeKey(parameter(0, 0), modifier);
    return true;
  }
  if (final == 'Z' && fields <= 1) {
    push(0, scan::kShiftTab);
    return true;
  }
  return stKey(final, fields) || cursorKey(final, parameter(1, 1));
}

// The reports of the xterm control-sequence list that a terminal sends in a
// CSI sequence, whichever program asked: true when the sequence was one (it
// is dropped, or taken as the awaited cursor report).
bool KeyDecoder::dispatchReport(uint8_t final, bool privateMarker, int fields) {
  const bool intermediate = heldLength_ > 0 && isIntermediateByte(held_[heldLength_ - 1]);
  bool report = false;
  if (intermediate) {
    const uint8_t last = held_[heldLength_ - 1];
    report = (last == '$' && final == 'y') || (last == '&' && final == 'w');  // DECRPM, DECLRP
  } else if (final == 'R') {
    report = cursorReport(privateMarker, fields);
  } else {
    report = otherReport(final, privateMarker, fields);
  }
  if (report && state_ == State::Ground) heldLength_ = 0;
  return report;
}

bool KeyDecoder::otherReport(uint8_t final, bool privateMarker, int fields) {
  if (privateMarker) return true;  // DA1, DA2, DSR answers, DECXCPR, SGR mouse, mode answers
  if (fields == 0 && (final == 'M' || final == 't' || final == 'T')) {
    // X10 / UTF-8 mouse (three values), highlight tracking (two, six)
    state_ = State::Payload;
    payloadLeft_ = final == 'M' ? 3 : final == 't' ? 2 : 6;
    payloadContinues_ = false;
    heldLength_ = 0;
    return true;
  }
  if (fields == 0) return final == 'I' || final == 'O';                       // focus in, out
  if (final == '~') return parameter(0, 0) == 200 || parameter(0, 0) == 201;  // paste brackets
  // DSR status, DA1 without marker, window reports, DECREPTPARM, urxvt mouse
  return final == 'n' || final == 'c' || final == 't' || final == 'x' || (final == 'M' && fields == 3);
}

// CSI row ; column R (and DECXCPR's CSI ? row ; column R): the awaited
// answer; a duplicate of the answer already taken, or any other position
// report, is dropped. Only CSI 1 ; m R with a modifier m stays a key:
// F3 with Shift, Alt or Ctrl as xterm sends it.
bool KeyDecoder::cursorReport(bool privateMarker, int fields) {
  if (fields < 2) return privateMarker;
  const int row = parameter(0, 1), column = parameter(1, 1);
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

// st's forms of the editing keys outside keypad application mode: CSI 4 h
// Ins (4 l with Shift), CSI L Ctrl-Ins, CSI P Del, CSI 2 K Shift-Del, CSI J
// Ctrl-End, CSI K Shift-End, CSI 2 J Shift-Home (its Ctrl-Del, CSI M, is
// told from a mouse report by the timeout). No other terminal sends these.
bool KeyDecoder::stKey(uint8_t final, int fields) {
  const int first = parameter(0, 0);
  if (fields == 1 && first == 4 && (final == 'h' || final == 'l')) {
    push(0, kInsertKey.plain);
  } else if (fields == 0 && final == 'L') {
    push(0, kInsertKey.ctrl);
  } else if ((fields == 0 && final == 'P') || (fields == 1 && first == 2 && final == 'K')) {
    push(0, kDeleteKey.plain);
  } else if (fields == 0 && final == 'J') {
    push(0, kEndKey.ctrl);
  } else if (fields == 0 && final == 'K') {
    push(0, kEndKey.plain);
  } else if (fields == 1 && first == 2 && final == 'J') {
    push(0, kHomeKey.plain);
  } else {
    return false;
  }
  return true;
}

void KeyDecoder::dispatchSs3(uint8_t final) {
  state_ = State::Ground;
  eightBit_ = false;
  // A modifier, where a terminal sends one, is the last number (ESC O 5 C).
  int modifier = 1;
  for (int i = 0; i < 4; ++i) {
    const int value = parameter(i, -1);
    if (value > 0) modifier = value;
  }
  heldLength_ = 0;
  if (final >= 'a' && final <= 'd') {
    const KeyCodes* keys[] = {&kUpKey, &kDownKey, &kRightKey, &kLeftKey};
    push(0, keys[final - 'a']->ctrl);
  } else if (final == 'M') {
    push(0x0D, 0);
  } else if (final == 'X') {
    push('=', 0);
  } else if (final >= 'j' && final <= 'y') {
    constexpr char kKeypad[] = "*+,-./0123456789";
    push(static_cast<uint8_t>(kKeypad[final - 'j']), 0);
  } else if (!cursorKey(final, modifier)) {
    push(0, scan::kUnknown);
  }
}

}  // namespace rangsum
