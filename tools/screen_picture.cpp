// The README's picture of the screen: runs the program's main routine on the
// in-memory platform (entries 1 and 100000 typed, the key-label row shown
// with Ctrl-T in the first entry), stops the count at the moment its values
// fill the print area and the page would scroll for the first time, and
// writes that 80x25 page as an SVG image: every cell's glyph of the PC
// character set (code page 437), its attribute's foreground and background
// colours, and the cursor where the page shows one.
//
//   screen_picture OUT.svg
//
// The test ScreenPicture.IsCurrent compares tools/screen.svg with what this
// program makes now, so the picture follows the program's screen.
#include <cstdio>
#include <string>

#include "main/main_routine.h"
#include "terminal/terminal_glyphs.h"
#include "testing/forwarding_platform.h"
#include "testing/routine_harness.h"

namespace {

using rangsum::ForwardingPlatform;
using rangsum::TextPage;

// Thrown where the picture is taken: the first scroll of the count.
struct Snapshot {};

// The in-memory platform, stopped at the first scroll after both entries.
class CountPicturePlatform final : public ForwardingPlatform {
 public:
  void endLineEntry() override {
    ++entriesEnded_;
    ForwardingPlatform::endLineEntry();
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    if (entriesEnded_ >= 2) throw Snapshot{};
    ForwardingPlatform::scrollUp(top, bottom, fillAttribute);
  }
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) override {
    if (entriesEnded_ >= 2) throw Snapshot{};
    ForwardingPlatform::scrollUpLines(top, bottom, fillAttribute, count);
  }

 private:
  int entriesEnded_ = 0;
};

// The colours of the PC's sixteen text attributes' colour numbers.
constexpr const char* kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                      "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                      "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

const char* foreground(uint8_t attribute) { return kPalette[attribute & 0x0F]; }
const char* background(uint8_t attribute) { return kPalette[(attribute >> 4) & 0x07]; }

// One code point as XML text.
void appendGlyph(std::string& out, uint8_t character) {
  const uint16_t u = rangsum::glyphCodePoint(character);
  if (u == '<') {
    out += "&lt;";
  } else if (u == '>') {
    out += "&gt;";
  } else if (u == '&') {
    out += "&amp;";
  } else if (u < 0x80) {
    out += static_cast<char>(u == 0 ? ' ' : u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

bool isBlank(const rangsum::Cell& cell) { return cell.character == ' ' || cell.character == 0; }

std::string number(int value) { return std::to_string(value); }

// The page as SVG: the black page, a rectangle for each run of cells with
// another background, a text element for each run of cells of one
// foreground colour between blanks (every glyph placed at its own column,
// so that any font keeps the page's grid), and the cursor as
// the scan lines of its shape (of a cell's 8).
std::string svgOfPage(const TextPage& page) {
  const int width = page.columns() * kCellWidth;
  const int height = page.rows() * kCellHeight;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
         "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
  out += "<rect width=\"" + number(width) + "\" height=\"" + number(height) + "\" fill=\"#000000\"/>\n";
  for (int row = 1; row <= page.rows(); ++row) {
    const int y = (row - 1) * kCellHeight;
    for (int column = 1; column <= page.columns();) {
      const uint8_t attribute = page.cell(row, column).attribute;
      int end = column;
      while (end <= page.columns() && background(page.cell(row, end).attribute) == background(attribute)) ++end;
      if (background(attribute) != kPalette[0]) {
        out += "<rect x=\"" + number((column - 1) * kCellWidth) + "\" y=\"" + number(y) + "\" width=\"" +
               number((end - column) * kCellWidth) + "\" height=\"" + number(kCellHeight) + "\" fill=\"" +
               background(attribute) + "\"/>\n";
      }
      column = end;
    }
  }
  out += "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"14\">\n";
  for (int row = 1; row <= page.rows(); ++row) {
    const int baseline = (row - 1) * kCellHeight + 12;
    for (int column = 1; column <= page.columns();) {
      if (isBlank(page.cell(row, column))) {
        ++column;
        continue;
      }
      // A run: glyphs of one foreground colour, up to the next blank.
      const char* colour = foreground(page.cell(row, column).attribute);
      int end = column;
      while (end <= page.columns() && !isBlank(page.cell(row, end)) &&
             foreground(page.cell(row, end).attribute) == colour) {
        ++end;
      }
      out += "<text x=\"";
      for (int c = column; c < end; ++c) out += (c == column ? "" : " ") + number((c - 1) * kCellWidth);
      out += "\" y=\"" + number(baseline) + "\" fill=\"" + colour + "\">";
      for (int c = column; c < end; ++c) appendGlyph(out, page.cell(row, c).character);
      out += "</text>\n";
      column = end;
    }
  }
  out += "</g>\n";
  if (page.cursorVisible && page.cursorStart <= page.cursorEnd) {
    const int lineHeight = kCellHeight / 8;
    out += "<rect x=\"" + number((page.cursorColumn - 1) * kCellWidth) + "\" y=\"" +
           number((page.cursorRow - 1) * kCellHeight + page.cursorStart * lineHeight) + "\" width=\"" +
           number(kCellWidth) + "\" height=\"" + number((page.cursorEnd - page.cursorStart + 1) * lineHeight) +
           "\" fill=\"" + foreground(page.cell(page.cursorRow, page.cursorColumn).attribute) + "\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: screen_picture OUT.svg\n", stderr);
    return 2;
  }
  CountPicturePlatform platform;
  platform.inner.typeSlowly("1");
  platform.inner.pressKey(0x14);  // Ctrl-T: the key-label row
  platform.inner.pressKey('\r');
  platform.inner.typeSlowly("100000\r");
  bool taken = false;
  try {
    rangsum::testing::runRoutine(platform, rangsum::mainRoutine);
  } catch (const Snapshot&) {
    taken = true;
  }
  if (!taken) {
    std::fputs("screen_picture: the count ended without filling the page\n", stderr);
    return 1;
  }
  const std::string svg = svgOfPage(platform.inner.page);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(svg.data(), 1, svg.size(), file) != svg.size() || std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
