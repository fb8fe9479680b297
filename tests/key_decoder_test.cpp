// Key decoding: terminal bytes to PC keystrokes. '|' in an input stands for
// the lone-Esc timeout passing with no further byte.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rangsum {
namespace {

// The character and scan code of a Keystroke, with a defaulted comparison so that whole vectors
// can be compared and the tables can spell a key as a pair. A key with a character has scan code
// 0, as {'a', 0}; a cursor or function key has character 0, as {0, 0x48} for Up.
struct Key {
  uint8_t character, scanCode;
  bool operator==(const Key&) const = default;
};

// gtest prints the keys of a failed comparison through this operator, in hexadecimal: {0, 0x48}
// shows as 00:48. The five characters and the end mark fit in text.
std::ostream& operator<<(std::ostream& out, const Key& key) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X:%02X", key.character, key.scanCode);
  return out << text;
}

// Puts the whole input in first and takes the keys out afterwards, in the order they were decoded.
// The decoder belongs to the caller, so a sequence that input leaves unfinished stays held and can
// be continued by the next call. A bar can't be fed as a byte here.
std::vector<Key> decode(KeyDecoder& decoder, const std::string& input) {
  for (char c : input) {
    if (c == '|') {
      decoder.expire();
    } else {
      // Where char is signed, a byte such as C3h would be negative without the cast.
      decoder.feed(static_cast<uint8_t>(c));
    }
  }
  std::vector<Key> keys;
  while (decoder.keyReady()) {
    const Keystroke k = decoder.takeKey();
    keys.push_back(Key{k.character, k.scanCode});
  }
  return keys;
}

// Starts each input with a new decoder that holds nothing and awaits no report. What is still held
// at the end goes away with it: a lone "\x1b" without the timeout gives an empty list.
std::vector<Key> decode(const std::string& input, KeyDecoderSettings settings = {}) {
  KeyDecoder decoder(settings);
  return decode(decoder, input);
}

// The input is a std::string because one case needs a NUL byte, which a plain literal would end
// at; that case builds its string by length.
struct Case {
  const char* name;
  std::string input;
  std::vector<Key> keys;
};

// The scan code expected, with character 0, for input that was recognised as a unit but stands for
// no key. One such key replaces the whole sequence, not one per byte.
constexpr uint8_t U = scan::kUnknown;

// A mismatch is reported under the case's name and the loop goes on, so one run shows every
// failing row. The settings hold for the whole table.
void runTable(const std::vector<Case>& cases, KeyDecoderSettings settings = {}) {
  for (const Case& c : cases) EXPECT_EQ(decode(c.input, settings), c.keys) << c.name;
}

// The same key has to give the same scan code whether it comes as ESC [ or as ESC O, and Home and
// End also under two numbers each. The arrows' final letters A to D stand for Up, Down, Right and
// Left, hence the order 48h, 50h, 4Dh, 4Bh.
TEST(KeyDecoder, CursorBlockInEveryEncoding) {
  runTable({
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 0x48}, {0, 0x50}, {0, 0x4D}, {0, 0x4B}}},
      {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {{0, 0x48}, {0, 0x50}, {0, 0x4D}, {0, 0x4B}}},
      {"Home: CSI H, SS3 H, CSI 1~, CSI 7~",
       "\x1b[H\x1bOH\x1b[1~\x1b[7~",
       {{0, 0x47}, {0, 0x47}, {0, 0x47}, {0, 0x47}}},
      {"End: CSI F, SS3 F, CSI 4~, CSI 8~", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {{0, 0x4F}, {0, 0x4F}, {0, 0x4F}, {0, 0x4F}}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {{0, 0x52}, {0, 0x53}, {0, 0x49}, {0, 0x51}}},
      {"keypad centre", "\x1b[E\x1bOE", {{0, 0x4C}, {0, 0x4C}}},
  });
}

// The numbers before ~ have gaps where the scan codes have none: 15~ is 3Fh and 17~ is 40h. The
// scan codes jump elsewhere, from 44h for F10 (21~) to 85h for F11 (23~). A formula that ignores
// either gap fails here.
TEST(KeyDecoder, FunctionKeys) {
  runTable({
      {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {{0, 0x3B}, {0, 0x3C}, {0, 0x3D}, {0, 0x3E}}},
      {"F1-F5 as CSI 11~-15~",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {{0, 0x3B}, {0, 0x3C}, {0, 0x3D}, {0, 0x3E}, {0, 0x3F}}},
      {"F6-F10 skip 16~",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {{0, 0x40}, {0, 0x41}, {0, 0x42}, {0, 0x43}, {0, 0x44}}},
      {"F11 F12 skip 22~", "\x1b[23~\x1b[24~", {{0, 0x85}, {0, 0x86}}},
      {"Linux console F1 F5", "\x1b[[A\x1b[[E", {{0, 0x3B}, {0, 0x3F}}},
      {"16~ and 22~ are no keys", "\x1b[16~\x1b[22~", {{0, U}, {0, U}}},
  });
}

// The modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is Ctrl, 3 is
// Alt, 9 is Meta, and 8 is Shift, Alt and Ctrl together, which has to give Ctrl-Left, 73h. A
// shifted arrow keeps the plain arrow's code, while a shifted function key has a code of its own.
TEST(KeyDecoder, ModifiedKeys) {
  runTable({
      {"Ctrl arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B", {{0, 0x73}, {0, 0x74}, {0, 0x8D}, {0, 0x91}}},
      {"Ctrl Home End PgUp PgDn", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~", {{0, 0x77}, {0, 0x75}, {0, 0x84}, {0, 0x76}}},
      {"Alt arrows and Meta counts as Alt", "\x1b[1;3D\x1b[1;9C", {{0, 0x9B}, {0, 0x9D}}},
      {"Shift arrow is the arrow", "\x1b[1;2D", {{0, 0x4B}}},
      {"Ctrl wins over Shift and Alt", "\x1b[1;8D", {{0, 0x73}}},
      {"Shift Ctrl Alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {{0, 0x54}, {0, 0x5E}, {0, 0x68}}},
      {"Shift Ctrl Alt F12", "\x1b[24;2~\x1b[24;5~\x1b[24;3~", {{0, 0x88}, {0, 0x8A}, {0, 0x8C}}},
      {"Ctrl F10", "\x1b[21;5~", {{0, 0x67}}},
      {"rxvt Ctrl and Shift forms",
       "\x1bOd\x1bOc\x1b[7^\x1b[8^\x1b[2$",
       {{0, 0x73}, {0, 0x74}, {0, 0x77}, {0, 0x75}, {0, 0x52}}},
      {"SS3 with a modifier", "\x1bO5D", {{0, 0x73}}},
      {"Shift-Tab", "\x1b[Z", {{0, 0x0F}}},
  });
}

// Bytes that are complete keys need no timeout. For the keypad forms the expected character is the
// final byte less 40h: p (70h) is '0', y (79h) is '9', k (6Bh) is '+' and M (4Dh) is Enter, 0Dh.
TEST(KeyDecoder, SingleBytes) {
  runTable({
      {"erase byte is Backspace", "\x7f", {{0x08, 0}}},
      {"Ctrl-H is Backspace too", "\x08", {{0x08, 0}}},
      {"NUL is Ctrl-Break", std::string(1, '\0'), {{0, 0}}},
      {"Ctrl keys are their bytes",
       "\x03\x13\x10\x1a\x1c\x1d\x1e\x1f",
       {{3, 0}, {0x13, 0}, {0x10, 0}, {0x1A, 0}, {0x1C, 0}, {0x1D, 0}, {0x1E, 0}, {0x1F, 0}}},
      {"Enter, line feed, Tab", "\r\n\t", {{0x0D, 0}, {0x0A, 0}, {0x09, 0}}},
      {"keypad in application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {{0x0D, 0}, {'0', 0}, {'9', 0}, {'+', 0}}},
  });
}

// The first setting is the erase byte, the second tells whether input is UTF-8. 08h gives
// Backspace under both erase bytes, so it is the result for 7Fh that shows the setting at work.
TEST(KeyDecoder, EraseByteFollowsTheTerminal) {
  // With Ctrl-H as the erase byte, 7Fh is an ordinary character.
  runTable({{"7Fh stays a character", "\x7f\x08", {{0x7F, 0}, {0x08, 0}}}}, KeyDecoderSettings{0x08, true});
  // An erase byte of 0 stands for none: 7Fh must then not turn into Backspace.
  runTable({{"no erase byte", "\x7f", {{0x7F, 0}}}}, KeyDecoderSettings{0, true});
}

// ESC alone can't be told from the start of a sequence, so it is held until the timeout or until a
// byte that can't continue it. When a sequence is cut off by the timeout, its bytes come out one
// by one as if typed: ESC [ 1 ; gives four keys, and none may be lost.
TEST(KeyDecoder, LoneEscAndTheTimeout) {
  // Some literals are split after the escape because the following letter or digit would be read
  // as part of the hexadecimal number: "\x1ba" is not ESC and a.
  runTable({
      {"Esc after the timeout", "\x1b|", {{0x1B, 0}}},
      {"nothing before the timeout", "\x1b", {}},
      {"Esc Esc", "\x1b\x1b|", {{0x1B, 0}, {0x1B, 0}}},
      {"Esc then a letter is two keys",
       "\x1b"
       "a",
       {{0x1B, 0}, {'a', 0}}},
      {"Esc then an arrow", "\x1b\x1b[A", {{0x1B, 0}, {0, 0x48}}},
      {"ESC [ cut off by the timeout", "\x1b[|", {{0x1B, 0}, {'[', 0}}},
      {"ESC [ 1 ; cut off", "\x1b[1;|", {{0x1B, 0}, {'[', 0}, {'1', 0}, {';', 0}}},
      {"ESC O cut off", "\x1bO|", {{0x1B, 0}, {'O', 0}}},
      {"a timeout with nothing held does nothing", "a|", {{'a', 0}}},
  });
}

// One decoder has to carry the unfinished sequence from read to read. The six pieces make up ESC [
// 1 ; 5 D, which is Ctrl-Left.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
  // The bytes of one key arriving in separate reads, with no timeout between.
  KeyDecoder decoder;
  const std::vector<std::string> pieces = {"\x1b", "[", "1", ";", "5", "D"};
  std::vector<Key> keys;
  for (const std::string& piece : pieces) {
    // An empty read neither gives a key nor disturbs what is held.
    EXPECT_TRUE(decode(decoder, "").empty());
    for (const Key& k : decode(decoder, piece)) keys.push_back(k);
  }
  EXPECT_EQ(keys, (std::vector<Key>{{0, 0x73}}));
  // The final D completes the sequence, so nothing may be left waiting for a timeout.
  EXPECT_FALSE(decoder.holding());
}

// A complete sequence without a meaning counts as one unknown key. One that is broken off also
// counts as one, and the byte that broke it keeps its own meaning: ESC [ 1 Enter x gives unknown,
// Enter, x. An overlong one is swallowed up to its final ~ and gives no key, so only the a after
// it remains.
TEST(KeyDecoder, BrokenAndUnknownSequences) {
  runTable({
      {"unknown final", "\x1b[1;5Y", {{0, U}}},
      {"sub-parameters", "\x1b[1:2A", {{0, U}}},
      {"unknown SS3", "\x1bOz", {{0, U}}},
      {"control byte breaks a sequence and counts itself", "\x1b[1\rx", {{0, U}, {0x0D, 0}, {'x', 0}}},
      {"ESC breaks a sequence and starts the next", "\x1b[2\x1b[A", {{0, U}, {0, 0x48}}},
      {"overlong sequence is no key", "\x1b[" + std::string(100, '1') + "~a", {{'a', 0}}},
  });
}

// A character maps to its byte in code page 437, so C3h A9h becomes 82h. One without a byte there
// gives a single unknown key for all its bytes. The smiley does have a place in that page, 01h,
// but would then look like Ctrl-A, so it has to be unknown too.
TEST(KeyDecoder, Utf8InputMapsOntoThePageCharacters) {
  runTable({
      {"e acute", "\xc3\xa9", {{0x82, 0}}},
      {"C cedilla, u umlaut", "\xc3\x87\xc3\xbc", {{0x80, 0}, {0x81, 0}}},
      {"c cedilla", "\xc3\xa7", {{0x87, 0}}},
      {"box drawing", "\xe2\x95\x94", {{0xC9, 0}}},
      {"no glyph in the set", "\xe2\x82\xac", {{0, U}}},
      {"a smiley never becomes a control code", "\xe2\x98\xba", {{0, U}}},
      {"stray continuation byte",
       "\xa9"
       "a",
       {{0, U}, {'a', 0}}},
      {"cut short by an ASCII byte",
       "\xc3"
       "a",
       {{0, U}, {'a', 0}}},
      {"cut short by the timeout", "\xe2\x95|", {{0, U}}},
  });
  // With the UTF-8 setting off, the two bytes are two characters, not one.
  runTable({{"8-bit locale: bytes as they are", "\xc3\xa9", {{0xC3, 0}, {0xA9, 0}}}}, KeyDecoderSettings{0x7F, false});
}

// A position report ends in R like a modified F3, so only the awaiting state tells them apart.
// While a report is awaited, one timeout doesn't give up a held ESC; in the last case it takes a
// second one.
TEST(KeyDecoder, CursorReportNeverBecomesInput) {
  // The reads go to one decoder in turn. Positions count from 1, which leaves 0 free to mark a
  // case where no report arrives.
  struct ReportCase {
    const char* name;
    std::vector<std::string> reads;  // '|' = the timeout
    int row, column;                 // 0: no report taken
    std::vector<Key> keys;
  };
  // clang-format off
  const ReportCase cases[] = {
      {"in one read", {"\x1b[12;40R"}, 12, 40, {}},
      {"split byte by byte", {"\x1b", "[", "1", "2", ";", "4", "0", "R"}, 12, 40, {}},
      {"slow: the timeout does not break it", {"\x1b[", "|", "3;", "|", "7R"}, 3, 7, {}},
      {"typed keys around it stay keys", {"a\x1b[A", "\x1b[5;1R", "b"}, 5, 1, {{'a', 0}, {0, 0x48}, {'b', 0}}},
      {"a lone Esc while it is awaited: after the longer wait", {"\x1b", "|", "|"}, 0, 0, {{0x1B, 0}}},
  };
  // clang-format on
  for (const ReportCase& c : cases) {
    KeyDecoder decoder;
    // Has to come before the first read, because the decoder judges the bytes as they arrive.
    decoder.expectCursorReport();
    std::vector<Key> keys;
    for (const std::string& read : c.reads)
      for (const Key& k : decode(decoder, read)) keys.push_back(k);
    // The zeros have to survive a call that takes nothing, since the case without a report expects
    // 0 and 0.
    int row = 0, column = 0;
    const bool taken = decoder.takeCursorReport(row, column);
    EXPECT_EQ(taken, c.row != 0) << c.name;
    EXPECT_EQ(row, c.row) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // Not awaited, CSI 1;5R is Ctrl-F3 as xterm sends it.
  EXPECT_EQ(decode("\x1b[1;5R"), (std::vector<Key>{{0, 0x60}}));
}

// The answer to the cursor style question, however it comes, is never typed
// input: well formed or not, in pieces, late (after the position report),
// or broken off by keys.
TEST(KeyDecoder, CursorStyleReportNeverBecomesInput) {
  // A style of -1 means that an answer came but named no usable style, which still ends the
  // waiting. With taken false the style is not looked at.
  struct StyleCase {
    const char* name;
    std::vector<std::string> reads;  // '|' = the timeout
    bool taken;
    int style;
    std::vector<Key> keys;
  };
  // clang-format off
  const StyleCase cases[] = {
      {"in one read", {"\x1bP1$r2 q\x1b\\"}, true, 2, {}},
      {"the digit 0 for valid", {"\x1bP0$r4 q\x1b\\"}, true, 4, {}},
      {"split byte by byte", {"\x1b", "P", "1", "$", "r", "6", " ", "q", "\x1b", "\\"}, true, 6, {}},
      {"slow: the timeout does not break it", {"\x1bP1$", "|", "r1 q", "|", "\x1b\\"}, true, 1, {}},
      {"after the position report, with keys around",
       {"a\x1b[3;4R", "\x1bP1$r2 q\x1b\\b"}, true, 2, {{'a', 0}, {'b', 0}}},
      {"no style to report", {"\x1bP0$r\x1b\\"}, true, -1, {}},
      {"malformed", {"\x1bP1$rxyz q\x1b\\"}, true, -1, {}},
      {"far too long", {"\x1bP1$r" + std::string(100, '7') + " q\x1b\\"}, true, -1, {}},
      {"broken off by a key sequence: an answer without a style", {"\x1bP1$r2\x1b[A"}, true, -1, {{0, 0x48}}},
      {"Alt-P typed, then a key", {"\x1bP", "x", "|"}, false, 0, {{0x1B, 0}, {'P', 0}, {'x', 0}}},
  };
  // clang-format on
  for (const StyleCase& c : cases) {
    KeyDecoder decoder;
    decoder.expectCursorReport();
    // Both questions are open, as the case with a position report ahead of the style answer needs.
    decoder.expectCursorStyleReport();
    std::vector<Key> keys;
    for (const std::string& read : c.reads)
      for (const Key& k : decode(decoder, read)) keys.push_back(k);
    int style = 0;
    EXPECT_EQ(decoder.takeCursorStyleReport(style), c.taken) << c.name;
    if (c.taken) {
      EXPECT_EQ(style, c.style) << c.name;
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  // Not awaited, a control string is dropped, not the bytes it holds.
  EXPECT_EQ(decode("\x1bP1$r2 q\x1b\\z"), (std::vector<Key>{{'z', 0}}));
  // Taken once.
  KeyDecoder decoder;
  decoder.expectCursorStyleReport();
  // The keys returned are of no interest here; the call is made for the report it leaves in the
  // decoder.
  decode(decoder, "\x1bP1$r2 q\x1b\\");
  int style = 0;
  EXPECT_TRUE(decoder.takeCursorStyleReport(style));
  // The first call used the answer up, so the same report can't be handed out again.
  EXPECT_FALSE(decoder.takeCursorStyleReport(style));
}

// Both start-up questions asked: their answers, in every form a terminal
// may send them and however they are cut up, are never keys; the key typed
// after them is. '|' is one timeout: the short one first, then the longer
// wait a possible answer gets.
TEST(KeyDecoder, StartUpAnswersInEveryFormAreNeverKeys) {
  // Each case has to end in exactly one key, whatever came before. Traced for the report split
  // twice: ESC [ 1, timeout, ;, timeout, then 1R5 gives position 1,1 and the key 5. The style -2
  // for no answer differs from -1, an answer without a style.
  struct AnswerCase {
    const char* name;
    std::vector<std::string> reads;
    int row, column;  // 0: no position taken
    int style;        // -2: no style answer taken
    bool utf8 = true;
  };
  // clang-format off
  const AnswerCase cases[] = {
      {"split after its Esc, past the short timeout", {"\x1b", "|", "[1;1R", "5"}, 1, 1, -2},
      {"style answer split after its Esc", {"\x1b", "|", "P1$r4 q\x1b\\", "5"}, 0, 0, 4},
      {"style answer split after its ESC P, past the short timeout (a slow link)",
       {"\x1bP", "|", "1$r2 q\x1b\\", "\x1b[1;1R5"}, 1, 1, 2},
      {"split past the short timeout twice", {"\x1b[1", "|", ";", "|", "1R5"}, 1, 1, -2},
      {"8-bit CSI", {"\x9b" "7;9R5"}, 7, 9, -2},
      {"8-bit DCS and ST", {"\x90" "1$r2 q" "\x9c" "5"}, 0, 0, 2},
      {"8-bit forms in a locale that is not UTF-8", {"\x90" "1$r2 q" "\x9c" "\x9b" "7;9R5"}, 7, 9, 2, false},
      {"C1 controls written as UTF-8", {"\xc2\x90" "1$r3 q" "\xc2\x9c" "\xc2\x9b" "2;2R5"}, 2, 2, 3},
      {"DECXCPR form", {"\x1b[?3;4R5"}, 3, 4, -2},
      {"DECXCPR with its page", {"\x1b[?3;4;1R5"}, 3, 4, -2},
      {"answered twice", {"\x1b[3;4R", "\x1b[3;4R5"}, 3, 4, -2},
      {"style answered twice", {"\x1bP1$r2 q\x1b\\\x1bP1$r2 q\x1b\\" "5"}, 0, 0, 2},
      {"an overlong position report", {"\x1b[" + std::string(30, '0') + "1;1R5"}, 0, 0, -2},
      {"style answer without its terminator", {"\x1bP1$r2 q", "5"}, 0, 0, 2},
      {"style answer broken off by Enter", {"\x1bP1$r2", "\r"}, 0, 0, -1},
      {"unfinished position report, then the key", {"\x1b[1;1", "|", "|", "5"}, 0, 0, -2},
  };
  // clang-format on
  for (const AnswerCase& c : cases) {
    KeyDecoder decoder(KeyDecoderSettings{0x7F, c.utf8});
    // Asked in the opposite order to the test above; the answers may also arrive in either order.
    decoder.expectCursorStyleReport();
    decoder.expectCursorReport();
    std::vector<Key> keys;
    for (const std::string& read : c.reads)
      for (const Key& k : decode(decoder, read)) keys.push_back(k);
    // The results of the two take calls are ignored below, so these starting values are what shows
    // that nothing was taken.
    int row = 0, column = 0, style = -2;
    decoder.takeCursorReport(row, column);
    decoder.takeCursorStyleReport(style);
    EXPECT_EQ(row, c.row) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
    EXPECT_EQ(style, c.style) << c.name;
    // Enter itself breaks off the answer in that case and so is the one key expected; the other
    // cases end with a typed 5.
    const bool endsInEnter = c.reads.back() == "\r";
    EXPECT_EQ(keys, (std::vector<Key>{{static_cast<uint8_t>(endsInEnter ? '\r' : '5'), 0}})) << c.name;
    EXPECT_FALSE(decoder.holding()) << c.name;
  }
}

// Reports of modes and questions another program left behind, from the
// xterm control-sequence list: each is dropped whole, and the key after it
// is a key. The start-up questions have been asked and answered.
TEST(KeyDecoder, ReportsOfOtherProgramsAreDropped) {
  // clang-format off
  const std::vector<std::pair<const char*, std::string>> reports = {
      {"X10 mouse", "\x1b[M !!"},
      {"X10 mouse past column 94", "\x1b[M \xe0!"},
      {"UTF-8 mouse", "\x1b[M \xc4\x80\xc4\x80"},
      {"SGR mouse press and release", "\x1b[<0;3;4M\x1b[<0;3;4m"},
      {"urxvt mouse", "\x1b[32;3;4M"},
      {"highlight tracking", "\x1b[t!!\x1b[T!!!!!!"},
      {"locator report", "\x1b[1;2;3;4;0&w"},
      {"focus in and out", "\x1b[I\x1b[O"},
      {"OSC colour answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
      {"OSC colour answer ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
      {"OSC answer in 8-bit form", "\x9d" "4;1;rgb:cdcd/0000/0000" "\x9c"},
      {"title report", "\x1b]lmy title\x1b\\"},
      {"DA1, DA2, DA3", "\x1b[?64;1;2;6c\x1b[>41;354;0c\x1bP!|00000000\x1b\\"},
      {"status reports", "\x1b[0n\x1b[?10n\x1b[?997;1n"},
      {"mode reports", "\x1b[?1;2$y\x1b[4;2$y"},
      {"window reports", "\x1b[8;24;80t\x1b[4;600;800t\x1b[3;10;20t"},
      {"terminal parameters", "\x1b[2;1;1;120;120;1;0x"},
      {"XTVERSION and XTGETTCAP", "\x1bP>|XTerm(379)\x1b\\\x1bP1+r544e=787465726d\x1b\\"},
      {"kitty graphics answer and keyboard flags", "\x1b_Gi=1;OK\x1b\\\x1b[?1u"},
      {"another position report", "\x1b[12;40R"},
      {"a style answer when none is awaited", "\x1bP1$r2 q\x1b\\"},
      {"paste brackets", "\x1b[200~\x1b[201~"},
  };
  // clang-format on
  for (const auto& [name, bytes] : reports) {
    // A new decoder per report, brought into the state after start-up: the position question is
    // asked, then answered by the next decode.
    KeyDecoder decoder;
    decoder.expectCursorReport();
    decode(decoder, "\x1b[1;1R");
    // The added a checks both ends: a report read too far would swallow it, one given up too early
    // would leave extra keys in front of it. The X10 mouse form depends on this, as its three
    // bytes after M have no final letter.
    EXPECT_EQ(decode(decoder, bytes + "a"), (std::vector<Key>{{'a', 0}})) << name;
    EXPECT_FALSE(decoder.holding()) << name;
  }
  // What stays a key: text inside paste brackets, Ctrl-F3, Alt-] and Alt-P.
  KeyDecoder decoder;
  // The same answered state as in the loop, since the R form and the strings are judged
  // differently while a position is awaited.
  decoder.expectCursorReport();
  decode(decoder, "\x1b[1;1R");
  EXPECT_EQ(decode(decoder, "\x1b[200~x\x1b[201~"), (std::vector<Key>{{'x', 0}}));
  EXPECT_EQ(decode(decoder, "\x1b[1;5R"), (std::vector<Key>{{0, 0x60}}));
  // ESC ] may open a control string, so the bytes are held through the first timeout. After the
  // second they come back as the three keys typed.
  EXPECT_EQ(decode(decoder, "\x1b]x||"), (std::vector<Key>{{0x1B, 0}, {']', 0}, {'x', 0}}));
  EXPECT_EQ(decode(decoder, "\x1bPy||"), (std::vector<Key>{{0x1B, 0}, {'P', 0}, {'y', 0}}));
  // Once the position is in, the Esc key is the Esc key after the short
  // timeout, also where the style question was never answered.
  KeyDecoder unanswered;
  // The style question stays open to the end here, yet a single timeout has to be enough for Esc.
  unanswered.expectCursorStyleReport();
  unanswered.expectCursorReport();
  decode(unanswered, "\x1b[1;1R");
  EXPECT_EQ(decode(unanswered, "\x1b|"), (std::vector<Key>{{0x1B, 0}}));
}

// st outside keypad application mode (measured on st 0.9).
TEST(KeyDecoder, StDefaultEditingKeys) {
  // ESC [ M is also the start of a mouse report with three more bytes, so Ctrl-Del has to wait for
  // the timeout. Enter settles it at once, because mouse bytes start at 20h and 0Dh can't be one.
  // ESC [ P without parameters is Del, while 1;2P stays Shift-F1.
  runTable({
      {"Ins, Shift-Ins", "\x1b[4h\x1b[4l", {{0, 0x52}, {0, 0x52}}},
      {"Ctrl-Ins", "\x1b[L", {{0, 0x92}}},
      {"Del, Shift-Del", "\x1b[P\x1b[2K", {{0, 0x53}, {0, 0x53}}},
      {"Ctrl-End, Shift-End", "\x1b[J\x1b[K", {{0, 0x75}, {0, 0x4F}}},
      {"Shift-Home", "\x1b[2J", {{0, 0x47}}},
      {"Ctrl-Del alone", "\x1b[M|", {{0, 0x93}}},
      {"Ctrl-Del, then Enter at once", "\x1b[M\r", {{0, 0x93}, {0x0D, 0}}},
      {"Shift-F1 keeps its form", "\x1b[1;2P", {{0, 0x54}}},
  });
}

TEST(KeyDecoder, ClearEmptiesTheBufferButKeepsAnAwaitedReport) {
  KeyDecoder decoder;
  decoder.expectCursorReport();
  // decode() takes a, b and c out itself; the ESC [ stays held and is what clear() has to drop.
  decode(decoder, "abc\x1b[");
  decoder.clear();
  EXPECT_FALSE(decoder.keyReady());
  EXPECT_FALSE(decoder.holding());
  // The report is sent again from its ESC. A leftover ESC [ would stand before it as a broken
  // sequence.
  EXPECT_TRUE(decode(decoder, "\x1b[2;2R").empty());
  int row = 0, column = 0;
  EXPECT_TRUE(decoder.takeCursorReport(row, column));
}

}  // namespace
}  // namespace rangsum
