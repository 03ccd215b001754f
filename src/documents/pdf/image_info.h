// What the PDF writer must know of a picture file to copy it into a document as an image
// object: its size, how its samples are coded and where in the file the coded data lies. The
// data is never decoded; the readers only learn the layout, and the writer later copies the
// pieces named here from the file unchanged (JPEG as DCT data, PNG IDAT data as Flate data with
// the PNG predictor, uncompressed TIFF strips as plain samples).
#ifndef MORVENTO_DOCUMENTS_PDF_IMAGE_INFO_H_
#define MORVENTO_DOCUMENTS_PDF_IMAGE_INFO_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "documents/pdf/image_bytes.h"

namespace morvento::documents::pdf {

// A picture that cannot be read or that the writer cannot express. The message says why, with
// the offset where the file went wrong.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the copied data is decoded by a PDF reader.
enum class ImageCoding {
  kDct,       // a whole JPEG file
  kPngFlate,  // the joined IDAT data of a PNG: zlib with one filter byte per row
  kUncompressed,
};

enum class ImageColourSpace { kGray, kRgb, kIndexed };

// One stretch of the picture file; the image stream is the stretches joined in order.
struct ImageSegment {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// Colour kinds as the image information record of the writer numbers them.
inline constexpr int kColourKindDirect = 2;
inline constexpr int kColourKindPalette = 3;

// Palettes are written with all 256 entries (hival 255), missing entries black.
inline constexpr std::size_t kPaletteBytes = 768;

struct ImageInfo {
  std::uint32_t width = 0;   // pixels
  std::uint32_t height = 0;  // pixels
  double x_resolution = 0;   // as the file states it; no operation uses it
  double y_resolution = 0;
  int bits_per_component = 8;
  int colour_kind = 0;  // PNG colour type, 2 for JPEG, 0 for TIFF
  ImageCoding coding = ImageCoding::kDct;
  ImageColourSpace colour_space = ImageColourSpace::kRgb;
  int components = 3;          // samples per pixel in the coded data
  bool white_is_zero = false;  // greyscale with 0 meaning white (TIFF photometric 0)
  std::string palette;         // kPaletteBytes of RGB triples when indexed
  std::vector<ImageSegment> data;

  std::uint64_t DataOffset() const { return data.empty() ? 0 : data.front().offset; }
  std::uint64_t DataLength() const;
};

// The readers (Pdfjpeginfo, Pdfpnginfo, Pdftiffinfo) take the picture's bytes and raise
// ImageError for anything they cannot use.
ImageInfo ReadJpegInfo(ImageBytes& bytes);
ImageInfo ReadPngInfo(ImageBytes& bytes);
ImageInfo ReadTiffInfo(ImageBytes& bytes);

// Pdfimageinfo: chooses the reader by the upper-cased text after the last "." of the file name:
// "TIF" and "TIFF" read TIFF, "JPG" and "JPEG" read JPEG, "PNG" (and "EMF", which the documents
// name for pictures they write as PNG) read PNG; any other name raises ImageError.
ImageInfo ReadImageInfo(std::string_view file_name, ImageBytes& bytes);

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_IMAGE_INFO_H_
