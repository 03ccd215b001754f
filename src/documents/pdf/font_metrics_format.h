// The character width table "fonts.dat": the widths of the standard Type 1 faces that the PDF
// writer names but never embeds, used to measure texts (underlines, overlines, alignment).
//
// The file is a sequence of records, one per font family, in the order
//
//   record 1  Times      record 2  Helvetica      record 3  Courier
//
// Each record holds 896 signed 16-bit little-endian integers (1792 bytes): for every character
// code c from 32 to 255 and every style s from 0 to 3 (0 regular, 1 bold, 2 italic or oblique,
// 3 bold italic) the entry (c - 32) * 4 + s, counted from 0, is the advance width of the glyph
// that Windows-1252 puts at c, in thousandths of the font size. The number of records is the
// file length divided by 1792; a trailing part shorter than a record is ignored.
#ifndef MORVENTO_DOCUMENTS_PDF_FONT_METRICS_FORMAT_H_
#define MORVENTO_DOCUMENTS_PDF_FONT_METRICS_FORMAT_H_

#include <cstddef>

namespace morvento::documents::pdf {

inline constexpr int kFirstMeasuredCode = 32;
inline constexpr int kLastMeasuredCode = 255;
inline constexpr int kStylesPerFamily = 4;
inline constexpr std::size_t kWidthsPerRecord =
    (kLastMeasuredCode - kFirstMeasuredCode + 1) * kStylesPerFamily;    // 896
inline constexpr std::size_t kWidthRecordBytes = kWidthsPerRecord * 2;  // 1792

// Record numbers (1-based, as the file is described).
inline constexpr int kTimesRecord = 1;
inline constexpr int kHelveticaRecord = 2;
inline constexpr int kCourierRecord = 3;

constexpr std::size_t WidthEntryIndex(int code, int style) {
  return static_cast<std::size_t>((code - kFirstMeasuredCode) * kStylesPerFamily + style);
}

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_FONT_METRICS_FORMAT_H_
