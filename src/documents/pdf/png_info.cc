// PNG layout (all integers big-endian):
//
//   offset 0   8 bytes   signature 89 50 4E 47 0D 0A 1A 0A
//   then chunks:         length (4) | type (4) | data (length) | CRC (4)
//
// The first chunk is IHDR, 13 bytes: width (4), height (4), bit depth (1), colour type (1),
// compression (1), filter (1), interlace (1). PLTE holds 1 to 256 RGB triples. The image data
// is the concatenation of every IDAT chunk's data: one zlib stream of rows, each row led by its
// filter byte, which a PDF reader decodes with FlateDecode and predictor 15. IEND ends the file.
//
// What a PDF 1.3 image can carry: greyscale (type 0) and palette (type 3) at 1, 2, 4 or 8 bits,
// RGB (type 2) at 8 bits, not interlaced. Alpha channels (types 4 and 6), 16-bit samples and
// interlaced pictures are refused.
#include <cstdint>
#include <string>

#include "documents/pdf/image_info.h"

namespace morvento::documents::pdf {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkHeaderSize = 8;  // length, type
constexpr std::size_t kChunkCrcSize = 4;
constexpr std::size_t kIhdrSize = 13;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

enum PngColourType : int {
  kGrey = 0,
  kTrueColour = 2,
  kIndexed = 3,
  kGreyAlpha = 4,
  kTrueColourAlpha = 6,
};

std::string At(std::uint64_t offset) { return " at offset " + std::to_string(offset); }

bool IsSmallDepth(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

void ApplyHeader(const std::vector<std::uint8_t>& ihdr, ImageInfo* info) {
  info->width = BigEndian32(&ihdr[0]);
  info->height = BigEndian32(&ihdr[4]);
  info->bits_per_component = ihdr[8];
  info->colour_kind = ihdr[9];
  const int compression = ihdr[10], filter = ihdr[11], interlace = ihdr[12];
  if (info->width == 0 || info->height == 0 || info->width > kMaxChunkLength ||
      info->height > kMaxChunkLength) {
    throw ImageError("PNG header" + At(16) + " gives an impossible size");
  }
  if (compression != 0 || filter != 0) throw ImageError("PNG with unknown compression or filter");
  if (interlace != 0) throw ImageError("interlaced PNG cannot be passed on");
  const int bits = info->bits_per_component;
  switch (info->colour_kind) {
    case kGrey:
      if (!IsSmallDepth(bits))
        throw ImageError("PNG greyscale with " + std::to_string(bits) + " bits");
      info->colour_space = ImageColourSpace::kGray;
      info->components = 1;
      break;
    case kTrueColour:
      if (bits != 8) throw ImageError("PNG RGB with " + std::to_string(bits) + " bits");
      info->colour_space = ImageColourSpace::kRgb;
      info->components = 3;
      break;
    case kIndexed:
      if (!IsSmallDepth(bits))
        throw ImageError("PNG palette with " + std::to_string(bits) + " bits");
      info->colour_space = ImageColourSpace::kIndexed;
      info->components = 1;
      break;
    case kGreyAlpha:
    case kTrueColourAlpha:
      throw ImageError("PNG with an alpha channel cannot be passed on");
    default:
      throw ImageError("PNG colour type " + std::to_string(info->colour_kind) + " unknown");
  }
}

}  // namespace

ImageInfo ReadPngInfo(ImageBytes& bytes) {
  const auto signature = bytes.Read(0, kSignatureSize, "PNG signature");
  if (std::string(signature.begin(), signature.end()) !=
      std::string(kPngSignature, kSignatureSize)) {
    throw ImageError("not a PNG file: no signature at offset 0");
  }
  ImageInfo info;
  info.coding = ImageCoding::kPngFlate;
  bool have_header = false;
  bool have_palette = false;
  std::uint64_t pos = kSignatureSize;
  while (true) {
    const auto head = bytes.Read(pos, kChunkHeaderSize, "PNG chunk header");
    const std::uint32_t length = BigEndian32(&head[0]);
    const std::string type(head.begin() + 4, head.end());
    const std::uint64_t data = pos + kChunkHeaderSize;
    if (length > kMaxChunkLength || data + length + kChunkCrcSize > bytes.Size()) {
      throw ImageError("PNG chunk " + type + At(pos) + " runs past the end of the file");
    }
    if (!have_header) {
      if (type != "IHDR" || length != kIhdrSize) throw ImageError("PNG without IHDR" + At(pos));
      ApplyHeader(bytes.Read(data, kIhdrSize, "PNG IHDR"), &info);
      have_header = true;
    } else if (type == "PLTE") {
      if (length == 0 || length % 3 != 0 || length > kPaletteBytes) {
        throw ImageError("PNG palette of " + std::to_string(length) + " bytes" + At(pos));
      }
      const auto entries = bytes.Read(data, length, "PNG palette");
      info.palette.assign(entries.begin(), entries.end());
      info.palette.resize(kPaletteBytes, '\0');
      have_palette = true;
    } else if (type == "IDAT") {
      if (length > 0) info.data.push_back({data, length});
    } else if (type == "IEND") {
      break;
    }
    pos = data + length + kChunkCrcSize;
  }
  if (info.data.empty()) throw ImageError("PNG without image data");
  if (info.colour_space == ImageColourSpace::kIndexed && !have_palette) {
    throw ImageError("PNG palette picture without a palette");
  }
  if (info.colour_space != ImageColourSpace::kIndexed) info.palette.clear();
  // The record's resolution fields carry the pixel size for PNG.
  info.x_resolution = info.width;
  info.y_resolution = info.height;
  return info;
}

}  // namespace morvento::documents::pdf
