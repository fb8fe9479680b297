// The program's platform in a web page: the pieces below put together
// behind platform.h.
//
// The display is the page's canvas (WebScreen): the page is drawn before
// every wait for a key, before a pause, at the end, and while output runs
// when the update pacer says so; each paced update yields to the page
// (it paints and takes keys only while the program waits), and the pacer is
// armed again after the yield, so that the time the page took is not
// counted as output time. The keyboard is the page's queue of input events,
// taken into a key queue of PC keystrokes (web_keys.h). Standard input and
// output are the page: both streams are the console, never redirected.
//
// Ctrl-C: in an entry, in the key wait and in its pause it is the editor's
// Break key. Elsewhere (during a count) it ends the run with the status the
// Linux program gives for its interrupt key, 130, seen at the next paced
// update.
#include "platform/web/system_platform.h"

#include <algorithm>

#include "platform/web/system_calls.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_screen.h"
#include "terminal/key_queue.h"
#include "terminal/paged_display.h"

namespace rangsum {
namespace {

// The status of a run ended by the interrupt key: 128 + SIGINT, as a shell
// reports the Linux program's.
constexpr int kInterruptedStatus = 130;

class WebPlatform final : public PagedDisplay<WebScreen, WebPlatform> {
 public:
  WebPlatform() {
    no87Given_ = web::environmentValue("NO87", no87_, sizeof no87_);
    pacer_.updated(web::nowMs());
  }

  // --- Text display -------------------------------------------------------
  // The page is the size the page asks for, blank, its cursor at the top.
  DisplayState queryDisplay() override {
    int columns = 80, rows = 25;
    web::pageSize(columns, rows);
    DisplayState found;
    found.columns = static_cast<uint8_t>(std::clamp(columns, 1, 255));
    found.rows = static_cast<uint8_t>(std::clamp(rows, 1, 255));
    if (found.columns == pageColumnsFor(columns, false) && found.rows == pageRowsFor(rows))
      display_.setMode(found.columns, found.rows, false);
    return found;
  }
  void bell() override { bellPending_ = true; }

  // --- Keyboard -------------------------------------------------------------
  Keystroke readKey() override {
    setReading(inEntry_, true);
    bool waited = false;
    Keystroke key;
    for (;;) {
      pullEvents();
      if (queue_.take(key)) break;
      present();
      waited = true;
      web::waitForInputEvent();
    }
    setReading(inEntry_, inEntry_);
    if (!waited) paceUpdates();
    return key;
  }
  bool keyWaiting() override {
    pullEvents();
    return !queue_.empty();
  }
  void flushKeyboard() override {
    pullEvents();
    queue_.clear();
  }
  void beginLineEntry() override {
    inEntry_ = true;
    setReading(true, true);
  }
  void endLineEntry() override {
    inEntry_ = false;
    setReading(false, false);
  }
  // The pause of the key wait: Ctrl-C in it belongs to the key wait.
  void pause(unsigned milliseconds) override {
    present();
    setReading(inEntry_, true);
    web::sleepMilliseconds(milliseconds);
    setReading(inEntry_, inEntry_);
  }

  // --- Standard streams -----------------------------------------------------
  // Both streams are the page's console: nothing is written or read here.
  void writeStdout(const uint8_t*, size_t) override {}
  int readStdinByte() override { return -1; }
  bool isTerminal(int handle) override { return handle == 0 || handle == 1; }

  // --- Process and system ---------------------------------------------------
  const char* environmentValue(const char* name) override {
    const char* no87 = "NO87";
    for (int i = 0;; ++i) {
      if (name[i] != no87[i]) return nullptr;
      if (name[i] == '\0') break;
    }
    return no87Given_ ? no87_ : nullptr;
  }
  // The last screen stays, without its cursor; the page says how the run ended.
  [[noreturn]] void exitProcess(int code) override { endRun(code); }

 private:
  void setReading(bool inEntry, bool reading) {
    reading_ = reading;
    web::setReading(inEntry, reading);
  }

  // Takes the page's waiting input events into the key queue, as many as it
  // has room for. Ctrl-C where no key is read ends the run.
  void pullEvents() {
    web::InputEvent event;
    while (queue_.room() > 0 && web::takeInputEvent(event)) {
      const WebKey key = webKeystroke(event.key, event.code, event.modifiers);
      if (!key.isKeystroke) continue;
      if (key.key == kCtrlCKeystroke && !reading_) endRun(kInterruptedStatus);
      queue_.push(key.key);
    }
  }

  // Brings the page up to date.
  void present() {
    display_.update();
    pacer_.updated(web::nowMs());
    if (bellPending_) {
      bellPending_ = false;
      web::ringBell();
    }
  }

  // During continuous output: an update when the last one is old enough,
  // then a yield to the page; the pacer counts from the end of the yield.
  friend class PagedDisplay<WebScreen, WebPlatform>;
  void paceUpdates() {
    if (!pacer_.clockDue(display_.cellsSinceUpdate())) return;
    if (!pacer_.updateDue(web::nowMs())) return;
    present();
    web::yieldToPage();
    pullEvents();
    pacer_.updated(web::nowMs());
  }

  [[noreturn]] void endRun(int code) {
    display_.hideCursor();
    present();
    web::endRun(code);
  }

  bool inEntry_ = false;
  bool reading_ = false;
  bool bellPending_ = false;
  bool no87Given_ = false;
  char no87_[256] = {};
  KeyQueue queue_;
};

}  // namespace

Platform& systemPlatform() {
  static WebPlatform platform;
  return platform;
}

}  // namespace rangsum
