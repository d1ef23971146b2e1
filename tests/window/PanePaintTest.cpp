// What the panes paint reaches the screen: each pane's start page, read
// back from the X server once it has loaded, with no EGL brought up in the
// program's own process for it.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"

#include <gdk/gdk.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace testing_support {
namespace {

// Around the middle of an element: wide enough to take in some of a line
// of text there.
constexpr int kStripWidth = 120;
constexpr int kStripHeight = 6;

struct PaneCase {
  const char* what;
  bool lowerPane;
  const char* selector;
  // Whether a pixel is one that the element paints.
  bool (*painted)(guint8 red, guint8 green, guint8 blue);
};

// The header's background, #4586e2 in the site's style sheet.
bool HeaderBlue(guint8 red, guint8 green, guint8 blue) {
  return red == 0x45 && green == 0x86 && blue == 0xe2;
}

// Any stroke of the news line's dark text on the page's white.
bool DarkText(guint8 red, guint8 green, guint8 blue) {
  return red < 0xa0 && green < 0xa0 && blue < 0xa0;
}

const PaneCase kPanes[] = {
    {"the main pane's header", false, "header", &HeaderBlue},
    {"the lower pane's news line", true, ".news", &DarkText},
};

class PanePaintTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
  }

  // Whether any pixel of the strip around (x, y) on the screen passes.
  static bool ScreenShows(std::pair<int, int> place, const PaneCase& pane) {
    GdkPixbuf* strip =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), place.first - kStripWidth / 2,
                                   place.second - kStripHeight / 2, kStripWidth, kStripHeight);
    if (strip == nullptr) {
      return false;
    }
    const platform::GObjectPtr<GdkPixbuf> owner = platform::AdoptGObject(strip);
    const int channels = gdk_pixbuf_get_n_channels(strip);
    const int stride = gdk_pixbuf_get_rowstride(strip);
    const guint8* pixels = gdk_pixbuf_read_pixels(strip);
    for (std::ptrdiff_t y = 0; y < gdk_pixbuf_get_height(strip); ++y) {
      for (std::ptrdiff_t x = 0; x < gdk_pixbuf_get_width(strip); ++x) {
        const guint8* pixel = pixels + y * stride + x * channels;
        if (pane.painted(pixel[0], pixel[1], pixel[2])) {
          return true;
        }
      }
    }
    return false;
  }

  // Whether this process has loaded Mesa's EGL driver: the engine loads it
  // when it brings up an EGL display here.
  static bool EGLDriverLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      if (line.find("libEGL_mesa") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  TestSite site_;
};

TEST_F(PanePaintTest, EachPaneShowsItsStartPageOnTheScreen) {
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  for (const PaneCase& pane : kPanes) {
    WebKitWebView* view = pane.lowerPane ? LowerView() : MainView();
    const auto place = ScreenCentreOfElement(view, pane.selector);
    ASSERT_TRUE(place.has_value()) << pane.what << ": not in the page";
    // Painting follows the load by a frame or two.
    EXPECT_TRUE(WaitUntil([&] { return ScreenShows(*place, pane); }, 5s))
        << pane.what << " is not on the screen at " << place->first << "," << place->second;
  }
  EXPECT_FALSE(EGLDriverLoaded()) << "the panes painted, but with EGL brought up for them";
}

}  // namespace
}  // namespace testing_support
