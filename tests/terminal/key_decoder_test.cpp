/*
 * Feeds the decoder bytes as a terminal sends them and checks the PC key bytes that come out:
 * characters in CP866, and arrow and function keys as a NUL followed by a code. An Esc may be a
 * key of its own or open a sequence, so the decoder holds it back until further bytes or a timeout
 * decide. Time comes from a clock that the tests move by hand; moving it releases nothing until
 * the decoder is called again. The table covers the byte forms, the separate tests the timing.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ph {
namespace {

// Time stands still unless a test changes now, so the results do not depend on how fast the test
// runs.
class FakeClock : public KeyDecoder::Clock {
 public:
  std::int64_t nowMs() const override { return now; }
  std::int64_t now = 1000;
};

// The two bytes of an extended key: ext(72) is NUL, 72, the Up arrow. The braces build the string
// from two characters; a C string would end at the NUL.
std::string ext(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
// Codes above 127 are CP866 bytes and may turn negative as char, but the byte stays the same,
// which is what the comparison needs.
std::string keys(std::initializer_list<int> codes) {
  std::string s;
  for (const int c : codes) s += static_cast<char>(c);
  return s;
}

struct Case {
  const char* name;
  // Bytes as the terminal sends them; between two chunks the keyboard is
  // quiet for longer than the Esc timeout, and so it is after the last.
  std::vector<std::string> chunks;
  // The bytes of all chunks joined, so a case does not show which chunk gave which key. An
  // extended key counts as two bytes.
  std::string pcBytes;
};

// Cases print as their names in test listings.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Modifiers are dropped: Ctrl+Up gives the same 72 as Up. An Esc with only [ or O after it comes
// out as two keys once the timeout passes, while a sequence cut off later, such as ESC [1;, is
// dropped whole. Cyrillic goes from UTF-8 to CP866, where the small letters are split: pe is 175
// but er is 224. Characters without a CP866 code and malformed UTF-8 give no key.
const std::vector<Case> kCases = {
    {"Letter", {"a"}, "a"},
    {"Text", {"Zq1 "}, "Zq1 "},
    {"EnterIsCr", {"\r"}, keys({13})},
    {"LineFeedStays", {"\n"}, keys({10})},
    {"Tab", {"\t"}, keys({9})},
    {"BackspaceDel", {"\x7f"}, keys({8})},
    {"BackspaceBs", {"\b"}, keys({8})},
    {"CtrlCIsAByte", {"\x03"}, keys({3})},
    {"CtrlZCtrlSCtrlQAreBytes", {"\x1a\x13\x11"}, keys({26, 19, 17})},
    {"NulDropped", {std::string("\0x", 2)}, "x"},
    {"LoneEsc", {"\x1b"}, keys({27})},
    {"EscTwice", {"\x1b\x1b"}, keys({27, 27})},
    {"EscThenLetter", {"\x1bx"}, keys({27, 'x'})},
    {"EscThenCtrlC", {"\x1b\x03"}, keys({27, 3})},
    {"EscAloneThenSequence", {"\x1b", "\x1b[A"}, keys({27}) + ext(72)},
    {"EscImmediatelyBeforeSequence", {"\x1b\x1b[B"}, keys({27}) + ext(80)},
    {"EscBracketAlone", {"\x1b["}, keys({27, '['})},
    {"EscOAlone", {"\x1bO"}, keys({27, 'O'})},
    {"UnfinishedSequenceDropped", {"\x1b[1;", "a"}, "a"},
    {"UpCsi", {"\x1b[A"}, ext(72)},
    {"DownCsi", {"\x1b[B"}, ext(80)},
    {"RightCsi", {"\x1b[C"}, ext(77)},
    {"LeftCsi", {"\x1b[D"}, ext(75)},
    {"UpSs3", {"\x1bOA"}, ext(72)},
    {"DownSs3", {"\x1bOB"}, ext(80)},
    {"RightSs3", {"\x1bOC"}, ext(77)},
    {"LeftSs3", {"\x1bOD"}, ext(75)},
    {"CtrlUp", {"\x1b[1;5A"}, ext(72)},
    {"ShiftDown", {"\x1b[1;2B"}, ext(80)},
    {"RxvtShiftLeft", {"\x1b[d"}, ext(75)},
    {"RxvtCtrlRight", {"\x1bOc"}, ext(77)},
    {"HomeCsiH", {"\x1b[H"}, ext(71)},
    {"HomeSs3H", {"\x1bOH"}, ext(71)},
    {"Home1Tilde", {"\x1b[1~"}, ext(71)},
    {"Home7Tilde", {"\x1b[7~"}, ext(71)},
    {"CtrlHome", {"\x1b[1;5H"}, ext(71)},
    {"EndCsiF", {"\x1b[F"}, ext(79)},
    {"EndSs3F", {"\x1bOF"}, ext(79)},
    {"End4Tilde", {"\x1b[4~"}, ext(79)},
    {"End8Tilde", {"\x1b[8~"}, ext(79)},
    {"PageUp", {"\x1b[5~"}, ext(73)},
    {"PageDown", {"\x1b[6~"}, ext(81)},
    {"Insert", {"\x1b[2~"}, ext(82)},
    {"Delete", {"\x1b[3~"}, ext(83)},
    {"CtrlDelete", {"\x1b[3;5~"}, ext(83)},
    {"RxvtCtrlPageUp", {"\x1b[5^"}, ext(73)},
    {"RxvtShiftInsert", {"\x1b[2$"}, ext(82)},
    {"F1Ss3", {"\x1bOP"}, ext(59)},
    {"F2Ss3", {"\x1bOQ"}, ext(60)},
    {"F3Ss3", {"\x1bOR"}, ext(61)},
    {"F4Ss3", {"\x1bOS"}, ext(62)},
    {"ShiftF1", {"\x1b[1;2P"}, ext(59)},
    {"F1Tilde", {"\x1b[11~"}, ext(59)},
    {"F5Tilde", {"\x1b[15~"}, ext(63)},
    {"F6Tilde", {"\x1b[17~"}, ext(64)},
    {"F8Tilde", {"\x1b[19~"}, ext(66)},
    {"F10Tilde", {"\x1b[21~"}, ext(68)},
    {"CtrlF10", {"\x1b[21;5~"}, ext(68)},
    {"F11Tilde", {"\x1b[23~"}, ext(133)},
    {"LinuxF1", {"\x1b[[A"}, ext(59)},
    {"LinuxF5", {"\x1b[[E"}, ext(63)},
    {"ShiftTab", {"\x1b[Z"}, ext(15)},
    {"KeypadEnter", {"\x1bOM"}, keys({13})},
    {"KeypadDigitAndPlus", {"\x1bOp\x1bOk"}, "0+"},
    {"SequenceThenText", {"\x1b[Aq"}, ext(72) + "q"},
    {"TwoSequences", {"\x1b[5~\x1bOB"}, ext(73) + ext(80)},
    {"UnknownTildeSwallowed", {"\x1b[200~x"}, "x"},
    {"UnknownFinalSwallowed", {"\x1b[Ex"}, "x"},
    {"UnknownSs3Swallowed", {"\x1bOzx"}, "x"},
    {"UnknownLinuxSwallowed", {"\x1b[[Zx"}, "x"},
    {"PrivateReportSwallowed", {"\x1b[?1;2cx"}, "x"},
    {"IntermediateSwallowed", {"\x1b[1 qx"}, "x"},
    {"ControlCutsSequence", {"\x1b[1\x03"}, keys({3})},
    {"CyrillicCapitalA", {"\xd0\x90"}, keys({128})},
    {"CyrillicSmallPe", {"\xd0\xbf"}, keys({175})},
    {"CyrillicSmallEr", {"\xd1\x80"}, keys({224})},
    {"CyrillicSmallYa", {"\xd1\x8f"}, keys({239})},
    {"CyrillicSmallYo", {"\xd1\x91"}, keys({241})},
    {"CyrillicWord", {"\xd0\x9f\xd1\x83\xd1\x81\xd0\xba"}, keys({143, 227, 225, 170})},
    {"NumeroSign", {"\xe2\x84\x96"}, keys({252})},
    {"NoCp866CodeDropped",
     {"\xe2\x82\xac"
      "a"},
     "a"},
    {"FourByteCharacterDropped",
     {"\xf0\x9f\x98\x80"
      "a"},
     "a"},
    {"OverlongDropped",
     {"\xc0\xaf\xe0\x80\xaf"
      "a"},
     "a"},
    {"StrayContinuationDropped",
     {"\xa0\xff"
      "a"},
     "a"},
    {"CutCharacterDropped", {"\xd0(", "\xd0"}, "("},
};

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTest, Decodes) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  std::string out;
  for (const std::string& chunk : GetParam().chunks) {
    decoder.feed(chunk);
    // Ten milliseconds past the limit, so whatever the chunk left unfinished is settled before the
    // next one is fed.
    clock.now += KeyDecoder::kEscTimeoutMs + 10;
    decoder.expire();
    while (decoder.hasKey()) out += static_cast<char>(decoder.nextKey());
  }
  EXPECT_EQ(out, GetParam().pcBytes);
  // -1 means that nothing is waiting: no case may leave a half-read sequence or character behind.
  EXPECT_EQ(decoder.msUntilTimeout(), -1);
}

// The table's names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, KeyDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Steps through the 50 ms limit: at 49 ms the Esc is still held with 1 ms to go, and at 50 ms
// expire releases it.
TEST(KeyDecoder, LoneEscWaitsForTheTimeoutAfterTheLastByte) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  EXPECT_EQ(decoder.msUntilTimeout(), -1);
  decoder.feed("\x1b");
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_EQ(decoder.msUntilTimeout(), 50);
  clock.now += 49;
  decoder.expire();
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_EQ(decoder.msUntilTimeout(), 1);
  clock.now += 1;
  // The time is up, but the key appears only when expire is called.
  EXPECT_EQ(decoder.msUntilTimeout(), 0);
  decoder.expire();
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_EQ(decoder.nextKey(), 27);
  EXPECT_FALSE(decoder.hasKey());
}

// The timeout runs anew from each byte, so a slow line does not break one key into several.
TEST(KeyDecoder, SequenceSplitWithinTheTimeoutStaysOneKey) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed("\x1b");
  clock.now += 40;
  decoder.feed("[");
  clock.now += 40;  // 80 ms after the Esc, but only 40 after the last byte
  decoder.expire();
  EXPECT_FALSE(decoder.hasKey());
  decoder.feed("6~");
  ASSERT_TRUE(decoder.hasKey());
  // Page Down comes out as two separate reads, the NUL first and then 81.
  EXPECT_EQ(decoder.nextKey(), 0);
  EXPECT_EQ(decoder.nextKey(), 81);
  EXPECT_FALSE(decoder.hasKey());
}

// A key that comes after the pause is not read as the end of the Esc before
// it, even when nobody asked the decoder in between.
TEST(KeyDecoder, ByteAfterThePauseEndsTheWaitingEsc) {
  FakeClock clock;
  KeyDecoder decoder(clock);
  decoder.feed("\x1b");
  clock.now += 200;
  // Feed itself must see that 200 ms have gone by and settle the old Esc before it takes the new
  // bytes; otherwise the three would join into an Up arrow, 0 and 72.
  decoder.feed("[A");
  std::string out;
  while (decoder.hasKey()) out += static_cast<char>(decoder.nextKey());
  EXPECT_EQ(out, keys({27, '[', 'A'}));
}

}  // namespace
}  // namespace ph
