// The PC character set as Unicode: the glyph each 8-bit code shows, in UTF-8 for the
// terminal, and the way back from a code point to its code.
// The table below is the one source of the glyphs; tests/platform/pc_glyphs_test.cpp holds
// the same character set as a chart, to compare it with.
#include "terminal/pc_glyphs.h"

#include <array>

namespace quentale {
namespace {

// The code point of each code's glyph. Codes 1 to 31 and 127 are the symbols shown for
// control codes; 0 is a blank (a space) and 255 a blank (a no-break space).
constexpr char32_t kCodePoints[256] = {
    0x0020,  // 0
    0x263A,  // 1 ☺
    0x263B,  // 2 ☻
    0x2665,  // 3 ♥
    0x2666,  // 4 ♦
    0x2663,  // 5 ♣
    0x2660,  // 6 ♠
    0x2022,  // 7 •
    0x25D8,  // 8 ◘
    0x25CB,  // 9 ○
    0x25D9,  // 10 ◙
    0x2642,  // 11 ♂
    0x2640,  // 12 ♀
    0x266A,  // 13 ♪
    0x266B,  // 14 ♫
    0x263C,  // 15 ☼
    0x25BA,  // 16 ►
    0x25C4,  // 17 ◄
    0x2195,  // 18 ↕
    0x203C,  // 19 ‼
    0x00B6,  // 20 ¶
    0x00A7,  // 21 §
    0x25AC,  // 22 ▬
    0x21A8,  // 23 ↨
    0x2191,  // 24 ↑
    0x2193,  // 25 ↓
    0x2192,  // 26 →
    0x2190,  // 27 ←
    0x221F,  // 28 ∟
    0x2194,  // 29 ↔
    0x25B2,  // 30 ▲
    0x25BC,  // 31 ▼
    0x0020,  // 32
    0x0021,  // 33 !
    0x0022,  // 34 "
    0x0023,  // 35 #
    0x0024,  // 36 $
    0x0025,  // 37 %
    0x0026,  // 38 &
    0x0027,  // 39 '
    0x0028,  // 40 (
    0x0029,  // 41 )
    0x002A,  // 42 *
    0x002B,  // 43 +
    0x002C,  // 44 ,
    0x002D,  // 45 -
    0x002E,  // 46 .
    0x002F,  // 47 /
    0x0030,  // 48 0
    0x0031,  // 49 1
    0x0032,  // 50 2
    0x0033,  // 51 3
    0x0034,  // 52 4
    0x0035,  // 53 5
    0x0036,  // 54 6
    0x0037,  // 55 7
    0x0038,  // 56 8
    0x0039,  // 57 9
    0x003A,  // 58 :
    0x003B,  // 59 ;
    0x003C,  // 60 <
    0x003D,  // 61 =
    0x003E,  // 62 >
    0x003F,  // 63 ?
    0x0040,  // 64 @
    0x0041,  // 65 A
    0x0042,  // 66 B
    0x0043,  // 67 C
    0x0044,  // 68 D
    0x0045,  // 69 E
    0x0046,  // 70 F
    0x0047,  // 71 G
    0x0048,  // 72 H
    0x0049,  // 73 I
    0x004A,  // 74 J
    0x004B,  // 75 K
    0x004C,  // 76 L
    0x004D,  // 77 M
    0x004E,  // 78 N
    0x004F,  // 79 O
    0x0050,  // 80 P
    0x0051,  // 81 Q
    0x0052,  // 82 R
    0x0053,  // 83 S
    0x0054,  // 84 T
    0x0055,  // 85 U
    0x0056,  // 86 V
    0x0057,  // 87 W
    0x0058,  // 88 X
    0x0059,  // 89 Y
    0x005A,  // 90 Z
    0x005B,  // 91 [
    0x005C,  // 92 \ (backslash)
    0x005D,  // 93 ]
    0x005E,  // 94 ^
    0x005F,  // 95 _
    0x0060,  // 96 `
    0x0061,  // 97 a
    0x0062,  // 98 b
    0x0063,  // 99 c
    0x0064,  // 100 d
    0x0065,  // 101 e
    0x0066,  // 102 f
    0x0067,  // 103 g
    0x0068,  // 104 h
    0x0069,  // 105 i
    0x006A,  // 106 j
    0x006B,  // 107 k
    0x006C,  // 108 l
    0x006D,  // 109 m
    0x006E,  // 110 n
    0x006F,  // 111 o
    0x0070,  // 112 p
    0x0071,  // 113 q
    0x0072,  // 114 r
    0x0073,  // 115 s
    0x0074,  // 116 t
    0x0075,  // 117 u
    0x0076,  // 118 v
    0x0077,  // 119 w
    0x0078,  // 120 x
    0x0079,  // 121 y
    0x007A,  // 122 z
    0x007B,  // 123 {
    0x007C,  // 124 |
    0x007D,  // 125 }
    0x007E,  // 126 ~
    0x2302,  // 127 ⌂
    0x00C7,  // 128 Ç
    0x00FC,  // 129 ü
    0x00E9,  // 130 é
    0x00E2,  // 131 â
    0x00E4,  // 132 ä
    0x00E0,  // 133 à
    0x00E5,  // 134 å
    0x00E7,  // 135 ç
    0x00EA,  // 136 ê
    0x00EB,  // 137 ë
    0x00E8,  // 138 è
    0x00EF,  // 139 ï
    0x00EE,  // 140 î
    0x00EC,  // 141 ì
    0x00C4,  // 142 Ä
    0x00C5,  // 143 Å
    0x00C9,  // 144 É
    0x00E6,  // 145 æ
    0x00C6,  // 146 Æ
    0x00F4,  // 147 ô
    0x00F6,  // 148 ö
    0x00F2,  // 149 ò
    0x00FB,  // 150 û
    0x00F9,  // 151 ù
    0x00FF,  // 152 ÿ
    0x00D6,  // 153 Ö
    0x00DC,  // 154 Ü
    0x00A2,  // 155 ¢
    0x00A3,  // 156 £
    0x00A5,  // 157 ¥
    0x20A7,  // 158 ₧
    0x0192,  // 159 ƒ
    0x00E1,  // 160 á
    0x00ED,  // 161 í
    0x00F3,  // 162 ó
    0x00FA,  // 163 ú
    0x00F1,  // 164 ñ
    0x00D1,  // 165 Ñ
    0x00AA,  // 166 ª
    0x00BA,  // 167 º
    0x00BF,  // 168 ¿
    0x2310,  // 169 ⌐
    0x00AC,  // 170 ¬
    0x00BD,  // 171 ½
    0x00BC,  // 172 ¼
    0x00A1,  // 173 ¡
    0x00AB,  // 174 «
    0x00BB,  // 175 »
    0x2591,  // 176 ░
    0x2592,  // 177 ▒
    0x2593,  // 178 ▓
    0x2502,  // 179 │
    0x2524,  // 180 ┤
    0x2561,  // 181 ╡
    0x2562,  // 182 ╢
    0x2556,  // 183 ╖
    0x2555,  // 184 ╕
    0x2563,  // 185 ╣
    0x2551,  // 186 ║
    0x2557,  // 187 ╗
    0x255D,  // 188 ╝
    0x255C,  // 189 ╜
    0x255B,  // 190 ╛
    0x2510,  // 191 ┐
    0x2514,  // 192 └
    0x2534,  // 193 ┴
    0x252C,  // 194 ┬
    0x251C,  // 195 ├
    0x2500,  // 196 ─
    0x253C,  // 197 ┼
    0x255E,  // 198 ╞
    0x255F,  // 199 ╟
    0x255A,  // 200 ╚
    0x2554,  // 201 ╔
    0x2569,  // 202 ╩
    0x2566,  // 203 ╦
    0x2560,  // 204 ╠
    0x2550,  // 205 ═
    0x256C,  // 206 ╬
    0x2567,  // 207 ╧
    0x2568,  // 208 ╨
    0x2564,  // 209 ╤
    0x2565,  // 210 ╥
    0x2559,  // 211 ╙
    0x2558,  // 212 ╘
    0x2552,  // 213 ╒
    0x2553,  // 214 ╓
    0x256B,  // 215 ╫
    0x256A,  // 216 ╪
    0x2518,  // 217 ┘
    0x250C,  // 218 ┌
    0x2588,  // 219 █
    0x2584,  // 220 ▄
    0x258C,  // 221 ▌
    0x2590,  // 222 ▐
    0x2580,  // 223 ▀
    0x03B1,  // 224 α
    0x00DF,  // 225 ß
    0x0393,  // 226 Γ
    0x03C0,  // 227 π
    0x03A3,  // 228 Σ
    0x03C3,  // 229 σ
    0x00B5,  // 230 µ
    0x03C4,  // 231 τ
    0x03A6,  // 232 Φ
    0x0398,  // 233 Θ
    0x03A9,  // 234 Ω
    0x03B4,  // 235 δ
    0x221E,  // 236 ∞
    0x03C6,  // 237 φ
    0x03B5,  // 238 ε
    0x2229,  // 239 ∩
    0x2261,  // 240 ≡
    0x00B1,  // 241 ±
    0x2265,  // 242 ≥
    0x2264,  // 243 ≤
    0x2320,  // 244 ⌠
    0x2321,  // 245 ⌡
    0x00F7,  // 246 ÷
    0x2248,  // 247 ≈
    0x00B0,  // 248 °
    0x2219,  // 249 ∙
    0x00B7,  // 250 ·
    0x221A,  // 251 √
    0x207F,  // 252 ⁿ
    0x00B2,  // 253 ²
    0x25A0,  // 254 ■
    0x00A0,  // 255
};

struct Utf8 {
  char bytes[4] = {};
  std::uint8_t size = 0;
};

constexpr Utf8 encode(char32_t codePoint) {
  Utf8 out;
  auto put = [&out](char32_t byte) { out.bytes[out.size++] = static_cast<char>(byte); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | codePoint >> 6);
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | codePoint >> 12);
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | codePoint >> 18);
    put(0x80 | (codePoint >> 12 & 0x3F));
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
  return out;
}

// Both blanks go out as a plain space: a no-break space is drawn oddly by some terminals.
constexpr std::array<Utf8, 256> kGlyphs = [] {
  std::array<Utf8, 256> glyphs{};
  for (std::size_t code = 0; code < 256; ++code)
    glyphs[code] = encode(code == 0 || code == 255 ? U' ' : kCodePoints[code]);
  return glyphs;
}();

}  // namespace

std::string_view pcGlyphUtf8(std::uint8_t code) {
  return {kGlyphs[code].bytes, kGlyphs[code].size};
}

std::optional<std::uint8_t> pcCodeForCodePoint(char32_t codePoint) {
  // From 1: a space is code 32, not the blank that code 0 shows.
  for (int code = 1; code < 256; ++code)
    if (kCodePoints[code] == codePoint) return static_cast<std::uint8_t>(code);
  return std::nullopt;
}

}  // namespace quentale
