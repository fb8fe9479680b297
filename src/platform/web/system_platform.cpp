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
// output are the page: both streams are the console, never redirected, so
// the shared block reader has a source with nothing in it and the shared
// run-ending rule never has an error to name.
//
// Ctrl-C: in an entry, in the key wait and in its pause it is the editor's
// Break key. Elsewhere (during a count) it ends the run with the status the
// Linux program gives for its interrupt key, 130, seen at the next paced
// update.
#include "platform/web/system_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/shared/display_choice.h"
#include "platform/shared/platform_core.h"
#include "platform/web/plain_output.h"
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

// Standard input of a page: none (never read, since it is the console).
struct WebStdin {
  bool regularFile() { return false; }
  StdinRead readBlock(uint8_t*, size_t) { return {}; }
  uint32_t putBack(size_t) { return 0; }
  void readAhead(size_t) {}
  StdinRead readByte(uint8_t*) { return {}; }
  long bytesWaiting() { return 0; }
};

class WebPlatform;
using WebPlatformCore = PlatformCore<PagedDisplay<WebScreen, WebPlatform>, WebStdin, WebPlatform>;

class WebPlatform final : public WebPlatformCore {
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
    return choosePage(display_, std::clamp(columns, 1, 255), std::clamp(rows, 1, 255), CursorFound{true, 1, 1});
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
  // Both streams are the page's console: nothing is written here.
  void writeStdout(const uint8_t*, size_t) override {}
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

  // --- The primitives that the shared core and the display half call ---------
  // Brings the page up to date (also before a read of standard input that
  // may wait, which a page never makes).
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
  void paceUpdates() {
    if (!pacer_.clockDue(display_.cellsSinceUpdate())) return;
    if (!pacer_.updateDue(web::nowMs())) return;
    present();
    web::yieldToPage();
    pullEvents();
    pacer_.updated(web::nowMs());
  }

  void afterStdinWait() {}
  // The end of the run: the last screen stays, without its cursor; the page
  // says how the run ended.
  void restoreDisplay() {
    display_.hideCursor();
    present();
  }
  void errorLine(const char* what, uint32_t) { writePlainError(what, std::strlen(what)); }
  [[noreturn]] void exitWith(int status) { web::endRun(status); }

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
