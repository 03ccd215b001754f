// The character width table, loaded from "fonts.dat" (layout in font_metrics_format.h).
#ifndef MORVENTO_DOCUMENTS_PDF_FONT_WIDTHS_H_
#define MORVENTO_DOCUMENTS_PDF_FONT_WIDTHS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "documents/pdf/font_metrics_format.h"
#include "platform/file_system.h"

namespace morvento::documents::pdf {

class FontWidths {
 public:
  FontWidths() = default;  // empty: every width is 0

  // Reads the whole file; a missing or unreadable file gives the empty table, because text can
  // be written without widths (only underlines and overlines need them).
  static FontWidths Load(platform::FileSystem& file_system, const std::string& path);

  // Width in thousandths of the font size of `code` in family record `record` (1-based:
  // Times, Helvetica, Courier) and style 0..3; 0 for anything the table does not hold.
  int Width(int record, unsigned char code, int style) const;
  int records() const { return static_cast<int>(widths_.size() / kWidthsPerRecord); }

 private:
  std::vector<std::int16_t> widths_;
};

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_FONT_WIDTHS_H_
