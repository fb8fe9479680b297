// The key decoder: bytes from the terminal in, PC keystrokes out. It is pure:
// the terminal layer feeds it the bytes it reads and tells it when the short
// timeout after the last byte has passed (expire), which is what separates a
// lone Esc key from the start of an escape sequence.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/keystroke.h"
#include "terminal/key_queue.h"

namespace rangsum {

struct KeyDecoderSettings {
  // The terminal's erase byte (VERASE), delivered as Backspace; 0 = none.
  uint8_t eraseByte = 0x7F;
  // Non-ASCII input is UTF-8 and maps back onto the page's character set;
  // otherwise bytes 80h..FFh are characters as they are.
  bool utf8 = true;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderSettings settings = {}) : settings_(settings) {}
  void configure(KeyDecoderSettings settings) { settings_ = settings; }

  // One byte from the terminal.
  void feed(uint8_t byte);
  void feed(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) feed(bytes[i]);
  }
  // The short timeout passed without a further byte: held bytes are decided.
  // Bytes that may be the start of a report (an answer to a question, split
  // by the way it travelled) are held once more: the caller then waits the
  // longer lateAnswer timeout (waitingForLateAnswer) before it expires them
  // again, and then they are dropped, never typed.
  void expire();
  // Bytes are held for a sequence that is not complete yet.
  bool holding() const { return state_ != State::Ground; }
  // The held bytes have outlived the short timeout once: the next timeout is
  // the longer one.
  bool waitingForLateAnswer() const { return stretched_; }

  bool keyReady() const { return !keys_.empty(); }
  // Room for the keys of at least this many further bytes.
  size_t roomForBytes() const { return keys_.room() / 2; }
  Keystroke takeKey() {
    Keystroke key;
    keys_.take(key);
    return key;
  }

  // Drops every queued key and held byte (the keyboard buffer is emptied).
  // An awaited cursor or style report stays awaited.
  void clear();

  // A cursor position report (CSI row;column R) has been asked for: the next
  // one is taken as that answer whenever it comes, never as a key.
  void expectCursorReport() {
    cursorReportExpected_ = true;
    questionsAsked_ = true;
  }
  // The answer, once it has come (taken once).
  bool takeCursorReport(int& row, int& column);

  // The cursor style has been asked for (DECRQSS for DECSCUSR): the next
  // device control string is taken as the answer whenever it comes, never as
  // a key, whether it is well formed or not.
  void expectCursorStyleReport() {
    styleReportExpected_ = true;
    questionsAsked_ = true;
  }
  // The answer, once it has come (taken once): the DECSCUSR value, or -1
  // when the terminal answered that it has none or sent something else.
  bool takeCursorStyleReport(int& style);

 private:
  // Csi..Ss3 follow their introducer; Str holds a control string (DCS, OSC,
  // APC, PM, SOS) and StrEscape an Esc inside one; StyleTail follows a
  // complete style answer, where the string terminator may still come;
  // Payload takes the raw bytes of an X10 or UTF-8 mouse report.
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
    StyleTail,
    Payload
  };
  enum class StrKind : uint8_t { Dcs, Osc, Other };
  static constexpr size_t kHeldMax = 24;

  void push(uint8_t character, uint8_t scanCode);
  void toGround();
  void ground(uint8_t byte);
  bool controlIntroducer(uint32_t code);
  void startString(StrKind kind, uint8_t introducer);
  void stepEscape(uint8_t byte);
  void stepCsi(uint8_t byte);
  void stepCsiOverlong(uint8_t byte);
  void stepLinuxFunction(uint8_t byte);
  void stepSs3(uint8_t byte);
  void stepString(uint8_t byte);
  void stepStringEscape(uint8_t byte);
  void stepStyleTail(uint8_t byte);
  void stepPayload(uint8_t byte);
  void stepUtf8(uint8_t byte);
  void breakOff(uint8_t byte);
  bool mayBeAnswer() const;
  void expireForGood();
  void expireString();
  void replayAsLoneEscape(const char* introducer, size_t introducerLength);
  void replayPayload(uint8_t byte);
  void dispatchCsi(uint8_t final);
  bool csiKey(uint8_t final, int fields);
  bool dispatchReport(uint8_t final, bool privateMarker, int fields);
  bool cursorReport(bool privateMarker, int fields);
  bool otherReport(uint8_t final, bool privateMarker, int fields);
  bool stKey(uint8_t final, int fields);
  void dispatchSs3(uint8_t final);
  bool cursorKey(uint8_t final, int modifier);
  void tildeKey(int number, int modifier);
  void dispatchString();
  bool styleReportSoFar() const;
  bool stringLooksLikeReport() const;
  bool styleReportComplete() const;
  void takeStyleReport();
  int parameter(int index, int absent) const;
  bool answerAwaited() const { return cursorReportExpected_ || styleReportExpected_; }

  KeyDecoderSettings settings_;
  State state_ = State::Ground;
  StrKind strKind_ = StrKind::Dcs;
  uint8_t strIntroducer_ = 'P';  // the letter after Esc that began the string
  bool eightBit_ = false;        // the sequence began with an 8-bit introducer (no Esc to replay)
  bool stretched_ = false;       // held past the short timeout once
  uint8_t held_[kHeldMax];       // parameter and intermediate bytes of the sequence
  size_t heldLength_ = 0;
  uint32_t codePoint_ = 0;  // UTF-8 character being collected
  int utf8Missing_ = 0;
  uint8_t payloadLeft_ = 0;  // mouse report values still to come
  bool payloadContinues_ = false;
  bool questionsAsked_ = false;
  bool cursorReportExpected_ = false;
  bool cursorReportReady_ = false;
  bool cursorReportSeen_ = false;  // an answer has come: its duplicates are no keys
  int reportRow_ = 0, reportColumn_ = 0;
  bool styleReportExpected_ = false;
  bool styleReportReady_ = false;
  int reportStyle_ = -1;
  bool dcsOverlong_ = false;  // a control string longer than held_: swallowed to its end
  KeyQueue keys_;
};

}  // namespace rangsum
