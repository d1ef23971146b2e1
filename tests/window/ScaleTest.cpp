// At any screen scale and resolution the window keeps its logical layout,
// and its pictures are drawn for the scale: sharp, not the 29 x 28 ones
// blown up. Read from the screen as the user sees them.
#include "ProgramFixture.h"
#include "ProgramInfo.h"
#include "platform/base/Resources.h"
#include "platform/form/TJPEGImage.h"

#include <gtkmm/main.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace testing_support {
namespace {

constexpr const char* kPictureFiles[] = {"back.jpg", "forward.jpg", "home.jpg", "refresh.jpg"};

struct ScaleCase {
  const char* name;
  std::map<std::string, std::string> environment;
  int scale;
};

double LuminanceAt(const unsigned char* pixel) {
  return 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
}

XWindows::Pixels PixelsOf(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  XWindows::Pixels pixels{picture->get_width(), picture->get_height(), {}};
  for (int y = 0; y < pixels.height; ++y) {
    const guint8* row =
        picture->get_pixels() + static_cast<std::size_t>(y) * picture->get_rowstride();
    for (int x = 0; x < pixels.width; ++x) {
      const guint8* pixel = row + static_cast<std::size_t>(x) * picture->get_n_channels();
      pixels.rgb.insert(pixels.rgb.end(), pixel, pixel + 3);
    }
  }
  return pixels;
}

// How far apart two pictures of one size are: the mean difference of their
// colour values, 0 to 255.
double MeanDifference(const XWindows::Pixels& a, const XWindows::Pixels& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
  }
  return sum / static_cast<double>(a.rgb.size());
}

// The picture with each square of scale x scale pixels averaged into one:
// what a drawing rendered in more pixels looks like in fewer.
XWindows::Pixels ShrunkBy(const XWindows::Pixels& picture, int scale) {
  XWindows::Pixels shrunk{picture.width / scale, picture.height / scale, {}};
  for (int y = 0; y < shrunk.height; ++y) {
    for (int x = 0; x < shrunk.width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        int sum = 0;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            sum += picture.At(x * scale + dx, y * scale + dy)[channel];
          }
        }
        shrunk.rgb.push_back(static_cast<unsigned char>(sum / (scale * scale)));
      }
    }
  }
  return shrunk;
}

// How sharp a picture's edges are: the mean square of the change in
// brightness from each pixel to its right and lower neighbours. A picture
// blown up from fewer pixels spreads each edge over more pixels, in smaller
// steps, and scores lower.
double Sharpness(const XWindows::Pixels& picture) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y + 1 < picture.height; ++y) {
    for (int x = 0; x + 1 < picture.width; ++x) {
      const double here = LuminanceAt(picture.At(x, y));
      const double right = LuminanceAt(picture.At(x + 1, y)) - here;
      const double below = LuminanceAt(picture.At(x, y + 1)) - here;
      sum += right * right + below * below;
      ++count;
    }
  }
  return sum / count;
}

class ScaleTest : public ProgramFixture, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  void SetUp() override {
    // The stored pictures are decoded here too, into gdkmm's pixbufs.
    Gtk::Main::init_gtkmm_internals();
    ExchangePages::ServeOn(site_);
    Start(GetParam().environment);
  }

  TestSite site_;
};

TEST_P(ScaleTest, TheWindowKeepsItsLayoutAndItsPicturesAreDrawnForTheScale) {
  const int scale = GetParam().scale;
  const auto client = windows_.ClientArea(window_);
  EXPECT_EQ(client.width, kClientWidth * scale);
  EXPECT_EQ(client.height, kClientHeight * scale);
  const platform::Resources stored(program::ResourcePrefix);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kPictureFiles[i]);
    const int width = kPictureWidth * scale, height = kPictureHeight * scale;
    const auto stored1x =
        platform::TJPEGImage::FromResource(stored, std::string("images/") + kPictureFiles[i])
            .Pixbuf();
    // Shrunk to 29 x 28, the picture shown is the stored one, once drawn.
    XWindows::Pixels shown;
    double difference = 255;
    EXPECT_TRUE(WaitWhileRunning(
        [&] {
          // Read again each time: the manager may still be placing the window.
          const auto now = windows_.ClientArea(window_);
          shown = windows_.OnScreen({now.x + i * width, now.y, width, height});
          difference = shown.width == width
                           ? MeanDifference(ShrunkBy(shown, scale), PixelsOf(stored1x))
                           : 255;
          return difference < 4.0;
        },
        5s))
        << "not the same drawing, or not on the screen: " << difference;
    ASSERT_EQ(shown.width, width) << "the picture is not on the screen";
    // The 29 x 28 picture as the toolkit would blow it up.
    const auto blownUp = PixelsOf(stored1x->scale_simple(width, height, Gdk::INTERP_BILINEAR));
    const double sharper = Sharpness(shown) / Sharpness(blownUp);
    std::cout << GetParam().name << ", " << kPictureFiles[i]
              << ": differs from the 29 x 28 picture by " << difference << ", edges " << sharper
              << " times as sharp as it blown up\n";
    if (scale > 1) {
      EXPECT_GT(sharper, 1.5) << "no sharper than the small picture blown up";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest,
                         ::testing::Values(ScaleCase{"Scale1", {}, 1},
                                           ScaleCase{"Scale2", {{"GDK_SCALE", "2"}}, 2},
                                           ScaleCase{"Scale3", {{"GDK_SCALE", "3"}}, 3},
                                           // 144 pixels per inch: text grows, the layout does not.
                                           ScaleCase{"Dpi144", {{"GDK_DPI_SCALE", "1.5"}}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
