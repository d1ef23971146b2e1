// The picture decoder believes no size a file claims beyond what a picture
// of the window could need: a file that claims a huge picture is refused
// before anything is allocated for it.
#include "platform/base/Exception.h"
#include "platform/form/TJPEGImage.h"

#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct SizeCase {
  const char* name;
  unsigned width;
  unsigned height;
  bool refused;
};

// The Back picture with the size in its frame header replaced.
std::vector<unsigned char> BackPictureClaiming(unsigned width, unsigned height) {
  std::ifstream file(ZOLVAT_IMAGES_DIR "/back.jpg", std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  // The baseline frame header: FF C0, its length, the precision, then the
  // height and the width, two bytes each, high byte first.
  for (std::size_t i = 0; i + 8 < data.size(); ++i) {
    if (data[i] == 0xFF && data[i + 1] == 0xC0) {
      data[i + 5] = static_cast<unsigned char>(height >> 8);
      data[i + 6] = static_cast<unsigned char>(height & 0xFF);
      data[i + 7] = static_cast<unsigned char>(width >> 8);
      data[i + 8] = static_cast<unsigned char>(width & 0xFF);
      return data;
    }
  }
  ADD_FAILURE() << "back.jpg has no baseline frame header";
  return data;
}

class PictureDecoderTest : public ::testing::TestWithParam<SizeCase> {
 protected:
  // The toolkit's C++ wrappers, as the program sets them up; no display.
  static void SetUpTestSuite() { Gtk::Main::init_gtkmm_internals(); }
};

TEST_P(PictureDecoderTest, AClaimedSizeBeyondTheLimitIsRefused) {
  const SizeCase& size = GetParam();
  const auto data = BackPictureClaiming(size.width, size.height);
  const auto bytes = Glib::Bytes::create(data.data(), data.size());
  if (!size.refused) {
    const auto picture = platform::TJPEGImage::FromData(bytes, "back.jpg");
    EXPECT_EQ(picture.Pixbuf()->get_width(), static_cast<int>(size.width));
    return;
  }
  try {
    platform::TJPEGImage::FromData(bytes, "back.jpg");
    ADD_FAILURE() << "the picture was decoded";
  } catch (const platform::Exception& error) {
    EXPECT_NE(error.Message().find("more than 4096 on a side"), std::string::npos)
        << error.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureDecoderTest,
                         ::testing::Values(SizeCase{"AsDrawn", 29, 28, false},
                                           SizeCase{"WiderThanTheLimit", 4097, 28, true},
                                           SizeCase{"TallerThanTheLimit", 29, 4097, true},
                                           SizeCase{"Huge", 65000, 65000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
