// The answer taker: the terminal's answers to the two start-up questions
// (where the cursor is, its style), taken from among the keys whenever they
// come, and the reports of other programs' questions and of modes they left
// on, dropped, so that none becomes a key. It also says which unfinished
// bytes may be an answer still arriving: those are held past the short
// timeout for the longer wait (the late answer), and dropped, never typed,
// when it ends.
#pragma once

#include <cstdint>

#include "terminal/sequence_parser.h"

namespace rangsum {

class AnswerTaker {
 public:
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

  // An answer is awaited.
  bool awaited() const { return cursorReportExpected_ || styleReportExpected_; }

  // A complete CSI sequence: true when it is a report (taken as the awaited
  // answer, or dropped), false when it may be a key.
  bool takeReport(const Sequence& csi);
  // A complete control string: the awaited style answer, or dropped.
  void takeString(const Sequence& string);
  // The string is the whole style answer already (at its final 'q').
  bool stringComplete(const Sequence& string) const;
  // Could the held bytes be the start of an answer still arriving?
  bool mayBeAnswer(Unfinished where, const Sequence& held) const;
  // The bytes held for good were (the start of) an answer that never
  // completed: the style answer as far as it came is taken, another
  // dropped. False when they were typed.
  bool takeUnfinished(Unfinished where, const Sequence& held);

  // The late-answer wait. The short timeout passed with bytes held: true
  // when they may be an answer and had not been held past it yet; they are
  // then held for the longer wait.
  bool holdLonger(Unfinished where, const Sequence& held);
  // A byte came: the short timeout starts again.
  void byteCame() { stretched_ = false; }
  // The held bytes have outlived the short timeout once: the next timeout
  // is the longer one.
  bool waitingForLateAnswer() const { return stretched_; }

 private:
  bool cursorReport(const Sequence& csi);
  bool otherReport(const Sequence& csi) const;
  bool styleReportSoFar(const Sequence& string) const;
  void takeStyleReport(const Sequence& string);

  bool stretched_ = false;  // held past the short timeout once
  bool questionsAsked_ = false;
  bool cursorReportExpected_ = false;
  bool cursorReportReady_ = false;
  bool cursorReportSeen_ = false;  // an answer has come: its duplicates are no keys
  int reportRow_ = 0, reportColumn_ = 0;
  bool styleReportExpected_ = false;
  bool styleReportReady_ = false;
  int reportStyle_ = -1;
};

}  // namespace rangsum
