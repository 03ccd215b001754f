/*
 * Loads the width table into signed 16-bit entries and answers lookups by family record, character
 * and style. Load reads whole records only. A 5400-byte file gives 3 records (5376 bytes), and its
 * last 24 bytes are never read.
 */
#include <cstdint>

#include "documents/pdf/font_widths.h"

#include "platform/platform_error.h"

namespace morvento::documents::pdf {

FontWidths FontWidths::Load(platform::FileSystem& file_system, const std::string& path) {
  FontWidths table;
  try {
    // A missing file, or any PlatformError while reading, leaves the table empty, so every Width
    // call answers 0.
    if (!file_system.Exists(path)) return table;
    auto file = file_system.Open(path, platform::OpenMode::kReadOnly);
    const std::uint64_t records = file->Size() / kWidthRecordBytes;
    std::vector<std::uint8_t> bytes(records * kWidthRecordBytes);
    file->ReadExactlyAt(0, bytes);
    table.widths_.resize(records * kWidthsPerRecord);
    for (std::size_t i = 0; i < table.widths_.size(); ++i) {  // little-endian pairs
      // Low byte first. The int16 cast turns values above 32767 negative.
      table.widths_[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
  } catch (const platform::PlatformError&) {
    table.widths_.clear();
  }
  return table;
}

int FontWidths::Width(int record, unsigned char code, int style) const {
  // code is an unsigned char, so only its lower bound needs a check. For record 2, 'A' (65), style
  // 1 the entry is 896 + 33 × 4 + 1 = 1029.
  if (record < 1 || record > records() || code < kFirstMeasuredCode || style < 0 ||
      style >= kStylesPerFamily) {
    return 0;
  }
  return widths_[(record - 1) * kWidthsPerRecord + WidthEntryIndex(code, style)];
}

}  // namespace morvento::documents::pdf
