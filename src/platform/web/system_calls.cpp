/*
 * Carries calls out of the module in two layers: JavaScript bodies that reach the page's object,
 * and C++ functions that turn bools, sizes and structures into the numbers and pointers those
 * bodies take. Text passes as UTF-8 through the caller's buffers. Bodies declared with EM_ASYNC_JS
 * suspend the program until their promise resolves; the others finish without letting the page
 * handle events.
 */
#include "platform/web/system_calls.h"

#include <emscripten.h>

#include <cstring>

// The page's functions, called from the module. Module.page is the page's
// object (page.js); HEAPU32 and the UTF-8 helpers are the module's own.
// clang-format off
EM_JS(double, rangsum_js_now, (), { return Math.floor(performance.now()); });
// cells is a byte address, while HEAPU32 counts 32-bit elements: address 4096 with 80 x 25 cells
// is elements 1024 to 3023. The subarray is a view of the module's memory, not a copy, so later
// writes to the cells show through it.
EM_JS(void, rangsum_js_show, (const uint32_t* cells, int columns, int rows, int cursorRow, int cursorColumn,
                              int start, int end, int visible), {
  Module.page.show(HEAPU32.subarray(cells >> 2, (cells >> 2) + columns * rows), columns, rows,
                   {row: cursorRow, column: cursorColumn, start: start, end: end, visible: visible != 0});
});
EM_JS(void, rangsum_js_bell, (), { Module.page.bell(); });
// -1 marks an empty queue and leaves both buffers unwritten; an event without modifier keys gives
// 0. Each text is cut to fit size bytes with its ending zero.
EM_JS(int, rangsum_js_take_event, (char* key, char* code, int size), {
  const event = Module.page.takeEvent();
  if (!event) return -1;
  stringToUTF8(event.key, key, size);
  stringToUTF8(event.code, code, size);
  return event.modifiers;
});
EM_ASYNC_JS(void, rangsum_js_wait_event, (), { await Module.page.waitForEvent(); });
EM_ASYNC_JS(void, rangsum_js_sleep, (int milliseconds), {
  await new Promise(resolve => setTimeout(resolve, milliseconds));
});
EM_ASYNC_JS(void, rangsum_js_yield, (), { await Module.page.yieldToPage(); });
EM_JS(void, rangsum_js_reading, (int inEntry, int reading), { Module.page.reading(inEntry != 0, reading != 0); });
// Both numbers share one int: 80 x 25 gives 20505, which pageSize splits into 80 and remainder 25,
// so rows must stay below 256.
EM_JS(int, rangsum_js_page_size, (), { const size = Module.page.size(); return size.columns * 256 + size.rows; });
// An empty value still counts as found; only null or undefined gives 0.
EM_JS(int, rangsum_js_environment, (const char* name, char* value, int size), {
  const found = Module.page.environment(UTF8ToString(name));
  if (found === null || found === undefined) return 0;
  stringToUTF8(found, value, size);
  return 1;
});
EM_JS(void, rangsum_js_console, (const char* text, int length), {
  console.log(UTF8ToString(text, length));
});
EM_JS(void, rangsum_js_ended, (int status), { Module.page.ended(status); });
EM_ASYNC_JS(void, rangsum_js_wait_for_ever, (), { await new Promise(() => {}); });
// clang-format on

namespace rangsum::web {

int64_t nowMs() { return static_cast<int64_t>(rangsum_js_now()); }

void showPage(const uint32_t* cells, int columns, int rows, const ShownCursor& cursor) {
  rangsum_js_show(cells, columns, rows, cursor.row, cursor.column, cursor.start, cursor.end, cursor.visible ? 1 : 0);
}

void ringBell() { rangsum_js_bell(); }

bool takeInputEvent(InputEvent& event) {
  const int modifiers = rangsum_js_take_event(event.key, event.code, static_cast<int>(kEventTextSize));
  if (modifiers < 0) return false;
  event.modifiers = modifiers;
  return true;
}

void waitForInputEvent() { rangsum_js_wait_event(); }
void sleepMilliseconds(unsigned milliseconds) { rangsum_js_sleep(static_cast<int>(milliseconds)); }
void yieldToPage() { rangsum_js_yield(); }
void setReading(bool inEntry, bool reading) { rangsum_js_reading(inEntry ? 1 : 0, reading ? 1 : 0); }

void pageSize(int& columns, int& rows) {
  const int size = rangsum_js_page_size();
  columns = size / 256;
  rows = size % 256;
}

bool environmentValue(const char* name, char* value, size_t size) {
  return rangsum_js_environment(name, value, static_cast<int>(size)) != 0;
}

void writeConsole(const char* text, size_t length) { rangsum_js_console(text, static_cast<int>(length)); }

void endRun(int status) {
  rangsum_js_ended(status);
  // The awaited promise never resolves, so control does not return to the caller.
  for (;;) rangsum_js_wait_for_ever();
}

}  // namespace rangsum::web
