// The sequence parser: bytes from a terminal in, events out (a character, a
// CSI or SS3 sequence with its parameter and intermediate bytes, a control
// string). It knows the syntax of what a terminal sends and nothing of what
// it means: its listener (the key decoder) turns events into keys or takes
// them as answers, and tells it, where the syntax alone cannot, whether bytes
// left unfinished were typed. Pure: the terminal layer feeds it the bytes it
// reads and tells it when the short timeout after the last byte has passed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum {

// The byte classes of a control sequence (ECMA-48, 5.4).
namespace ecma48 {
constexpr bool isParameterByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
constexpr bool isIntermediateByte(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
constexpr bool isFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
constexpr bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }
}  // namespace ecma48

enum class SequenceKind : uint8_t {
  None,           // no sequence: an Esc alone, a UTF-8 character being collected
  Csi,            // CSI parameters intermediates final
  Ss3,            // SS3 parameters final
  LinuxFunction,  // CSI [ letter, the Linux console's F1..F5
  Dcs,            // the control strings: DCS, OSC, and APC, PM or SOS
  Osc,
  OtherString,
};

// Where the parser stands while it holds bytes of an unfinished sequence.
enum class Unfinished : uint8_t {
  Escape,         // an Esc, nothing after it yet
  Csi,            // within a CSI sequence
  CsiOverlong,    // a CSI sequence longer than any key or report: swallowed to its final byte
  LinuxFunction,  // after CSI [
  Ss3,
  Utf8,          // a UTF-8 character begun
  String,        // within a control string
  StringEscape,  // an Esc within a control string: its terminator or not
  StringTail,    // after a string its listener took as complete: its terminator may still come
  MouseReport,   // the raw bytes after CSI M, CSI t or CSI T
};

// A sequence as far as the parser holds it: complete in an event, or
// unfinished in a question to the listener. The bytes stay valid for the
// call only.
struct Sequence {
  SequenceKind kind = SequenceKind::None;
  uint8_t final = 0;               // CSI and SS3: the final byte; CSI [: the letter
  const uint8_t* bytes = nullptr;  // CSI and SS3: parameter and intermediate bytes; a string: its text
  size_t length = 0;
  bool eightBit = false;  // began with an 8-bit introducer (also as UTF-8): no Esc was typed
  bool overlong = false;  // a string longer than the parser holds: its text is cut short

  // The parameter at index (0-based, separated by ';'), decimal, at most
  // 9999; absent when it is empty or missing.
  int parameter(int index, int absent) const;
  // The number of parameters: 0 with no parameter byte, else one more than
  // the ';' separators.
  int fields() const;
  // A private marker (< = > ?) opens the parameters.
  bool privateMarker() const { return length > 0 && bytes[0] >= '<' && bytes[0] <= '?'; }
  // The parameters are decimal digits and ';' only (after a private marker).
  bool plainParameters() const;
  // The last byte is an intermediate byte (02/00..02/15): it, or 0.
  uint8_t intermediate() const;
};

class SequenceListener {
 public:
  // --- Events ---------------------------------------------------------------
  // A byte outside any sequence: ASCII, a C0 control, the stand-alone byte
  // of the settings, or in a locale that is not UTF-8 a byte 80h..FFh.
  virtual void character(uint8_t byte) = 0;
  // A UTF-8 character (UTF-8 locale), not a C1 control that introduces a
  // sequence.
  virtual void codePoint(uint32_t code) = 0;
  // An Esc that begins no sequence: followed by a byte that starts none, or
  // by nothing before the timeout, or given back with the bytes after it.
  virtual void escape() = 0;
  // Bytes that make no character: a stray UTF-8 continuation byte or lead
  // byte, a UTF-8 character left unfinished, a CSI sequence too long to
  // hold that never ended.
  virtual void malformed() = 0;
  virtual void csi(const Sequence& sequence) = 0;
  virtual void ss3(const Sequence& sequence) = 0;
  virtual void linuxFunction(const Sequence& sequence) = 0;
  // A control string at its end: its terminator, or a byte that broke it
  // off (then that byte counts on its own), or where the listener said it
  // was complete. Its text is held up to the parser's limit (overlong).
  virtual void controlString(const Sequence& string) = 0;
  // The raw bytes that follow CSI M, CSI t or CSI T came whole.
  virtual void mouseReport() = 0;
  // CSI M (or CSI t, CSI T) was followed by no report: a byte below 20h
  // came first (it and the bytes after the introducer count afresh), or
  // nothing before the timeout.
  virtual void mouseIntroducerAlone() = 0;
  // A CSI, SS3 or CSI [ sequence, or a UTF-8 character, broken off by a
  // byte that cannot continue it (the byte counts afresh).
  virtual void brokenOff(Unfinished where, const Sequence& held) = 0;

  // --- Questions ------------------------------------------------------------
  // In a locale that is not UTF-8, the 8-bit introducers (9Bh, 8Fh, 90h ...)
  // are taken as such (they are characters otherwise).
  virtual bool eightBitIntroducers() const = 0;
  // The string so far (its last byte just added) is complete already.
  virtual bool stringComplete(const Sequence& string) const = 0;
  // The timeout ended the held bytes for good: true when the listener takes
  // them (as an answer, or drops them as one); false when they were typed,
  // and the parser gives an Esc and the bytes after it as input.
  virtual bool takeUnfinished(Unfinished where, const Sequence& held) = 0;

 protected:
  ~SequenceListener() = default;
};

struct SequenceParserSettings {
  // A byte that is a character on its own wherever a character may come,
  // never part of a UTF-8 character or an 8-bit introducer (the terminal's
  // erase byte); 0 = none.
  uint8_t standAloneByte = 0x7F;
  // Bytes 80h and up are UTF-8; otherwise each is a character.
  bool utf8 = true;
};

class SequenceParser {
 public:
  explicit SequenceParser(SequenceListener& listener, SequenceParserSettings settings = {})
      : listener_(&listener), settings_(settings) {}
  void configure(SequenceParserSettings settings) { settings_ = settings; }

  void feed(uint8_t byte);
  // The timeout passed with bytes held: they are ended for good (an Esc
  // alone, the bytes given back, or what the listener takes).
  void expire();
  // Drops held bytes.
  void clear();

  bool holding() const { return state_ != State::Ground; }
  // While holding: where it stands and what it holds.
  Unfinished where() const;
  Sequence held() const;

 private:
  // Csi..Ss3 follow their introducer; Str holds a control string (DCS, OSC,
  // APC, PM, SOS) and StrEscape an Esc inside one; StringTail follows a
  // string the listener took as complete, where the string terminator may
  // still come; Payload takes the raw bytes of an X10 or UTF-8 mouse report.
  enum class State : uint8_t {
    Ground,
    Escape,
    Csi,
    CsiOverlong,
    LinuxFunction,
    Ss3,
    Utf8,
    Str,
    StrEscape,
    StringTail,
    Payload
  };
  static constexpr size_t kHeldMax = 24;

  void toGround();
  void ground(uint8_t byte);
  bool controlIntroducer(uint32_t code);
  void startString(SequenceKind kind, uint8_t introducer);
  void stepEscape(uint8_t byte);
  void stepCsi(uint8_t byte);
  void stepCsiOverlong(uint8_t byte);
  void stepLinuxFunction(uint8_t byte);
  void stepSs3(uint8_t byte);
  void stepString(uint8_t byte);
  void stepStringEscape(uint8_t byte);
  void stepStringTail(uint8_t byte);
  void stepPayload(uint8_t byte);
  void stepUtf8(uint8_t byte);
  void breakOff(uint8_t byte);
  void endString();
  void dispatchCsi(uint8_t final);
  void dispatchSs3(uint8_t final);
  void replayAsLoneEscape(const char* introducer, size_t introducerLength);
  void replayPayload(uint8_t byte);
  Sequence heldAs(SequenceKind kind, uint8_t final) const;

  SequenceListener* listener_;
  SequenceParserSettings settings_;
  State state_ = State::Ground;
  SequenceKind strKind_ = SequenceKind::Dcs;
  uint8_t strIntroducer_ = 'P';  // the letter after Esc that began the string
  bool eightBit_ = false;        // the sequence began with an 8-bit introducer (no Esc to replay)
  uint8_t held_[kHeldMax];       // parameter and intermediate bytes, a string's text, a mouse report
  size_t heldLength_ = 0;
  uint32_t codePoint_ = 0;  // UTF-8 character being collected
  int utf8Missing_ = 0;
  uint8_t payloadLeft_ = 0;  // mouse report values still to come
  bool payloadContinues_ = false;
  bool strOverlong_ = false;  // a control string longer than held_: swallowed to its end
};

}  // namespace rangsum
