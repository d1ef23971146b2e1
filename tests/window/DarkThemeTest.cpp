// Under a dark desktop theme what the program shows of its own stays
// readable: its pages in the panes, a page's box and the Downloads window.
// The window's own white and the label's blue are its fixed design.
#include "FormFixture.h"
#include "TestSite.h"
#include "TextContrast.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/dialogs/AuthenticationBox.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"
#include "platform/browser/site/ProgramAsks.h"
#include "platform/downloads/DownloadWindow.h"

#include <gdkmm/pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace testing_support {
namespace {

// For each shown paragraph and button of the page: its id (or class) and
// the contrast of its text colour with the colour behind it, one a line.
// Colours and ratio as the accessibility guidelines define them.
constexpr const char* kPageContrasts = R"js((() => {
  const rgba = text => text.match(/[\d.]+/g).map(Number);
  const linear = c => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  const behind = e => {
    for (; e; e = e.parentElement) {
      const colour = rgba(getComputedStyle(e).backgroundColor);
      if (colour.length < 4 || colour[3] > 0) return colour;
    }
    return null;
  };
  const lines = [];
  for (const e of document.querySelectorAll('p, button')) {
    if (e.getClientRects().length === 0) continue;
    const back = behind(e);
    const name = e.id || e.className;
    if (!back) { lines.push(name + ' 0'); continue; }
    const [light, dark] = [luminance(rgba(getComputedStyle(e).color)), luminance(back)]
        .sort((a, b) => b - a);
    lines.push(name + ' ' + ((light + 0.05) / (dark + 0.05)).toFixed(2));
  }
  return lines.join('\n');
})())js";

class DarkThemeTest : public FormFixture {
 protected:
  void SetUp() override {
    // Read when the toolkit comes up; the engine reads the same.
    g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
    FormFixture::SetUp();
  }

  static void ExpectPageReadable(WebKitWebView* view, const char* name) {
    SCOPED_TRACE(name);
    const auto dark = Evaluate(view, "matchMedia('(prefers-color-scheme: dark)').matches", 2s);
    std::cout << name << ", dark scheme: " << dark.value_or("?") << "\n";
    const auto contrasts = Evaluate(view, kPageContrasts, 5s);
    ASSERT_TRUE(contrasts.has_value() && !contrasts->empty()) << "nothing read from the page";
    std::istringstream lines(*contrasts);
    std::string part;
    double contrast = 0;
    while (lines >> part >> contrast) {
      std::cout << "  " << part << ": " << contrast << "\n";
      EXPECT_GE(contrast, kReadableContrast) << part;
    }
  }

  static bool Shows(WebKitWebView* view, const char* id) {
    return Evaluate(view, std::string("document.getElementById('") + id + "') !== null", 1s) ==
           "true";
  }
};

TEST_F(DarkThemeTest, OurPagesStayReadable) {
  ShowForm();  // Nothing listens on the service's port: both panes fail.
  ASSERT_TRUE(WaitUntil([&] { return Shows(LowerView(), "failed"); }, 10s));
  ExpectPageReadable(LowerView(), "failed.html");
  ASSERT_TRUE(WaitUntil([&] { return Shows(MainView(), "failed"); }, 10s));
  webkit_web_view_terminate_web_process(MainView());
  ASSERT_TRUE(WaitUntil([&] { return Shows(MainView(), "stopped"); }, 10s));
  ExpectPageReadable(MainView(), "stopped.html");
}

TEST_F(DarkThemeTest, APagesBoxesStayReadable) {
  TestSite site;
  site.Page("/obm/", "<p>Exchange</p>");
  site.Page("/obm/1.htm", "<p>Lower</p>");
  site.Handle("/obm/account.htm", [](const TestSite::Request&) {
    TestSite::Response response;
    response.status = 401;
    response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Exchange accounts\"");
    return response;
  });
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  // The sign-in's page goes in the lower pane once its first page is in:
  // asked while that load waited for its web process, the engine started
  // the second load and dropped it, with no request and no failure.
  ASSERT_TRUE(WaitForLoaded(LowerView(), site.Url("/obm/1.htm"), 10s));
  webkit_web_view_evaluate_javascript(MainView(), "setTimeout(() => alert('Rates are late'))", -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  platform::ScriptDialogBox* message = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (message = ShownBox<platform::ScriptDialogBox>()); }, 10s))
      << "no message box came up";
  {
    SCOPED_TRACE("the page's message");
    ExpectTextReadable(*message);
  }
  message->response(Gtk::RESPONSE_OK);

  platform::program_asks::Load(LowerView(), site.Url("/obm/account.htm"));
  platform::AuthenticationBox* signIn = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (signIn = ShownBox<platform::AuthenticationBox>()); }, 10s))
      << "no sign-in box came up";
  SCOPED_TRACE("the site's sign-in");
  ExpectTextReadable(*signIn);
  signIn->response(Gtk::RESPONSE_CANCEL);
}

TEST_F(DarkThemeTest, TheDownloadsWindowStaysReadable) {
  ShowForm();
  platform::DownloadWindow downloads(platform::Application->Stored());
  downloads.KeepBeside(*Form1);
  downloads.ShowQuietly();
  ASSERT_TRUE(WaitUntilSettled(downloads));
  ExpectTextReadable(downloads);
}

TEST_F(DarkThemeTest, ADownloadsProgressStaysReadable) {
  TestSite site;
  site.Page("/obm/",
            "<body style='margin:0;height:100vh' onclick=\"location.href = '/files/rates.bin'\">"
            "<p>Exchange</p></body>");
  site.Page("/obm/1.htm", "<p>Lower</p>");
  site.ServeUnfinishedFile("/files/rates.bin", TestSite::Fault::Stalled);
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  ClickOn(*Form1->CppWebBrowser1);
  platform::DownloadWindow* downloads = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        downloads = ShownBox<platform::DownloadWindow>();
        return downloads != nullptr && !downloads->Rows().empty() &&
               downloads->Rows()[0]->Result().find(" of ") != std::string::npos;
      },
      10s))
      << "no download under way";
  ASSERT_TRUE(WaitUntilSettled(*downloads));
  ExpectTextReadable(*downloads);
}

// How the pixels of the top strip, right of the pictures, fall: the
// window's white, the label's blue, and what else.
struct StripColours {
  int white = 0, blue = 0, other = 0;
  int all = 0;
};

StripColours ColoursOfTheStrip(Gtk::Window& window) {
  StripColours colours;
  const auto strip = Gdk::Pixbuf::create(window.get_window(), 116, 0, window.get_width() - 116, 28);
  if (!strip) {
    return colours;
  }
  colours.all = strip->get_width() * strip->get_height();
  for (int y = 0; y < strip->get_height(); ++y) {
    const guint8* row = strip->get_pixels() + static_cast<std::size_t>(y) * strip->get_rowstride();
    for (int x = 0; x < strip->get_width(); ++x) {
      const guint8* pixel = row + static_cast<std::size_t>(x) * strip->get_n_channels();
      if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255) {
        ++colours.white;
      } else if (std::abs(pixel[0] - 69) < 24 && std::abs(pixel[1] - 134) < 24 &&
                 std::abs(pixel[2] - 226) < 24) {
        ++colours.blue;
      } else {
        ++colours.other;  // The label's edges, blended into the white.
      }
    }
  }
  return colours;
}

TEST_F(DarkThemeTest, TheWindowKeepsItsWhiteAndTheLabelItsBlue) {
  ShowForm();
  StripColours colours;
  // Once the window is drawn, label and all.
  EXPECT_TRUE(WaitUntil([&] { return (colours = ColoursOfTheStrip(*Form1)).blue > 100; }, 5s))
      << "the label lost its blue";
  EXPECT_GT(colours.white, colours.all * 3 / 4);
  EXPECT_LT(colours.other, colours.blue) << "colours of the theme's in the strip";
}

}  // namespace
}  // namespace testing_support
