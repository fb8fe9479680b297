// A console on the in-memory platform, taken over as initConsole finds it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "output/console.h"
#include "testing/memory_platform.h"

namespace rangsum::testing {

class ConsoleTest : public ::testing::Test {
 protected:
  // Takes over the display as it is now set up in `platform.display`. A
  // start after the first one delivers the earlier start's standard output
  // first (initConsole begins a run with the buffer empty).
  void start(bool stdoutRedirected = false, bool stdinRedirected = false) {
    if (started_) flushStdout();
    started_ = true;
    const DisplayState& shown = platform.display;
    if (shown.columns != platform.page.columns() || shown.rows != platform.page.rows())
      platform.page.reset(shown.columns, shown.rows);
    platform.stdoutIsConsole = !stdoutRedirected;
    platform.stdinIsConsole = !stdinRedirected;
    initConsole(platform);
  }
  void write(const std::string& text) {
    for (char c : text) writeChar(static_cast<unsigned char>(c));
  }
  void writeRun(const std::string& text) {
    writeText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
  }
  void at(uint8_t row, uint8_t column) { setScreenPosition(row, column); }
  void expectPosition(int row, int column) {
    EXPECT_EQ(console.cursorRow, row);
    EXPECT_EQ(console.cursorColumn, column);
  }

  MemoryPlatform platform;

 private:
  bool started_ = false;
};

}  // namespace rangsum::testing
