#include "platform/form/TJPEGImage.h"

#include "platform/base/Exception.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace platform {

namespace {

// Far more than any button picture or icon needs (they are 29 x 28).
constexpr JDIMENSION kMaxSide = 4096;

// libjpeg reports fatal errors through error_exit, which must not return;
// it jumps back to the decoder with the message kept for the exception.
struct DecoderErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

void LeaveDecoder(j_common_ptr info) {
  auto* errors = reinterpret_cast<DecoderErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->escape, 1);
}

void KeepWarning(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<DecoderErrors*>(info->err);
  // Level -1 is a warning about damaged data; libjpeg would go on with it.
  if (level < 0 && errors->manager.num_warnings++ == 0) {
    (*info->err->format_message)(info, errors->message);
  }
}

// Decodes into rgb and returns an empty string, or returns libjpeg's reason.
// Only trivially destructible objects live here, because of the longjmp.
std::string Decode(const unsigned char* data, unsigned long size, std::vector<guint8>& rgb,
                   int& width, int& height) {
  jpeg_decompress_struct info;
  DecoderErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = LeaveDecoder;
  errors.manager.emit_message = KeepWarning;
  errors.message[0] = '\0';
  if (setjmp(errors.escape) != 0) {
    jpeg_destroy_decompress(&info);
    return errors.message;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  // The size is the file's own claim; a damaged or hostile file must not
  // make the program allocate whatever it says.
  if (info.image_width > kMaxSide || info.image_height > kMaxSide) {
    jpeg_destroy_decompress(&info);
    return "it claims " + std::to_string(info.image_width) + " x " +
           std::to_string(info.image_height) + " pixels, more than " + std::to_string(kMaxSide) +
           " on a side";
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  rgb.resize(stride * static_cast<std::size_t>(height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return errors.manager.num_warnings > 0 ? errors.message : "";
}

}  // namespace

TJPEGImage TJPEGImage::FromResource(const Resources& stored, const std::string& name) {
  return FromData(stored.Data("picture", name), stored.PathOf(name));
}

TJPEGImage TJPEGImage::FromData(const Glib::RefPtr<const Glib::Bytes>& data,
                                const std::string& name) {
  gsize size = 0;
  const auto* bytes = static_cast<const unsigned char*>(data->get_data(size));
  if (bytes == nullptr || size == 0) {
    throw Exception("The picture " + name + " is empty");
  }
  std::vector<guint8> rgb;
  int width = 0;
  int height = 0;
  const std::string failure = Decode(bytes, size, rgb, width, height);
  if (!failure.empty()) {
    throw Exception("The picture " + name + " is not a valid JPEG image: " + failure);
  }
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, width, height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    std::copy_n(rgb.data() + stride * static_cast<std::size_t>(y), stride,
                pixbuf->get_pixels() + static_cast<std::size_t>(y) * pixbuf->get_rowstride());
  }
  return TJPEGImage(pixbuf);
}

}  // namespace platform
