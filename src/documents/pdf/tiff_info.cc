// TIFF layout. Header (8 bytes): byte order "II" (little-endian) or "MM" (big-endian), the
// number 42 (2), the offset of the first image file directory (4). A directory is an entry
// count (2), that many 12-byte entries, and the offset of the next directory (4, 0 = none).
// An entry: tag (2), type (2), count (4), value or offset of the values (4): the values lie in
// the entry itself when count × type size is at most 4 bytes, else at the offset.
//
// Only the first directory (the first page) is used. The writer passes the strips on as plain
// samples, so only uncompressed, chunky pictures can be written: greyscale at 1, 2, 4 or 8 bits
// (photometric 0 or 1, one sample per pixel) or RGB at 8 bits (photometric 2, three samples).
#include <algorithm>
#include <cstdint>
#include <string>

#include "documents/pdf/image_info.h"

namespace morvento::documents::pdf {

namespace {

constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kEntrySize = 12;
constexpr std::uint32_t kTiffMagic = 42;
constexpr std::uint32_t kMaxStrips = 1u << 20;

// Field tags used here.
enum TiffTag : std::uint32_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfiguration = 284,
  kExtraSamples = 338,
};

constexpr std::uint32_t kNoCompression = 1;
constexpr std::uint32_t kWhiteIsZero = 0;
constexpr std::uint32_t kBlackIsZero = 1;
constexpr std::uint32_t kRgb = 2;

// Sizes of the field types 1..12 (BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED,
// SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE).
constexpr std::size_t kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
constexpr std::size_t kTypeCount = sizeof(kTypeSizes) / sizeof(kTypeSizes[0]);

class TiffReader {
 public:
  TiffReader(ImageBytes& bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  std::uint32_t U16(const std::uint8_t* p) const {
    return big_endian_ ? BigEndian16(p) : static_cast<std::uint32_t>(p[1]) << 8 | p[0];
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big_endian_
               ? BigEndian32(p)
               : static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                     static_cast<std::uint32_t>(p[1]) << 8 | p[0];
  }

  // The values of an entry as unsigned integers (the numerator for rationals).
  std::vector<std::uint32_t> Values(const std::uint8_t* entry, std::uint64_t entry_offset) {
    const std::uint32_t type = U16(entry + 2);
    const std::uint32_t count = U32(entry + 4);
    if (type == 0 || type >= kTypeCount || count == 0 || count > kMaxStrips) {
      throw ImageError("TIFF entry at offset " + std::to_string(entry_offset) + " has type " +
                       std::to_string(type) + " and count " + std::to_string(count));
    }
    const std::size_t size = kTypeSizes[type];
    std::vector<std::uint8_t> raw;
    if (size * count <= 4) {
      raw.assign(entry + 8, entry + 12);
    } else {
      raw = bytes_.Read(U32(entry + 8), size * count, "TIFF field values");
    }
    std::vector<std::uint32_t> values(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* p = raw.data() + i * size;
      values[i] = size == 1 ? *p : size == 2 ? U16(p) : U32(p);
    }
    return values;
  }

 private:
  ImageBytes& bytes_;
  bool big_endian_;
};

struct Directory {
  std::uint32_t width = 0, height = 0, compression = kNoCompression, photometric = 99;
  std::uint32_t samples = 1, planar = 1;
  std::vector<std::uint32_t> bits{1}, strip_offsets, strip_counts;
  double x_resolution = 0, y_resolution = 0;
  bool extra_samples = false;
};

Directory ReadDirectory(ImageBytes& bytes, TiffReader& reader, std::uint64_t offset) {
  const std::uint32_t count = reader.U16(bytes.Read(offset, 2, "TIFF directory").data());
  const auto entries = bytes.Read(offset + 2, count * kEntrySize, "TIFF directory entries");
  Directory dir;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &entries[i * kEntrySize];
    const std::uint64_t at = offset + 2 + i * kEntrySize;
    const std::uint32_t tag = reader.U16(entry);
    switch (tag) {
      case kImageWidth:
        dir.width = reader.Values(entry, at)[0];
        break;
      case kImageLength:
        dir.height = reader.Values(entry, at)[0];
        break;
      case kBitsPerSample:
        dir.bits = reader.Values(entry, at);
        break;
      case kCompression:
        dir.compression = reader.Values(entry, at)[0];
        break;
      case kPhotometric:
        dir.photometric = reader.Values(entry, at)[0];
        break;
      case kStripOffsets:
        dir.strip_offsets = reader.Values(entry, at);
        break;
      case kSamplesPerPixel:
        dir.samples = reader.Values(entry, at)[0];
        break;
      case kStripByteCounts:
        dir.strip_counts = reader.Values(entry, at);
        break;
      case kXResolution:
        dir.x_resolution = reader.Values(entry, at)[0];
        break;
      case kYResolution:
        dir.y_resolution = reader.Values(entry, at)[0];
        break;
      case kPlanarConfiguration:
        dir.planar = reader.Values(entry, at)[0];
        break;
      case kExtraSamples:
        dir.extra_samples = true;
        break;
      default:
        break;
    }
  }
  return dir;
}

void CheckExpressible(const Directory& dir) {
  if (dir.width == 0 || dir.height == 0) throw ImageError("TIFF without a picture size");
  if (dir.compression != kNoCompression) {
    throw ImageError("TIFF compression " + std::to_string(dir.compression) +
                     " cannot be passed on");
  }
  if (dir.extra_samples || dir.planar != 1) {
    throw ImageError("TIFF with extra samples or separate planes cannot be passed on");
  }
  const std::uint32_t bits = dir.bits[0];
  if (std::any_of(dir.bits.begin(), dir.bits.end(), [&](std::uint32_t b) { return b != bits; })) {
    throw ImageError("TIFF with unequal sample sizes");
  }
  const bool grey = (dir.photometric == kWhiteIsZero || dir.photometric == kBlackIsZero) &&
                    dir.samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
  const bool rgb = dir.photometric == kRgb && dir.samples == 3 && bits == 8;
  if (!grey && !rgb) {
    throw ImageError("TIFF photometric " + std::to_string(dir.photometric) + " with " +
                     std::to_string(dir.samples) + " samples of " + std::to_string(bits) +
                     " bits cannot be passed on");
  }
  if (dir.strip_offsets.empty() || dir.strip_offsets.size() != dir.strip_counts.size()) {
    throw ImageError("TIFF strip offsets and byte counts do not match");
  }
}

}  // namespace

ImageInfo ReadTiffInfo(ImageBytes& bytes) {
  const auto header = bytes.Read(0, kTiffHeaderSize, "TIFF header");
  const bool big_endian = header[0] == 'M' && header[1] == 'M';
  if (!big_endian && !(header[0] == 'I' && header[1] == 'I')) {
    throw ImageError("not a TIFF file: no byte order mark at offset 0");
  }
  TiffReader reader(bytes, big_endian);
  if (reader.U16(&header[2]) != kTiffMagic) throw ImageError("not a TIFF file: no 42 at offset 2");
  const Directory dir = ReadDirectory(bytes, reader, reader.U32(&header[4]));
  CheckExpressible(dir);

  ImageInfo info;
  info.width = dir.width;
  info.height = dir.height;
  info.x_resolution = dir.x_resolution;
  info.y_resolution = dir.y_resolution;
  info.bits_per_component = static_cast<int>(dir.bits[0]);
  info.colour_kind = 0;
  info.coding = ImageCoding::kUncompressed;
  info.components = static_cast<int>(dir.samples);
  info.colour_space = dir.samples == 1 ? ImageColourSpace::kGray : ImageColourSpace::kRgb;
  info.white_is_zero = dir.photometric == kWhiteIsZero;

  // Rows are padded to whole bytes in TIFF strips and in PDF samples alike; the image stream is
  // exactly height rows, so strip padding beyond it is cut.
  const std::uint64_t row_bytes =
      (static_cast<std::uint64_t>(dir.width) * dir.samples * dir.bits[0] + 7) / 8;
  std::uint64_t needed = row_bytes * dir.height;
  for (std::size_t i = 0; i < dir.strip_offsets.size() && needed > 0; ++i) {
    const std::uint64_t offset = dir.strip_offsets[i];
    const std::uint64_t length = std::min<std::uint64_t>(dir.strip_counts[i], needed);
    if (offset > bytes.Size() || length > bytes.Size() - offset) {
      throw ImageError("TIFF strip " + std::to_string(i) + " at offset " + std::to_string(offset) +
                       " runs past the end of the file");
    }
    if (!info.data.empty() && info.data.back().offset + info.data.back().length == offset) {
      info.data.back().length += length;
    } else if (length > 0) {
      info.data.push_back({offset, length});
    }
    needed -= length;
  }
  if (needed > 0) throw ImageError("TIFF strips hold fewer bytes than the picture needs");
  return info;
}

}  // namespace morvento::documents::pdf
