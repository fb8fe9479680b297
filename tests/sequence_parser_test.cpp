// The sequence parser on its own: terminal bytes in, the events it gives its
// listener out, written as a trace. '|' in an input is the timeout passing.
#include "terminal/sequence_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rangsum {
namespace {

// Records every event as text; its answers to the parser's questions are
// set per case.
class TraceListener final : public SequenceListener {
 public:
  std::string trace;
  bool eightBit = false;        // eightBitIntroducers()
  bool typed = true;            // takeUnfinished() says the held bytes were typed
  char completeAt = 0;          // stringComplete() at this last byte
  std::string unfinishedWhere;  // what takeUnfinished was asked about

  void character(uint8_t byte) override { add("char", hex(byte)); }
  void codePoint(uint32_t code) override { add("cp", hex(code)); }
  void escape() override { add("esc", ""); }
  void malformed() override { add("bad", ""); }
  void csi(const Sequence& s) override { add(s.eightBit ? "csi8" : "csi", text(s) + " " + char(s.final)); }
  void ss3(const Sequence& s) override { add("ss3", text(s) + " " + char(s.final)); }
  void linuxFunction(const Sequence& s) override { add("linux", std::string(1, char(s.final))); }
  void controlString(const Sequence& s) override {
    const char* kind = s.kind == SequenceKind::Dcs ? "dcs" : s.kind == SequenceKind::Osc ? "osc" : "str";
    add(kind, text(s) + (s.overlong ? "..." : ""));
  }
  void mouseReport() override { add("mouse", ""); }
  void mouseIntroducerAlone() override { add("mouse-alone", ""); }
  void brokenOff(Unfinished, const Sequence& held) override { add("broken", text(held)); }
  bool eightBitIntroducers() const override { return eightBit; }
  bool stringComplete(const Sequence& s) const override {
    return completeAt != 0 && s.length > 0 && s.bytes[s.length - 1] == completeAt;
  }
  bool takeUnfinished(Unfinished, const Sequence& held) override {
    unfinishedWhere += text(held) + ";";
    return !typed;
  }

 private:
  static std::string hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
  }
  static std::string text(const Sequence& s) { return std::string(reinterpret_cast<const char*>(s.bytes), s.length); }
  void add(const char* event, const std::string& detail) {
    if (!trace.empty()) trace += ", ";
    trace += event;
    if (!detail.empty()) trace += "(" + detail + ")";
  }
};

struct ParseCase {
  const char* name;
  std::string input;
  std::string trace;
  bool utf8 = true;
  bool eightBit = false;
  bool typed = true;
  char completeAt = 0;
};

std::string parse(const ParseCase& c) {
  TraceListener listener;
  listener.eightBit = c.eightBit;
  listener.typed = c.typed;
  listener.completeAt = c.completeAt;
  SequenceParser parser(listener, SequenceParserSettings{0x7F, c.utf8});
  for (const char ch : c.input) {
    if (ch == '|') {
      parser.expire();
    } else {
      parser.feed(static_cast<uint8_t>(ch));
    }
  }
  return listener.trace;
}

void runTable(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) EXPECT_EQ(parse(c), c.trace) << c.name;
}

TEST(SequenceParser, ControlSequencesKeepTheirParametersAndIntermediates) {
  runTable({
      {"parameters and final", "\x1b[1;5A", "csi(1;5 A)"},
      {"private marker and intermediate", "\x1b[?1;2$y", "csi(?1;2$ y)"},
      {"rxvt's $ ends digits", "\x1b[2$", "csi(2 $)"},
      {"SS3 with a modifier", "\x1bO5P", "ss3(5 P)"},
      {"the Linux console's CSI [", "\x1b[[A", "linux(A)"},
      {"8-bit CSI in a UTF-8 locale",
       "\x9b"
       "5~",
       "csi8(5 ~)"},
      {"CSI written as UTF-8",
       "\xc2\x9b"
       "A",
       "csi8( A)"},
      {"too long to hold: nothing", "\x1b[" + std::string(30, '1') + "A", ""},
      {"too long, then the timeout", "\x1b[" + std::string(30, '1') + "|", "bad"},
      {"broken off by a control byte, which counts afresh", "\x1b[1\r", "broken(1), char(D)"},
      {"an Esc then a byte that starts nothing", "\x1bx", "esc, char(78)"},
  });
}

TEST(SequenceParser, EightBitIntroducersOutsideUtf8OnlyWhenTheListenerSaysSo) {
  runTable({
      {"a character",
       "\x9b"
       "5~",
       "char(9B), char(35), char(7E)", false, false},
      {"an introducer",
       "\x9b"
       "5~",
       "csi8(5 ~)", false, true},
      {"UTF-8 characters", "\xc3\xa9\xe2\x95\x94", "cp(E9), cp(2554)"},
      {"a stray continuation byte", "\xa9", "bad"},
  });
}

TEST(SequenceParser, ControlStringsEndAtTheirTerminator) {
  runTable({
      {"DCS ended by ESC \\", "\x1bP1$r2 q\x1b\\", "dcs(1$r2 q)"},
      {"OSC ended by BEL", "\x1b]11;rgb:0/0/0\x07", "osc(11;rgb:0/0/0)"},
      {"APC ended by 9Ch", "\x1b_Gi=1\x9c", "str(Gi=1)"},
      {"ST written as UTF-8 is no text", "\x1b]l\xc2\x9c", "osc(l)"},
      {"9Ch inside a UTF-8 character is text", "\x1b]\xe2\x9c\x93\x1b\\", "osc(\xe2\x9c\x93)"},
      {"CAN cancels it: no event",
       "\x1bP1$r\x18"
       "a",
       "char(61)"},
      {"broken off by Enter", "\x1bP1$r\r", "dcs(1$r), char(D)"},
      {"broken off by another Esc", "\x1bP1\x1b[A", "dcs(1), csi( A)"},
      {"longer than held", "\x1b]" + std::string(40, 'x') + "\x07", "osc(" + std::string(24, 'x') + "...)"},
      {"complete before its terminator, which is swallowed",
       "\x1bP1$r2 q\x1b\\"
       "a",
       "dcs(1$r2 q), char(61)", true, false, true, 'q'},
  });
}

TEST(SequenceParser, MouseReportsAreFramed) {
  runTable({
      {"X10 report", "\x1b[M !!a", "mouse, char(61)"},
      {"UTF-8 report", "\x1b[M \xc4\x80\xc4\x80", "mouse"},
      {"highlight tracking", "\x1b[t!!\x1b[T!!!!!!", "mouse, mouse"},
      {"a control byte first: the introducer alone", "\x1b[M!\r", "mouse-alone, char(21), char(D)"},
      {"the timeout first", "\x1b[M|", "mouse-alone"},
  });
}

TEST(SequenceParser, TheTimeoutGivesTypedBytesBackOrLeavesThemToTheListener) {
  runTable({
      {"an Esc alone", "\x1b|", "esc"},
      {"typed: the Esc and the bytes after it", "\x1b[1;|", "esc, char(5B), char(31), char(3B)"},
      {"typed string introducer", "\x1bPx|", "esc, char(50), char(78)"},
      {"taken by the listener", "\x1b[1;|", "", true, false, false},
      {"a UTF-8 character cut short", "\xe2\x95|", "bad"},
      {"nothing held", "a|", "char(61)"},
  });
  // The listener is asked with the bytes held.
  TraceListener listener;
  SequenceParser parser(listener);
  for (const char ch : std::string("\x1b[12")) parser.feed(static_cast<uint8_t>(ch));
  EXPECT_TRUE(parser.holding());
  EXPECT_EQ(parser.where(), Unfinished::Csi);
  parser.expire();
  EXPECT_EQ(listener.unfinishedWhere, "12;");
  EXPECT_FALSE(parser.holding());
}

}  // namespace
}  // namespace rangsum
