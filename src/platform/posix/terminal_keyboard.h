// The keyboard of the controlling terminal: reads what the terminal sends,
// decodes it into PC keystrokes (the key decoder) and waits for a key with
// the lone-Esc timeout. It also takes the answers to the two questions the
// platform asks the terminal at start (cursor position, cursor style), which
// arrive among the keys. Used by the system platform.
#pragma once

#include <cstdint>

#include "interface/platform.h"
#include "terminal/key_decoder.h"

namespace rangsum {

class TerminalKeyboard {
 public:
  void configure(KeyDecoderSettings settings) { decoder_.configure(settings); }

  // The terminal has gone away (end of file or an error on reading it).
  bool gone() const { return gone_; }

  // A decoded key is waiting.
  bool keyReady() const { return decoder_.keyReady(); }
  Keystroke takeKey() { return decoder_.takeKey(); }
  // Waits until a key is decoded or the terminal goes away; before each wait
  // presentUpdate(context) brings the screen up to date and says how long
  // the wait may last before it is to be called again (-1: no limit). False
  // when gone.
  bool waitForKey(int (*presentUpdate)(void*), void* context);
  // Without waiting: a key, or the start of one, is there.
  bool keyWaiting();
  // Drops every key decoded and every byte the terminal has ready.
  void flush();

  // Sends the cursor style question (DECRQSS for DECSCUSR, unless
  // askStyle is false) and the cursor position request, and waits up to
  // timeoutMs for the position: true with it when it came. A terminal
  // answers in order, so a style answer, if any, is in before the position.
  bool askCursor(bool askStyle, int timeoutMs, int& row, int& column);
  // The cursor style the terminal reported, once it has come (also late);
  // -1 when it answered without one.
  bool takeCursorStyle(int& style) { return decoder_.takeCursorStyleReport(style); }

 private:
  // Reads what the terminal has ready into the decoder, as much as its queue
  // takes. False when the terminal has gone away.
  bool pullInput();

  KeyDecoder decoder_;
  bool gone_ = false;
  bool asking_ = false;  // askCursor takes the position answer itself
};

}  // namespace rangsum
