// The PC glyph table: the whole character set against its chart, rows of it checked by
// hand, the blanks, and the way back from a code point to its code.
#include "terminal/pc_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace quentale {
namespace {

// The one code point `bytes` encodes, or none when it is not exactly one well-formed,
// shortest-form UTF-8 character.
std::optional<char32_t> decodeOne(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead < 0x80       ? 1
                       : lead >> 5 == 6  ? 2
                       : lead >> 4 == 14 ? 3
                       : lead >> 3 == 30 ? 4
                                         : 0;
  if (length == 0 || bytes.size() != length) return std::nullopt;
  char32_t codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(bytes[i]);
    if (next >> 6 != 2) return std::nullopt;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (length > 1 && codePoint < shortest[length]) return std::nullopt;
  return codePoint;
}

struct GlyphRow {
  const char* what;
  int code;
  char32_t codePoint;
};

const GlyphRow kGlyphRows[] = {
    {"a control code shows its symbol", 1, 0x263A},
    {"a backspace shows an inverse circle, it does not move", 8, 0x25D8},
    {"a carriage return shows a note", 13, 0x266A},
    {"ASCII is itself", 65, 'A'},
    {"code 127 shows a house", 127, 0x2302},
    {"the upper half opens with C cedilla", 128, 0x00C7},
    {"light shade", 176, 0x2591},
    {"box drawing", 196, 0x2500},
    {"full block", 219, 0x2588},
    {"sharp s stands for beta", 225, 0x00DF},
    {"the last symbol is a square", 254, 0x25A0},
};

// The character set as it is printed in charts, sixteen codes a row (0 and 255 show as
// spaces). The table in platform/pc_glyphs.cpp is the one source of the glyphs; this is a
// second, independent writing of it, in the form a reader compares with a chart.
const char* const kChart[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",  // 0-15
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  // 16-31
    " !\"#$%&'()*+,-./",  // 32-47
    "0123456789:;<=>?",  // 48-63
    "@ABCDEFGHIJKLMNO",  // 64-79
    "PQRSTUVWXYZ[\\]^_",  // 80-95
    "`abcdefghijklmno",  // 96-111
    "pqrstuvwxyz{|}~⌂",  // 112-127
    "ÇüéâäàåçêëèïîìÄÅ",  // 128-143
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  // 144-159
    "áíóúñÑªº¿⌐¬½¼¡«»",  // 160-175
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",  // 176-191
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",  // 192-207
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  // 208-223
    "αßΓπΣσµτΦΘΩδ∞φε∩",  // 224-239
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ",  // 240-255
};

TEST(PcGlyphs, EveryCodeShowsTheGlyphOfTheChart) {
  for (int row = 0; row < 16; ++row) {
    std::string glyphs;
    for (int code = 16 * row; code < 16 * row + 16; ++code)
      glyphs += pcGlyphUtf8(static_cast<std::uint8_t>(code));
    EXPECT_EQ(glyphs, kChart[row]) << "codes " << 16 * row << " to " << 16 * row + 15;
  }
}

TEST(PcGlyphs, RowsOfTheCharacterSet) {
  for (const GlyphRow& row : kGlyphRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(decodeOne(pcGlyphUtf8(static_cast<std::uint8_t>(row.code))), row.codePoint);
    EXPECT_EQ(pcCodeForCodePoint(row.codePoint), row.code);
  }
}

TEST(PcGlyphs, CodesZeroAndTwoFiftyFiveAreBlanks) {
  EXPECT_EQ(pcGlyphUtf8(0), " ");
  EXPECT_EQ(pcGlyphUtf8(255), " ");
  // The way back gives the space to code 32 and the no-break space to 255.
  EXPECT_EQ(pcCodeForCodePoint(U' '), 32);
  EXPECT_EQ(pcCodeForCodePoint(0x00A0), 255);
}

TEST(PcGlyphs, CodePointsNoCodeShows) {
  EXPECT_EQ(pcCodeForCodePoint(0x0000), std::nullopt);  // code 0 is a blank, not NUL
  EXPECT_EQ(pcCodeForCodePoint(0x20AC), std::nullopt);  // the euro sign came later
  EXPECT_EQ(pcCodeForCodePoint(0x1F600), std::nullopt);
}

TEST(PcGlyphs, EveryGlyphIsOneCharacterThatLeadsBackToItsCode) {
  for (int code = 1; code < 255; ++code) {
    SCOPED_TRACE(code);
    std::optional<char32_t> codePoint = decodeOne(pcGlyphUtf8(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(codePoint.has_value());
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(*codePoint, static_cast<char32_t>(code));
    }
    EXPECT_EQ(pcCodeForCodePoint(*codePoint), code);
  }
}

}  // namespace
}  // namespace quentale
