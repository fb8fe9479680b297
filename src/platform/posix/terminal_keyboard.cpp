// The keyboard of the controlling terminal.
//
// Sent to the terminal at start (answers are taken by the key decoder):
//   ESC P $ q SP q ESC \   DECRQSS for DECSCUSR: which cursor style is set?
//   CSI 6 n                 DSR: where is the cursor? (CSI row ; column R)
#include "platform/posix/terminal_keyboard.h"

#include <algorithm>
#include <iterator>

#include "platform/posix/terminal_io.h"

namespace rangsum {
namespace {

// A lone Esc is the Esc key when no further byte follows within this time.
constexpr int kEscTimeoutMs = 40;
// Bytes that may begin a report (an answer split on its way) wait this much
// longer for the rest before they are dropped.
constexpr int kLateAnswerMs = 500;
// An answer to the start-up questions that has not come is waited for on the
// way out until this long after they were asked.
constexpr int kAnswerDueMs = 1000;

}  // namespace

bool TerminalKeyboard::pullInput() {
  uint8_t bytes[64];
  const size_t room = std::min(sizeof bytes, decoder_.roomForBytes());
  if (room == 0) return true;
  const long got = terminal::readAvailable(bytes, room);
  if (got < 0) {
    gone_ = true;
    decoder_.expire();
    return false;
  }
  decoder_.feed(bytes, static_cast<size_t>(got));
  // A late answer has come and been taken: no wait for it at the end.
  int row = 0, column = 0;
  if (!asking_ && terminal::answerDue() && decoder_.takeCursorReport(row, column)) terminal::answerTaken();
  return true;
}

bool TerminalKeyboard::waitForKey(int (*presentUpdate)(void*), void* context) {
  while (!gone_) {
    if (decoder_.keyReady()) return true;
    if (!pullInput()) return false;
    if (decoder_.keyReady()) return true;
    const int updateDueMs = presentUpdate(context);  // the screen is up to date before the wait
    const int heldMs = !decoder_.holding() ? -1 : decoder_.waitingForLateAnswer() ? kLateAnswerMs : kEscTimeoutMs;
    const bool updateFirst = updateDueMs >= 0 && (heldMs < 0 || updateDueMs < heldMs);
    const int ready = terminal::waitForInput(updateFirst ? updateDueMs : heldMs);
    if (ready == 0 && !updateFirst) decoder_.expire();
  }
  return decoder_.keyReady();
}

bool TerminalKeyboard::keyWaiting() {
  if (gone_) return false;
  if (decoder_.keyReady()) return true;
  pullInput();
  return decoder_.keyReady() || decoder_.holding();
}

void TerminalKeyboard::flush() {
  while (!gone_ && terminal::waitForInput(0) == 1 && pullInput()) decoder_.clear();
  decoder_.clear();
}

bool TerminalKeyboard::askCursor(bool askStyle, int timeoutMs, int& row, int& column) {
  static constexpr uint8_t kStyleRequest[] = {0x1B, 'P', '$', 'q', ' ', 'q', 0x1B, '\\'};
  static constexpr uint8_t kPositionRequest[] = {0x1B, '[', '6', 'n'};
  uint8_t request[sizeof kStyleRequest + sizeof kPositionRequest];
  size_t length = 0;
  if (askStyle) {
    decoder_.expectCursorStyleReport();
    std::copy(std::begin(kStyleRequest), std::end(kStyleRequest), request);
    length = sizeof kStyleRequest;
  }
  std::copy(std::begin(kPositionRequest), std::end(kPositionRequest), request + length);
  length += sizeof kPositionRequest;
  decoder_.expectCursorReport();
  terminal::answerDueWithin(kAnswerDueMs);
  if (!terminal::writeAll(request, length)) return false;
  const int64_t deadline = terminal::milliseconds() + timeoutMs;
  asking_ = true;
  bool answered = false;
  for (;;) {
    if (decoder_.takeCursorReport(row, column)) {
      terminal::answerTaken();
      answered = true;
      break;
    }
    const int64_t left = deadline - terminal::milliseconds();
    if (left <= 0) break;
    if (terminal::waitForInput(static_cast<int>(left)) == 1 && !pullInput()) break;
  }
  asking_ = false;
  return answered;
}

}  // namespace rangsum
