// Build-time program: writes the character width table "fonts.dat" from the AFM metric files of
// the URW base 35 faces, whose Nimbus Roman, Nimbus Sans and Nimbus Mono PS have the metrics of
// Times, Helvetica and Courier.
//
//   morvento_fonts_dat_gen <folder of the .afm files> <output file>
//
// AFM glyph lines look like "C 65 ; WX 667 ; N A ; B 14 0 654 718 ;". Glyphs are taken by name,
// because the AFM's own codes follow the Adobe standard encoding, not Windows-1252.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documents/pdf/font_metrics_format.h"

namespace {

using morvento::documents::pdf::kFirstMeasuredCode;
using morvento::documents::pdf::kLastMeasuredCode;
using morvento::documents::pdf::kStylesPerFamily;
using morvento::documents::pdf::kWidthsPerRecord;
using morvento::documents::pdf::WidthEntryIndex;

// Glyph names of the Windows-1252 codes 32 to 255; empty where the code page has no character
// (those codes get width 0). 0xA0 is drawn as a space and 0xAD as a hyphen.
constexpr std::array<const char*, 224> kWinAnsiGlyphs = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero",
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon",
    "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
    "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f",
    "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
    "z", "braceleft", "bar", "braceright", "asciitilde", "",
    // 0x80
    "Euro", "", "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl",
    "circumflex", "perthousand", "Scaron", "guilsinglleft", "OE", "", "Zcaron", "",
    // 0x90
    "", "quoteleft", "quoteright", "quotedblleft", "quotedblright", "bullet", "endash", "emdash",
    "tilde", "trademark", "scaron", "guilsinglright", "oe", "", "zcaron", "Ydieresis",
    // 0xA0
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered",
    "macron",
    // 0xB0
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph",
    "periodcentered", "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter",
    "onehalf", "threequarters", "questiondown",
    // 0xC0
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave",
    "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    // 0xD0
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash",
    "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    // 0xE0
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla", "egrave",
    "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    // 0xF0
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash",
    "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis"};

// Face files by record (Times, Helvetica, Courier) and style (regular, bold, italic, both).
constexpr std::array<std::array<const char*, kStylesPerFamily>, 3> kFaceFiles = {{
    {"NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic"},
    {"NimbusSans-Regular", "NimbusSans-Bold", "NimbusSans-Italic", "NimbusSans-BoldItalic"},
    {"NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic"},
}};

// Advance widths by glyph name from the "C ... ; WX w ; N name ;" lines of one AFM file.
bool ReadGlyphWidths(const std::string& path, std::map<std::string, int>* widths) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) != 0) continue;
    std::istringstream fields(line);
    std::string token;
    int width = -1;
    std::string name;
    while (fields >> token) {
      if (token == "WX") fields >> width;
      if (token == "N") fields >> name;
    }
    if (width >= 0 && !name.empty()) (*widths)[name] = width;
  }
  return !widths->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <afm folder> <fonts.dat>\n";
    return 2;
  }
  const std::string folder = argv[1];
  std::string out_bytes;
  for (const auto& family : kFaceFiles) {
    std::vector<std::int16_t> record(kWidthsPerRecord, 0);
    for (int style = 0; style < kStylesPerFamily; ++style) {
      std::map<std::string, int> widths;
      const std::string path = folder + "/" + family[style] + ".afm";
      if (!ReadGlyphWidths(path, &widths)) {
        std::cerr << "cannot read glyph widths from " << path << "\n";
        return 1;
      }
      for (int code = kFirstMeasuredCode; code <= kLastMeasuredCode; ++code) {
        const std::string glyph = kWinAnsiGlyphs[code - kFirstMeasuredCode];
        auto found = widths.find(glyph);
        if (found != widths.end()) {
          record[WidthEntryIndex(code, style)] = static_cast<std::int16_t>(found->second);
        }
      }
    }
    for (std::int16_t w : record) {  // little-endian, whatever the build machine
      const auto u = static_cast<std::uint16_t>(w);
      out_bytes.push_back(static_cast<char>(u & 0xFF));
      out_bytes.push_back(static_cast<char>(u >> 8));
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(out_bytes.data(), static_cast<std::streamsize>(out_bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
