// The key decoder: bytes from the terminal in, PC keystrokes out. It joins
// the three stages and owns the type-ahead: the sequence parser
// (sequence_parser.h) turns the bytes into events, the answer taker
// (answer_taker.h) takes the terminal's answers and reports from among them,
// and the key map (key_map.h) makes the rest keystrokes. It is pure: the
// terminal layer feeds it the bytes it reads and tells it when the short
// timeout after the last byte has passed (expire), which is what separates a
// lone Esc key from the start of an escape sequence.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/keystroke.h"
#include "terminal/answer_taker.h"
#include "terminal/key_queue.h"
#include "terminal/sequence_parser.h"

namespace rangsum {

struct KeyDecoderSettings {
  // The terminal's erase byte (VERASE), delivered as Backspace; 0 = none.
  uint8_t eraseByte = 0x7F;
  // Non-ASCII input is UTF-8 and maps back onto the page's character set;
  // otherwise bytes 80h..FFh are characters as they are.
  bool utf8 = true;
};

class KeyDecoder final : private SequenceListener {
 public:
  explicit KeyDecoder(KeyDecoderSettings settings = {})
      : settings_(settings), parser_(*this, parserSettings(settings)) {}
  // The parser calls back into this object: it is never copied or moved.
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void configure(KeyDecoderSettings settings) {
    settings_ = settings;
    parser_.configure(parserSettings(settings));
  }

  // One byte from the terminal.
  void feed(uint8_t byte) {
    answers_.byteCame();
    parser_.feed(byte);
  }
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
  bool holding() const { return parser_.holding(); }
  // The held bytes have outlived the short timeout once: the next timeout is
  // the longer one.
  bool waitingForLateAnswer() const { return answers_.waitingForLateAnswer(); }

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

  // The start-up questions and their answers: see AnswerTaker.
  void expectCursorReport() { answers_.expectCursorReport(); }
  bool takeCursorReport(int& row, int& column) { return answers_.takeCursorReport(row, column); }
  void expectCursorStyleReport() { answers_.expectCursorStyleReport(); }
  bool takeCursorStyleReport(int& style) { return answers_.takeCursorStyleReport(style); }

 private:
  static SequenceParserSettings parserSettings(KeyDecoderSettings settings) {
    return SequenceParserSettings{settings.eraseByte, settings.utf8};
  }

  // The parser's events and questions.
  void character(uint8_t byte) override;
  void codePoint(uint32_t code) override;
  void escape() override;
  void malformed() override;
  void csi(const Sequence& sequence) override;
  void ss3(const Sequence& sequence) override;
  void linuxFunction(const Sequence& sequence) override;
  void controlString(const Sequence& string) override;
  void mouseReport() override {}  // dropped
  void mouseIntroducerAlone() override;
  void brokenOff(Unfinished where, const Sequence& held) override;
  bool eightBitIntroducers() const override { return answers_.awaited(); }
  bool stringComplete(const Sequence& string) const override { return answers_.stringComplete(string); }
  bool takeUnfinished(Unfinished where, const Sequence& held) override { return answers_.takeUnfinished(where, held); }

  KeyDecoderSettings settings_;
  SequenceParser parser_;
  AnswerTaker answers_;
  KeyQueue keys_;
};

}  // namespace rangsum
