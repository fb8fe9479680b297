// The sequence parser.
//
// The syntax it knows (ECMA-48, 5th edition, "Control functions for coded
// character sets": 5.3 for the C1 controls in their 7-bit (ESC Fe) and 8-bit
// forms, 5.4 for control sequences, 5.6 for control strings; xterm's control
// sequences (ctlseqs, Thomas Dickey) for SS3, the mouse reports and the
// string ends xterm accepts; the Linux console's default keymap, as dumpkeys
// lists it, for CSI [):
//   ESC [ or 9Bh  CSI: parameter bytes 30h..3Fh, intermediate bytes
//                 20h..2Fh, one final byte 40h..7Eh (rxvt also ends its
//                 Shift forms with '$' after digits: CSI 2$)
//   ESC O or 8Fh  SS3: parameter bytes, one final byte
//   ESC [ [       the Linux console's function keys: one letter follows
//   ESC P / ] / _ / ^ / X, or 90h / 9Dh / 9Fh / 9Eh / 98h
//                 DCS, OSC, APC, PM, SOS: a control string, ended by ST
//                 (ESC \ or 9Ch), an OSC also by BEL; CAN and SUB cancel
//                 it, any other C0 control breaks it off
//   CSI M, CSI t, CSI T with no parameter
//                 xterm's X10 and UTF-8 mouse reports and highlight
//                 tracking: three, two or six raw values follow, each a byte
//                 of 20h and up or, in the UTF-8 form, a two-byte character
//   C2h 80h..9Fh  a C1 control written as UTF-8 (UTF-8 locale): as its
//                 8-bit form
//   UTF-8         a character of two to four bytes (UTF-8 locale)
//   ESC then any other byte, or nothing before the timeout
//                 an Esc alone, then that byte afresh
// The 8-bit introducers count in a UTF-8 locale, where those bytes are no
// characters, and in others only when the listener says so (while it awaits
// an answer). A sequence broken by a byte that cannot continue it ends there
// and the breaking byte is parsed afresh.
#include "terminal/sequence_parser.h"

namespace rangsum {
namespace {

using ecma48::isDigit;
using ecma48::isFinalByte;
using ecma48::isIntermediateByte;
using ecma48::isParameterByte;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kStringTerminator = 0x9C;  // ST in its 8-bit form
constexpr uint8_t kUtf8C1Lead = 0xC2;        // the lead byte of U+0080..U+00BF

}  // namespace

// --- Sequence --------------------------------------------------------------

int Sequence::parameter(int index, int absent) const {
  int current = 0;
  int value = -1;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || bytes[i] == ';') {
      if (current == index) return value < 0 ? absent : value;
      ++current;
      value = -1;
    } else if (isDigit(bytes[i])) {
      value = (value < 0 ? 0 : value) * 10 + (bytes[i] - '0');
      if (value > 9999) value = 9999;
    }
  }
  return absent;
}

int Sequence::fields() const {
  if (length == 0) return 0;
  int fields = 1;
  for (size_t i = 0; i < length; ++i)
    if (bytes[i] == ';') ++fields;
  return fields;
}

bool Sequence::plainParameters() const {
  for (size_t i = privateMarker() ? 1 : 0; i < length; ++i)
    if (bytes[i] != ';' && !isDigit(bytes[i])) return false;
  return true;
}

uint8_t Sequence::intermediate() const {
  return length > 0 && isIntermediateByte(bytes[length - 1]) ? bytes[length - 1] : 0;
}

// --- The parser ------------------------------------------------------------

void SequenceParser::clear() {
  toGround();
  payloadContinues_ = false;
}

void SequenceParser::toGround() {
  state_ = State::Ground;
  heldLength_ = 0;
  strOverlong_ = false;
  eightBit_ = false;
}

Sequence SequenceParser::heldAs(SequenceKind kind, uint8_t final) const {
  return Sequence{kind, final, held_, heldLength_, eightBit_, strOverlong_};
}

Unfinished SequenceParser::where() const {
  // clang-format off
  switch (state_) {
    case State::Escape: return Unfinished::Escape;
    case State::CsiOverlong: return Unfinished::CsiOverlong;
    case State::LinuxFunction: return Unfinished::LinuxFunction;
    case State::Ss3: return Unfinished::Ss3;
    case State::Utf8: return Unfinished::Utf8;
    case State::Str: return Unfinished::String;
    case State::StrEscape: return Unfinished::StringEscape;
    case State::StringTail: return Unfinished::StringTail;
    case State::Payload: return Unfinished::MouseReport;
    case State::Ground:
    case State::Csi: break;
  }
  // clang-format on
  return Unfinished::Csi;
}

Sequence SequenceParser::held() const {
  // clang-format off
  switch (state_) {
    case State::Csi: case State::CsiOverlong: case State::Payload: return heldAs(SequenceKind::Csi, 0);
    case State::LinuxFunction: return heldAs(SequenceKind::LinuxFunction, 0);
    case State::Ss3: return heldAs(SequenceKind::Ss3, 0);
    case State::Str: case State::StrEscape: case State::StringTail: return heldAs(strKind_, 0);
    case State::Ground: case State::Escape: case State::Utf8: break;
  }
  // clang-format on
  return heldAs(SequenceKind::None, 0);
}

void SequenceParser::feed(uint8_t byte) {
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
    case State::StringTail: stepStringTail(byte); return;
    case State::Payload: stepPayload(byte); return;
    case State::Utf8: stepUtf8(byte); return;
  }
  // clang-format on
}

void SequenceParser::ground(uint8_t byte) {
  const bool standsAlone = settings_.standAloneByte != 0 && byte == settings_.standAloneByte;
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (!standsAlone && byte >= 0x80 && byte <= 0x9F && (settings_.utf8 || listener_->eightBitIntroducers()) &&
             controlIntroducer(byte)) {
    // an 8-bit control introducer: handled
  } else if (standsAlone || byte < 0x80 || !settings_.utf8) {
    listener_->character(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Missing_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    codePoint_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    state_ = State::Utf8;
  } else {
    listener_->malformed();  // a stray continuation byte or an invalid lead byte
  }
}

// The C1 controls that begin a sequence or end a string, in their 8-bit form
// (a byte) or as a UTF-8 character; false for any other code.
bool SequenceParser::controlIntroducer(uint32_t code) {
  // clang-format off
  switch (code) {
    case 0x9B: state_ = State::Csi; heldLength_ = 0; break;
    case 0x8F: state_ = State::Ss3; heldLength_ = 0; break;
    case 0x90: startString(SequenceKind::Dcs, 'P'); break;
    case 0x9D: startString(SequenceKind::Osc, ']'); break;
    case 0x98: case 0x9E: case 0x9F: startString(SequenceKind::OtherString, '_'); break;
    case kStringTerminator: return true;  // a string terminator of nothing: dropped
    default: return false;
  }
  // clang-format on
  eightBit_ = true;
  return true;
}

void SequenceParser::startString(SequenceKind kind, uint8_t introducer) {
  state_ = State::Str;
  strKind_ = kind;
  strIntroducer_ = introducer;
  heldLength_ = 0;
  strOverlong_ = false;
}

void SequenceParser::stepEscape(uint8_t byte) {
  eightBit_ = false;
  // clang-format off
  switch (byte) {
    case '[': state_ = State::Csi; heldLength_ = 0; return;
    case 'O': state_ = State::Ss3; heldLength_ = 0; return;
    case 'P': startString(SequenceKind::Dcs, byte); return;
    case ']': startString(SequenceKind::Osc, byte); return;
    case '_': case '^': case 'X': startString(SequenceKind::OtherString, byte); return;
    default: break;
  }
  // clang-format on
  listener_->escape();
  state_ = State::Ground;
  ground(byte);  // a second ESC starts a sequence of its own
}

void SequenceParser::stepCsi(uint8_t byte) {
  if (heldLength_ == 0 && byte == '[' && !eightBit_) {
    state_ = State::LinuxFunction;
    return;
  }
  // rxvt ends its Shift forms (CSI 2$) with '$'; after anything but digits
  // it is an intermediate byte (CSI ? 1 ; 2 $ y).
  bool digitsOnly = heldLength_ > 0;
  for (size_t i = 0; i < heldLength_; ++i)
    if (!isDigit(held_[i])) digitsOnly = false;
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

// No key or report is this long: whatever it is, it ends with no event.
void SequenceParser::stepCsiOverlong(uint8_t byte) {
  if (isParameterByte(byte) || isIntermediateByte(byte)) return;
  if (isFinalByte(byte)) {
    toGround();
  } else {
    breakOff(byte);
  }
}

void SequenceParser::stepLinuxFunction(uint8_t byte) {
  if (isFinalByte(byte)) {
    const Sequence sequence = heldAs(SequenceKind::LinuxFunction, byte);
    toGround();
    listener_->linuxFunction(sequence);
  } else {
    breakOff(byte);
  }
}

void SequenceParser::stepSs3(uint8_t byte) {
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
// Enter, say) breaks it off and counts on its own. A string the listener
// finds complete before its terminator (the style answer at its final 'q')
// ends there, so that one whose terminator never comes still counts.
void SequenceParser::stepString(uint8_t byte) {
  // In UTF-8 a 9Ch may continue a character of the string (or be the second
  // byte of ST written as a character, C2h 9Ch).
  const uint8_t previous = heldLength_ > 0 ? held_[heldLength_ - 1] : 0;
  const bool terminator = byte == kStringTerminator && (!settings_.utf8 || previous < 0x80 || previous == kUtf8C1Lead);
  if (byte == kEsc) {
    state_ = State::StrEscape;
  } else if (terminator || (byte == kBel && strKind_ == SequenceKind::Osc)) {
    if (byte == kStringTerminator && previous == kUtf8C1Lead && settings_.utf8) --heldLength_;
    endString();
  } else if (byte == kCan || byte == kSub) {
    toGround();
  } else if (byte < 0x20) {
    breakOff(byte);
  } else if (heldLength_ < kHeldMax) {
    held_[heldLength_++] = byte;
    if (listener_->stringComplete(heldAs(strKind_, 0))) {
      listener_->controlString(heldAs(strKind_, 0));
      state_ = State::StringTail;
      heldLength_ = 0;
    }
  } else {
    strOverlong_ = true;
  }
}

void SequenceParser::stepStringEscape(uint8_t byte) {
  if (byte == '\\') {
    endString();
    return;
  }
  // Not the terminator: the string is broken off, and this Esc starts afresh.
  listener_->controlString(heldAs(strKind_, 0));
  toGround();
  state_ = State::Escape;
  stepEscape(byte);
}

void SequenceParser::endString() {
  listener_->controlString(heldAs(strKind_, 0));
  toGround();
}

// After a string taken as complete: its terminator, if it comes, is part of it.
void SequenceParser::stepStringTail(uint8_t byte) {
  if (byte == kStringTerminator || (byte == '\\' && heldLength_ == 1)) {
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

// The values of a mouse report (CSI M Cb Cx Cy, CSI t x y, CSI T with six),
// each a byte of 20h and up, or in the UTF-8 form a two-byte character. A
// byte below 20h cannot be one: then the introducer stood alone, and what
// followed it is input.
void SequenceParser::stepPayload(uint8_t byte) {
  if (byte < 0x20) {
    replayPayload(byte);
    return;
  }
  if (payloadContinues_) {
    payloadContinues_ = false;
    if ((byte & 0xC0) == 0x80) {
      if (heldLength_ < kHeldMax) held_[heldLength_++] = byte;
      if (--payloadLeft_ == 0) {
        toGround();
        listener_->mouseReport();
      }
      return;
    }
    // The lead byte was a value of its own (a plain X10 report past column
    // 94): this byte is the next value, or input after the report.
    if (--payloadLeft_ == 0) {
      toGround();
      listener_->mouseReport();
      ground(byte);
      return;
    }
  }
  if (heldLength_ < kHeldMax) held_[heldLength_++] = byte;
  if (settings_.utf8 && byte >= 0xC2 && byte <= 0xDF) {
    payloadContinues_ = true;
    return;
  }
  if (--payloadLeft_ == 0) {
    toGround();
    listener_->mouseReport();
  }
}

void SequenceParser::replayPayload(uint8_t byte) {
  uint8_t bytes[kHeldMax];
  const size_t n = heldLength_;
  for (size_t i = 0; i < n; ++i) bytes[i] = held_[i];
  toGround();
  payloadContinues_ = false;
  listener_->mouseIntroducerAlone();
  for (size_t i = 0; i < n; ++i) feed(bytes[i]);
  feed(byte);
}

void SequenceParser::stepUtf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    breakOff(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Missing_ != 0) return;
  state_ = State::Ground;
  if (codePoint_ >= 0x80 && codePoint_ <= 0x9F && controlIntroducer(codePoint_)) return;
  listener_->codePoint(codePoint_);
}

// A sequence broken off by a byte that cannot continue it; the byte counts
// afresh.
void SequenceParser::breakOff(uint8_t byte) {
  if (state_ == State::Str) {
    listener_->controlString(heldAs(strKind_, 0));
  } else if (state_ != State::CsiOverlong) {
    listener_->brokenOff(where(), held());
  }
  toGround();
  ground(byte);
}

void SequenceParser::dispatchCsi(uint8_t final) {
  state_ = State::Ground;
  // CSI M, CSI t and CSI T with no parameter are followed by a mouse
  // report's raw values (X10 and UTF-8 mouse, highlight tracking).
  if (heldLength_ == 0 && (final == 'M' || final == 't' || final == 'T')) {
    eightBit_ = false;
    state_ = State::Payload;
    payloadLeft_ = final == 'M' ? 3 : final == 't' ? 2 : 6;
    payloadContinues_ = false;
    return;
  }
  const Sequence sequence = heldAs(SequenceKind::Csi, final);
  eightBit_ = false;
  listener_->csi(sequence);
  heldLength_ = 0;
}

void SequenceParser::dispatchSs3(uint8_t final) {
  state_ = State::Ground;
  const Sequence sequence = heldAs(SequenceKind::Ss3, final);
  eightBit_ = false;
  listener_->ss3(sequence);
  heldLength_ = 0;
}

// --- The timeout ---------------------------------------------------------------

void SequenceParser::expire() {
  // clang-format off
  switch (state_) {
    case State::Ground: return;
    case State::Escape: listener_->escape(); break;
    case State::Csi:
      if (listener_->takeUnfinished(Unfinished::Csi, held())) break;
      replayAsLoneEscape("[", 1);
      return;
    case State::Ss3:
      if (listener_->takeUnfinished(Unfinished::Ss3, held())) break;
      replayAsLoneEscape("O", 1);
      return;
    case State::LinuxFunction:
      if (listener_->takeUnfinished(Unfinished::LinuxFunction, held())) break;
      replayAsLoneEscape("[[", 2);
      return;
    case State::Str:
    case State::StrEscape: {
      if (listener_->takeUnfinished(where(), held())) break;
      const char introducer = static_cast<char>(strIntroducer_);
      replayAsLoneEscape(&introducer, 1);
      return;
    }
    case State::Payload:
      if (heldLength_ == 0) listener_->mouseIntroducerAlone();  // a report cut short is dropped
      payloadContinues_ = false;
      break;
    case State::StringTail: break;
    case State::CsiOverlong:
    case State::Utf8: listener_->malformed(); break;
  }
  // clang-format on
  toGround();
}

// A sequence that never completed was an Esc pressed alone: the Esc, then
// the bytes after it (the introducer, then those held) as ordinary input.
void SequenceParser::replayAsLoneEscape(const char* introducer, size_t introducerLength) {
  uint8_t bytes[kHeldMax + 2];
  size_t n = 0;
  for (size_t i = 0; i < introducerLength; ++i) bytes[n++] = static_cast<uint8_t>(introducer[i]);
  for (size_t i = 0; i < heldLength_; ++i) bytes[n++] = held_[i];
  listener_->escape();
  toGround();
  for (size_t i = 0; i < n; ++i) feed(bytes[i]);
}

}  // namespace rangsum
