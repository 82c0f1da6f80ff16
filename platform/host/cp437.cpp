// The two tables of code page 437: the Unicode glyph of every byte, and a plain ASCII
// stand-in for every byte. Keyboard input goes back through the glyph table.
#include "platform/host/cp437.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ',    U'☺',    U'☻',    U'♥',    U'♦',    U'♣',    U'♠',    U'•',
    U'◘',    U'○',    U'◙',    U'♂',    U'♀',    U'♪',    U'♫',    U'☼',
    U'►',    U'◄',    U'↕',    U'‼',    U'¶',    U'§',    U'▬',    U'↨',
    U'↑',    U'↓',    U'→',    U'←',    U'∟',    U'↔',    U'▲',    U'▼',
    U' ',    U'!',    U'"',    U'#',    U'$',    U'%',    U'&',    U'\'',
    U'(',    U')',    U'*',    U'+',    U',',    U'-',    U'.',    U'/',
    U'0',    U'1',    U'2',    U'3',    U'4',    U'5',    U'6',    U'7',
    U'8',    U'9',    U':',    U';',    U'<',    U'=',    U'>',    U'?',
    U'@',    U'A',    U'B',    U'C',    U'D',    U'E',    U'F',    U'G',
    U'H',    U'I',    U'J',    U'K',    U'L',    U'M',    U'N',    U'O',
    U'P',    U'Q',    U'R',    U'S',    U'T',    U'U',    U'V',    U'W',
    U'X',    U'Y',    U'Z',    U'[',    U'\\',   U']',    U'^',    U'_',
    U'`',    U'a',    U'b',    U'c',    U'd',    U'e',    U'f',    U'g',
    U'h',    U'i',    U'j',    U'k',    U'l',    U'm',    U'n',    U'o',
    U'p',    U'q',    U'r',    U's',    U't',    U'u',    U'v',    U'w',
    U'x',    U'y',    U'z',    U'{',    U'|',    U'}',    U'~',    U'⌂',
    U'Ç',    U'ü',    U'é',    U'â',    U'ä',    U'à',    U'å',    U'ç',
    U'ê',    U'ë',    U'è',    U'ï',    U'î',    U'ì',    U'Ä',    U'Å',
    U'É',    U'æ',    U'Æ',    U'ô',    U'ö',    U'ò',    U'û',    U'ù',
    U'ÿ',    U'Ö',    U'Ü',    U'¢',    U'£',    U'¥',    U'₧',    U'ƒ',
    U'á',    U'í',    U'ó',    U'ú',    U'ñ',    U'Ñ',    U'ª',    U'º',
    U'¿',    U'⌐',    U'¬',    U'½',    U'¼',    U'¡',    U'«',    U'»',
    U'░',    U'▒',    U'▓',    U'│',    U'┤',    U'╡',    U'╢',    U'╖',
    U'╕',    U'╣',    U'║',    U'╗',    U'╝',    U'╜',    U'╛',    U'┐',
    U'└',    U'┴',    U'┬',    U'├',    U'─',    U'┼',    U'╞',    U'╟',
    U'╚',    U'╔',    U'╩',    U'╦',    U'╠',    U'═',    U'╬',    U'╧',
    U'╨',    U'╤',    U'╥',    U'╙',    U'╘',    U'╒',    U'╓',    U'╫',
    U'╪',    U'┘',    U'┌',    U'█',    U'▄',    U'▌',    U'▐',    U'▀',
    U'α',    U'ß',    U'Γ',    U'π',    U'Σ',    U'σ',    U'µ',    U'τ',
    U'Φ',    U'Θ',    U'Ω',    U'δ',    U'∞',    U'φ',    U'ε',    U'∩',
    U'≡',    U'±',    U'≥',    U'≤',    U'⌠',    U'⌡',    U'÷',    U'≈',
    U'°',    U'∙',    U'·',    U'√',    U'ⁿ',    U'²',    U'■',    U'\u00A0',
};

// Sixteen bytes a line, 00h to FFh.
constexpr std::string_view kAscii =
    " oo*****#o#*****" "><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./" "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO" "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno" "pqrstuvwxyz{|}~*"
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf"
    "aiounNao?--**!<>" "###|++++++|+++++"
    "++++-++++++++=++" "+++++++++++#####"
    "aBGpSsutFOOd8fen" "=+><()/~o..vn2# ";
// clang-format on
static_assert(kAscii.size() == 256);

}  // namespace

char32_t Cp437ToUnicode(uint8_t ch) {
  return kGlyphs[ch];
}

std::optional<uint8_t> UnicodeToCp437(char32_t c) {
  // Byte 00h has no glyph of its own: a blank is the space, 20h.
  const auto found = std::find(kGlyphs.begin() + 1, kGlyphs.end(), c);
  if (found == kGlyphs.end()) return std::nullopt;
  return uint8_t(found - kGlyphs.begin());
}

char Cp437ToAscii(uint8_t ch) {
  return kAscii[ch];
}

}  // namespace platform
