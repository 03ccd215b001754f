/*
 * Picks a picture reader from the file name's extension, and totals the lengths of the data
 * segments a reader found.
 */
#include <cstdint>

#include "documents/pdf/image_info.h"

#include "xbase/core/text.h"

namespace morvento::documents::pdf {

std::uint64_t ImageInfo::DataLength() const {
  std::uint64_t total = 0;
  for (const ImageSegment& s : data) total += s.length;
  return total;
}

ImageInfo ReadImageInfo(std::string_view file_name, ImageBytes& bytes) {
  // Without a dot the extension is empty and ends in ImageError; "scan.v2.jpeg" gives "JPEG", and
  // Upper makes "Photo.Png" read as PNG.
  const std::size_t dot = file_name.rfind('.');
  const std::string extension =
      dot == std::string_view::npos ? "" : xbase::Upper(file_name.substr(dot + 1));
  if (extension == "TIF" || extension == "TIFF") return ReadTiffInfo(bytes);
  if (extension == "JPG" || extension == "JPEG") return ReadJpegInfo(bytes);
  if (extension == "PNG" || extension == "EMF") return ReadPngInfo(bytes);
  throw ImageError("picture type \"" + extension + "\" is not known");
}

}  // namespace morvento::documents::pdf
