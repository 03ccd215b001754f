// JPEG layout. A JPEG file is a start-of-image marker FF D8 followed by marker segments:
//
//   FF xx            marker (any number of FF fill bytes may precede xx)
//   len (2, BE)      segment length, counting these two bytes, for every marker except
//                    D0..D7 (restart), 01 (TEM), D8 (SOI) and D9 (EOI)
//
// APP0 (FF E0) with "JFIF\0" holds: version (2), units (1), X density (2, BE), Y density
// (2, BE). A start-of-frame segment holds: precision (1), height (2, BE), width (2, BE),
// components (1), ... Only Huffman-coded DCT frames (SOF0 baseline, SOF1 extended, SOF2
// progressive) can be passed to a PDF reader as DCT data; the walk stops at the first frame
// header, and reaching the scan (FF DA) or the end without one is an error.
#include <cstdint>
#include <string>

#include "documents/pdf/image_info.h"

namespace morvento::documents::pdf {

namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kTem = 0x01;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kSofProgressive = 0xC2;
constexpr std::uint8_t kDht = 0xC4;
constexpr std::uint8_t kJpg = 0xC8;
constexpr std::uint8_t kDac = 0xCC;
constexpr std::uint8_t kFirstSof = 0xC0;
constexpr std::uint8_t kLastSof = 0xCF;
constexpr std::size_t kFrameFieldsSize = 6;     // precision, height, width, components
constexpr std::size_t kJfifDensityOffset = 12;  // from the start of the APP0 data

bool IsFrameMarker(std::uint8_t m) {
  return m >= kFirstSof && m <= kLastSof && m != kDht && m != kJpg && m != kDac;
}

std::string At(std::uint64_t offset) { return " at offset " + std::to_string(offset); }

void ReadJfifDensity(ImageBytes& bytes, std::uint64_t data, std::uint32_t length, ImageInfo* info) {
  if (length < kJfifDensityOffset + 4) return;
  const auto app0 = bytes.Read(data, kJfifDensityOffset + 4, "JPEG APP0 segment");
  if (std::string(app0.begin(), app0.begin() + 5) != std::string("JFIF\0", 5)) return;
  info->x_resolution = BigEndian16(&app0[kJfifDensityOffset]);
  info->y_resolution = BigEndian16(&app0[kJfifDensityOffset + 2]);
}

void ReadFrame(ImageBytes& bytes, std::uint8_t marker, std::uint64_t data, ImageInfo* info) {
  if (marker > kSofProgressive) {
    throw ImageError("JPEG frame type FF " + std::to_string(marker) + At(data - 4) +
                     " is not DCT with Huffman coding");
  }
  const auto frame = bytes.Read(data, kFrameFieldsSize, "JPEG frame header");
  if (frame[0] != 8) {
    throw ImageError("JPEG with " + std::to_string(frame[0]) + "-bit samples" + At(data));
  }
  info->height = BigEndian16(&frame[1]);
  info->width = BigEndian16(&frame[3]);
  info->components = frame[5];
  if (info->width == 0 || info->height == 0) {
    throw ImageError("JPEG frame header" + At(data) + " gives an empty picture");
  }
  if (info->components == 1) {
    info->colour_space = ImageColourSpace::kGray;
  } else if (info->components == 3) {
    info->colour_space = ImageColourSpace::kRgb;
  } else {
    // Four-component (CMYK) JPEGs are often stored inverted; without the file's Adobe marker
    // read there is no telling, so they are not passed on.
    throw ImageError("JPEG with " + std::to_string(info->components) + " colour components");
  }
}

}  // namespace

ImageInfo ReadJpegInfo(ImageBytes& bytes) {
  const std::uint64_t size = bytes.Size();
  const auto soi = bytes.Read(0, 2, "JPEG start-of-image marker");
  if (soi[0] != kMarkerPrefix || soi[1] != kStartOfImage) {
    throw ImageError("not a JPEG file: no start-of-image marker at offset 0");
  }
  ImageInfo info;
  info.colour_kind = kColourKindDirect;
  info.coding = ImageCoding::kDct;
  std::uint64_t pos = 2;
  while (true) {
    const auto marker = bytes.Read(pos, 2, "JPEG marker");
    if (marker[0] != kMarkerPrefix) throw ImageError("JPEG marker expected" + At(pos));
    const std::uint8_t m = marker[1];
    if (m == kMarkerPrefix) {  // fill byte
      ++pos;
      continue;
    }
    if (m == kTem || (m >= kFirstRestart && m <= kLastRestart)) {
      pos += 2;
      continue;
    }
    if (m == kEndOfImage || m == kStartOfScan || m == kStartOfImage) {
      throw ImageError("JPEG without a frame header before offset " + std::to_string(pos));
    }
    const std::uint32_t length = BigEndian16(bytes.Read(pos + 2, 2, "JPEG segment").data());
    if (length < 2) throw ImageError("JPEG segment length below 2" + At(pos + 2));
    const std::uint64_t data = pos + 4;
    if (m == kApp0) ReadJfifDensity(bytes, data, length - 2, &info);
    if (IsFrameMarker(m)) {
      if (length - 2 < kFrameFieldsSize) throw ImageError("JPEG frame header too short" + At(pos));
      ReadFrame(bytes, m, data, &info);
      break;
    }
    pos = data + (length - 2);
  }
  info.bits_per_component = 8;
  info.data.push_back({0, size});  // the whole file is the DCT stream
  return info;
}

}  // namespace morvento::documents::pdf
