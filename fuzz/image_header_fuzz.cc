// Feeds arbitrary bytes to the JPEG, PNG and TIFF header readers: every damaged header must end
// in an ImageError, never a crash or a read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "documents/pdf/image_bytes.h"
#include "documents/pdf/image_info.h"

namespace pdf = morvento::documents::pdf;

namespace {

void TryReader(pdf::ImageInfo (*reader)(pdf::ImageBytes&), std::span<const std::uint8_t> data) {
  pdf::MemoryImageBytes bytes(data);
  try {
    const pdf::ImageInfo info = reader(bytes);
    // A reader that accepts a picture must name data that lies inside it.
    for (const pdf::ImageSegment& s : info.data) {
      if (s.offset > data.size() || s.length > data.size() - s.offset) __builtin_trap();
    }
  } catch (const pdf::ImageError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  TryReader(pdf::ReadJpegInfo, input);
  TryReader(pdf::ReadPngInfo, input);
  TryReader(pdf::ReadTiffInfo, input);
  return 0;
}
