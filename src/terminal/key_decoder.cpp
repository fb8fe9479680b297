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
//   SS3 P..S, CSI P..S, CSI 1;m P..S, CSI 11~..14~   F1..F4
//   CSI 15~, 17~..21~, 23~, 24~ (;m)           F5, F6..F10, F11, F12
//   CSI [ A .. CSI [ E                         F1..F5 (Linux console)
//   CSI n$, CSI n^, CSI n@                     rxvt's Shift, Ctrl, Ctrl-Shift forms of CSI n~
//   CSI Z                                      Shift-Tab
//   SS3 M, SS3 j..y, SS3 X                     keypad Enter, * + , - . / 0..9, =
//   CSI row;column R                           cursor position report, when one is awaited
//   ESC P ... ESC \                            a device control string: when a cursor style
//                                              report is awaited, that answer (DECRPSS,
//                                              ESC P 1 $ r n SP q ESC \), whatever it holds;
//                                              otherwise "any other non-character key"
//   any other CSI or SS3 sequence              "any other non-character key" (scan kUnknown)
//   ESC alone, after the timeout               Esc (character 1Bh)
//   ESC followed by a byte that starts no sequence   Esc, then that byte as a key of its own
//   the erase byte (VERASE, usually 7Fh)       Backspace (character 08h)
//   NUL (Ctrl-Space, Ctrl-@, a line break)     Ctrl-Break (character 0, scan code 0)
//   other bytes 01h..7Fh                       that character, scan code 0
//   UTF-8 characters (UTF-8 locale)            the page code of the same glyph, else kUnknown
//   bytes 80h..FFh (other locales)             that character
// A sequence broken by a byte that cannot continue it is an unknown key, and
// the breaking byte is decoded afresh.
#include "terminal/key_decoder.h"

#include "terminal/terminal_glyphs.h"

namespace rangsum {
namespace {

constexpr uint8_t kEsc = 0x1B;

// The scan codes of one key: alone (or with Shift where the PC keyboard gives
// the same code), with Shift, with Ctrl, with Alt.
struct KeyCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr KeyCodes kUpKey{scan::kUp, scan::kUp, 0x8D, 0x98};
constexpr KeyCodes kDownKey{scan::kDown, scan::kDown, 0x91, 0xA0};
constexpr KeyCodes kRightKey{scan::kRight, scan::kRight, scan::kCtrlRight, 0x9D};
constexpr KeyCodes kLeftKey{scan::kLeft, scan::kLeft, scan::kCtrlLeft, 0x9B};
constexpr KeyCodes kHomeKey{scan::kHome, scan::kHome, scan::kCtrlHome, 0x97};
constexpr KeyCodes kEndKey{scan::kEnd, scan::kEnd, scan::kCtrlEnd, 0x9F};
constexpr KeyCodes kCenterKey{scan::kCenter, scan::kCenter, 0x8F, scan::kCenter};
constexpr KeyCodes kInsertKey{scan::kInsert, scan::kInsert, 0x92, 0xA2};
constexpr KeyCodes kDeleteKey{scan::kDelete, scan::kDelete, 0x93, 0xA3};
constexpr KeyCodes kPageUpKey{scan::kPageUp, scan::kPageUp, scan::kCtrlPageUp, 0x99};
constexpr KeyCodes kPageDownKey{scan::kPageDown, scan::kPageDown, scan::kCtrlPageDown, 0xA1};

constexpr KeyCodes functionKey(int n) {  // n = 1..12
  if (n == 11) return KeyCodes{scan::kF11, 0x87, 0x89, 0x8B};
  if (n == 12) return KeyCodes{scan::kF12, 0x88, 0x8A, 0x8C};
  return KeyCodes{static_cast<uint8_t>(scan::kF1 + n - 1), static_cast<uint8_t>(scan::kShiftF1 + n - 1),
                  static_cast<uint8_t>(scan::kCtrlF1 + n - 1), static_cast<uint8_t>(scan::kAltF1 + n - 1)};
}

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

void KeyDecoder::push(uint8_t character, uint8_t scanCode) {
  if (count_ == kQueueSize) return;  // the terminal layer never lets it fill
  queue_[(head_ + count_) % kQueueSize] = Keystroke{character, scanCode};
  ++count_;
}

Keystroke KeyDecoder::takeKey() {
  if (count_ == 0) return Keystroke{};
  Keystroke key = queue_[head_];
  head_ = (head_ + 1) % kQueueSize;
  --count_;
  return key;
}

void KeyDecoder::clear() {
  head_ = count_ = 0;
  heldLength_ = 0;
  dcsOverlong_ = false;
  state_ = State::Ground;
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

void KeyDecoder::ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte == 0) {
    push(0, 0);  // Ctrl-Break
  } else if (settings_.eraseByte != 0 && byte == settings_.eraseByte) {
    push(0x08, 0);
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

void KeyDecoder::abandon(uint8_t byte) {
  push(0, scan::kUnknown);
  state_ = State::Ground;
  heldLength_ = 0;
  ground(byte);
}

void KeyDecoder::feed(uint8_t byte) {
  // clang-format off
  switch (state_) {
    case State::Ground:
      ground(byte);
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        heldLength_ = 0;
      } else if (byte == 'O') {
        state_ = State::Ss3;
        heldLength_ = 0;
      } else if (byte == 'P') {
        state_ = State::Dcs;
        heldLength_ = 0;
        dcsOverlong_ = false;
      } else {
        push(kEsc, 0);
        state_ = State::Ground;
        ground(byte);  // a second ESC starts a sequence of its own
      }
      return;
    case State::Csi:
      if (heldLength_ == 0 && byte == '[') {
        state_ = State::LinuxFunction;
      } else if (byte == '$' && heldLength_ > 0) {
        dispatchCsi(byte);  // rxvt ends its Shift forms with '$'
      } else if (isParameterByte(byte) || isIntermediateByte(byte)) {
        if (heldLength_ < kHeldMax) {
          held_[heldLength_++] = byte;
        } else {
          state_ = State::CsiOverlong;
        }
      } else if (isFinalByte(byte)) {
        dispatchCsi(byte);
      } else {
        abandon(byte);
      }
      return;
    case State::CsiOverlong:
      if (isParameterByte(byte) || isIntermediateByte(byte)) return;
      if (isFinalByte(byte)) {
        push(0, scan::kUnknown);
        state_ = State::Ground;
      } else {
        abandon(byte);
      }
      return;
    case State::LinuxFunction:
      if (byte >= 'A' && byte <= 'E') {
        push(0, functionKey(byte - 'A' + 1).plain);
        state_ = State::Ground;
      } else if (isFinalByte(byte)) {
        push(0, scan::kUnknown);
        state_ = State::Ground;
      } else {
        abandon(byte);
      }
      return;
    case State::Ss3:
      if (isParameterByte(byte) && heldLength_ < kHeldMax) {
        held_[heldLength_++] = byte;
      } else if (isFinalByte(byte)) {
        dispatchSs3(byte);
      } else {
        abandon(byte);
      }
      return;
    case State::Dcs:
      if (byte == kEsc) {
        state_ = State::DcsEscape;
      } else if (heldLength_ < kHeldMax) {
        held_[heldLength_++] = byte;
      } else {
        dcsOverlong_ = true;
      }
      return;
    case State::DcsEscape:
      if (byte == '\\') {
        dispatchDcs();
      } else {
        // Not the string terminator: the string is broken off, and this Esc
        // starts afresh.
        push(0, scan::kUnknown);
        state_ = State::Escape;
        heldLength_ = 0;
        feed(byte);
      }
      return;
    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        abandon(byte);
        return;
      }
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--utf8Missing_ == 0) {
        state_ = State::Ground;
        const int code = pageCodeForCodePoint(codePoint_);
        if (code >= 0) {
          push(static_cast<uint8_t>(code), 0);
        } else {
          push(0, scan::kUnknown);
        }
      }
      return;
  }
  // clang-format on
}

void KeyDecoder::expire() {
  // clang-format off
  switch (state_) {
    case State::Ground:
      return;
    case State::Escape:
      push(kEsc, 0);
      break;
    case State::Csi:
    case State::Ss3:
    case State::LinuxFunction: {
      // An awaited cursor report may arrive in pieces as slowly as it likes.
      if (state_ == State::Csi && cursorReportExpected_) {
        bool reportSoFar = true;
        for (size_t i = 0; i < heldLength_; ++i)
          if (!(held_[i] >= '0' && held_[i] <= '9') && held_[i] != ';') reportSoFar = false;
        if (reportSoFar) return;
      }
      // Esc pressed alone, followed by ordinary characters.
      if (state_ == State::Ss3) {
        replayAsLoneEscape("O", 1);
      } else if (state_ == State::LinuxFunction) {
        replayAsLoneEscape("[[", 2);
      } else {
        replayAsLoneEscape("[", 1);
      }
      return;
    }
    case State::Dcs:
    case State::DcsEscape: {
      // An awaited style report may arrive in pieces as slowly as it likes.
      if (styleReportExpected_ && styleReportSoFar()) return;
      if (dcsOverlong_ || state_ == State::DcsEscape) {
        push(0, scan::kUnknown);
        break;
      }
      // Esc pressed alone, followed by P and ordinary characters.
      replayAsLoneEscape("P", 1);
      return;
    }
    case State::CsiOverlong:
    case State::Utf8:
      push(0, scan::kUnknown);
      break;
  }
  // clang-format on
  state_ = State::Ground;
  heldLength_ = 0;
}

// A sequence that never completed was an Esc pressed alone: the Esc key,
// then the bytes after it (the introducer, then those held) as ordinary input.
void KeyDecoder::replayAsLoneEscape(const char* introducer, size_t introducerLength) {
  uint8_t bytes[kHeldMax + 2];
  size_t n = 0;
  for (size_t i = 0; i < introducerLength; ++i) bytes[n++] = static_cast<uint8_t>(introducer[i]);
  for (size_t i = 0; i < heldLength_; ++i) bytes[n++] = held_[i];
  push(kEsc, 0);
  state_ = State::Ground;
  heldLength_ = 0;
  for (size_t i = 0; i < n; ++i) ground(bytes[i]);
}

// Could the bytes held so far begin a report of the cursor style
// (1 $ r digits SP q, or 0 $ r for none)?
bool KeyDecoder::styleReportSoFar() const {
  if (dcsOverlong_) return false;
  static constexpr char kShape[] = "#$r";  // # stands for the validity digit
  size_t i = 0;
  for (; i < heldLength_ && i < 3; ++i) {
    const char want = kShape[i];
    if (want == '#' ? !(held_[i] == '0' || held_[i] == '1') : held_[i] != want) return false;
  }
  for (; i < heldLength_; ++i)
    if (!(held_[i] >= '0' && held_[i] <= '9') && held_[i] != ' ' && held_[i] != 'q') return false;
  return true;
}

// A complete device control string. The style report is 1 $ r n SP q (some
// terminals give 0 for a valid answer, so either digit is taken); a report
// without a value, or anything else, is an answer without a style.
void KeyDecoder::dispatchDcs() {
  state_ = State::Ground;
  const size_t length = heldLength_;
  heldLength_ = 0;
  if (!styleReportExpected_) {
    push(0, scan::kUnknown);
    return;
  }
  styleReportExpected_ = false;
  styleReportReady_ = true;
  reportStyle_ = -1;
  if (dcsOverlong_ || length < 6 || !(held_[0] == '0' || held_[0] == '1') || held_[1] != '$' || held_[2] != 'r' ||
      held_[length - 2] != ' ' || held_[length - 1] != 'q')
    return;
  int style = 0;
  for (size_t i = 3; i < length - 2; ++i) {
    if (!(held_[i] >= '0' && held_[i] <= '9')) return;
    style = style * 10 + (held_[i] - '0');
    if (style > 99) return;
  }
  reportStyle_ = style;
}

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
  // Only plain decimal parameters are keys; private markers, sub-parameters
  // and intermediates belong to reports and protocols this decoder does not ask for.
  bool plain = true;
  int fields = heldLength_ == 0 ? 0 : 1;
  for (size_t i = 0; i < heldLength_; ++i) {
    if (held_[i] == ';') {
      ++fields;
    } else if (!(held_[i] >= '0' && held_[i] <= '9')) {
      plain = false;
    }
  }
  if (!plain) {
    push(0, scan::kUnknown);
  } else if (final == 'R' && fields == 2 && cursorReportExpected_) {
    cursorReportExpected_ = false;
    cursorReportReady_ = true;
    reportRow_ = parameter(0, 1);
    reportColumn_ = parameter(1, 1);
  } else if (final == '~' || final == '^' || final == '$' || final == '@') {
    int modifier = parameter(1, 1);
    if (final == '$') modifier = 2;
    if (final == '^') modifier = 5;
    if (final == '@') modifier = 6;
    tildeKey(parameter(0, 0), modifier);
  } else if (final == 'Z' && fields <= 1) {
    push(0, scan::kShiftTab);
  } else if (!cursorKey(final, parameter(1, 1))) {
    push(0, scan::kUnknown);
  }
  heldLength_ = 0;
}

void KeyDecoder::dispatchSs3(uint8_t final) {
  state_ = State::Ground;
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
