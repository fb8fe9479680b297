// The one seam between the program in WebAssembly and the page that runs
// it: every call out of the module goes through these functions, which call
// the page's script (page.js, given to the module as Module.page). The
// waits (for a key, a pause, a yield to the page) suspend the program under
// Asyncify until the page's promise resolves, so that the page keeps
// handling events and painting meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum::web {

// Milliseconds since the page loaded (performance.now), whole.
int64_t nowMs();

// The page as the program shows it: columns x rows cells, row by row, each
// the glyph's code point in the low 16 bits and the attribute above; the
// cursor's cell (1-based), its scan lines and whether it is shown.
struct ShownCursor {
  int row, column, start, end;
  bool visible;
};
void showPage(const uint32_t* cells, int columns, int rows, const ShownCursor& cursor);
void ringBell();

// The next input event the page has queued (a key pressed, a character of
// typed, composed or pasted text, a button of the page): the KeyboardEvent's
// key and code as UTF-8 and its modifier keys (kShift...). False when the
// page's queue is empty.
inline constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8;
inline constexpr size_t kEventTextSize = 32;
struct InputEvent {
  char key[kEventTextSize];
  char code[kEventTextSize];
  int modifiers;
};
bool takeInputEvent(InputEvent& event);
// Suspends the program until the page has queued an input event.
void waitForInputEvent();
// Suspends the program for about that many milliseconds.
void sleepMilliseconds(unsigned milliseconds);
// Suspends the program until the page has handled its waiting events (a
// message posted to itself), so that it paints and takes keys.
void yieldToPage();

// Tells the page whether the program reads the keyboard now (inEntry: an
// entry is open), for the keys the page leaves to the browser (Ctrl-C with
// text selected outside an entry is the browser's copy).
void setReading(bool inEntry, bool reading);

// The page's size choice (?cols=&rows= or its selector).
void pageSize(int& columns, int& rows);
// The page's value for an environment entry (?NAME=value), copied into
// value; false when the page gives none.
bool environmentValue(const char* name, char* value, size_t size);
// Text for the browser's console (the answers to --help and --version, which
// a page never asks for).
void writeConsole(const char* text, size_t length);

// The run has ended with that status: the page shows it; the program waits
// for ever (a new run is a new instance of the module).
[[noreturn]] void endRun(int status);

}  // namespace rangsum::web
