// The picture side of the writer: placements, the XObject resources, the drawing text put in
// front of a page's content and the image objects whose data is copied from the picture files.
#include <cmath>
#include <cstdint>
#include <set>

#include "documents/pdf/image_bytes.h"
#include "documents/pdf/pdf_number.h"
#include "documents/pdf/pdf_writer.h"
#include "platform/platform_error.h"

namespace morvento::documents::pdf {

namespace {

// Picture data goes from the file to the PDF in pieces of at most this many bytes, so that a
// large picture never sits whole in memory.
constexpr std::size_t kCopyPieceSize = 8192;

std::string Int(std::int64_t v) { return std::to_string(v); }

}  // namespace

void TPdf::PdfImage(std::string_view file_name, std::optional<double> y, double x, double width,
                    double height, double scale_x, double scale_y) {
  report_.page_images.push_back(ImagePlacement{
      std::string(file_name), y.value_or(report_.report_line), x, width, height, scale_x, scale_y});
}

void TPdf::Log(const std::string& message) const {
  if (env_.log) env_.log(message);
}

// Finds or registers the picture of every placement. A picture that cannot be read, or that a
// PDF 1.3 image cannot carry, is left out of the page (its placement gets -1) and logged: an
// image object without usable data would break the whole document.
std::vector<int> TPdf::ResolvePageImages() {
  std::vector<int> placed;
  std::set<std::string> logged;
  for (const ImagePlacement& placement : report_.page_images) {
    int found = -1;
    for (std::size_t i = 0; i < report_.images.size(); ++i) {
      if (report_.images[i].file == placement.file) found = static_cast<int>(i);
    }
    if (found < 0) {
      DocumentImage image;
      image.file = placement.file;
      try {
        image.source = env_.file_system->Open(placement.file, platform::OpenMode::kReadOnly);
        FileImageBytes bytes(*image.source);
        image.info = ReadImageInfo(placement.file, bytes);
      } catch (const std::runtime_error& e) {  // ImageError or PlatformError
        if (logged.insert(placement.file).second) {
          Log("picture left out of page " + Int(report_.page) + ": " + placement.file + ": " +
              e.what());
        }
        placed.push_back(-1);
        continue;
      }
      image.object = ++report_.next_object;
      // The palette's number is taken now, with its picture's, so that no picture first shown
      // later on this page can be given the same number.
      if (image.info.colour_space == ImageColourSpace::kIndexed) ++report_.next_object;
      report_.images.push_back(std::move(image));
      found = static_cast<int>(report_.images.size()) - 1;
    }
    placed.push_back(found);
  }
  return placed;
}

std::string TPdf::ImageDrawingText(const std::vector<int>& placed_images) const {
  std::string text;
  for (std::size_t p = 0; p < placed_images.size(); ++p) {
    if (placed_images[p] < 0) continue;
    const ImagePlacement& placement = report_.page_images[p];
    const ImageInfo& info = report_.images[placed_images[p]].info;
    const bool scaled = placement.scale_x != 0 && placement.scale_y != 0;
    if (scaled) {
      text += "\r\nq";
      text += "\r\n" + PlainNumber(placement.scale_x) + " 0 0 " + PlainNumber(placement.scale_y) +
              " 0 0 cm";
    }
    const double width = placement.width != 0 ? placement.width : info.width;
    const double height = placement.height != 0 ? placement.height : info.height;
    text += "\r\nq\r\n" + PlainNumber(width) + " 0 0 " + PlainNumber(height) + " " +
            PlainNumber(placement.x) + " " + PlainNumber(std::trunc(placement.y)) + " cm";
    text += "\r\n/Image" + Int(placed_images[p] + 1) + " Do";
    text += "\r\nQ ";
    if (scaled) text += "\r\nQ ";
  }
  return text;
}

void TPdf::WriteNewImages() {
  for (std::size_t i = 0; i < report_.images.size(); ++i) {
    if (report_.images[i].object > report_.current_object) {
      WriteImageObject(report_.images[i], static_cast<int>(i) + 1);
    }
  }
}

namespace {

std::string FilterText(const ImageInfo& info) {
  switch (info.coding) {
    case ImageCoding::kPngFlate: {
      std::string text =
          "/Filter[/FlateDecode]\r\n/DecodeParms[<</Predictor 15/Columns " + Int(info.width);
      if (info.components != 1) text += "/Colors " + Int(info.components);
      if (info.bits_per_component != 8) {
        text += "/BitsPerComponent " + Int(info.bits_per_component);
      }
      return text + ">>]\r\n";
    }
    case ImageCoding::kDct:
      return "/Filter [ /DCTDecode ]\r\n";
    case ImageCoding::kUncompressed:
      break;
  }
  return "/Filter [ ]\r\n";
}

std::string ColourSpaceText(const ImageInfo& info, int object) {
  switch (info.colour_space) {
    case ImageColourSpace::kGray:
      return std::string("/ColorSpace/DeviceGray\r\n") +
             (info.white_is_zero ? "/Decode [1 0]\r\n" : "");
    case ImageColourSpace::kRgb:
      return "/ColorSpace/DeviceRGB\r\n";
    case ImageColourSpace::kIndexed:
      break;
  }
  return "/ColorSpace[/Indexed/DeviceRGB 255 " + Int(object + 1) + " 0 R]\r\n";
}

}  // namespace

void TPdf::WriteImageObject(DocumentImage& image, int position) {
  const ImageInfo& info = image.info;
  BeginObject(image.object);
  Write(Int(image.object) + " 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Name /Image" +
        Int(position) + "\r\n" + FilterText(info) + "/Width " + Int(info.width) + "\r\n/Height " +
        Int(info.height) + "\r\n/BitsPerComponent " + Int(info.bits_per_component) + "\r\n" +
        ColourSpaceText(info, image.object) + "/Length " +
        Int(static_cast<std::int64_t>(info.DataLength())) + "\r\n>>\r\nstream\r\n");
  CopyImageData(image);
  Write("endstream\r\nendobj\r\n");
  if (info.colour_space == ImageColourSpace::kIndexed) {
    BeginObject(image.object + 1);
    Write(Int(image.object + 1) + " 0 obj\r\n<</Length " +
          Int(static_cast<std::int64_t>(info.palette.size())) + "\r\n>>\r\nstream\r\n" +
          info.palette + "endstream\r\nendobj\r\n");
  }
}

// The stream length is already written, so a file that shrank since it was measured is filled
// up with zero bytes: the document stays readable, and the log says the picture is damaged.
void TPdf::CopyImageData(DocumentImage& image) {
  std::vector<std::uint8_t> piece(kCopyPieceSize);
  bool short_read = false;
  for (const ImageSegment& segment : image.info.data) {
    std::uint64_t done = 0;
    while (done < segment.length) {
      const std::size_t want = std::min<std::uint64_t>(kCopyPieceSize, segment.length - done);
      std::size_t got = 0;
      try {
        got = image.source->ReadAt(segment.offset + done, std::span(piece.data(), want));
      } catch (const platform::PlatformError&) {
        got = 0;
      }
      if (got < want) {
        std::fill(piece.begin() + got, piece.begin() + want, 0);
        short_read = true;
      }
      Write(std::string_view(reinterpret_cast<const char*>(piece.data()), want));
      done += want;
    }
  }
  if (short_read) Log("picture " + image.file + " ended early while copied; filled with zeros");
  image.source.reset();
}

}  // namespace morvento::documents::pdf
