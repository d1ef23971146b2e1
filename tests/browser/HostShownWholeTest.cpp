// The host of another site's page is shown whole, so that a look-alike
// start ("www.zolvatxchange.com.account-security-check.localhost") is never
// all the user sees of it: the strip over a pane or a window draws every
// character of the host and its port (and of its warning), on more lines
// where one is not enough, and a window's caption starts with the host,
// which a window manager that shortens a caption cuts last.
#include "FormFixture.h"
#include "ProgramFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/base/UserTexts.h"

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <sstream>

namespace testing_support {
namespace {

// Names under localhost: the engine's resolver (GLib's) takes every one of
// them to the loopback addresses by itself, where the other site listens.
struct HostCase {
  const char* name;
  const char* host;
};
const HostCase kHosts[] = {{"LookAlike", "www.zolvatxchange.com.account-security-check.localhost"},
                           {"Ordinary", "bank.localhost"}};

constexpr const char* kFill =
    "position:fixed;left:0;top:0;width:100%;height:100%;border:0;margin:0";
// The sign-in window of a provider, as the site's pages open it.
constexpr const char* kSignIn = "/signin";
constexpr const char* kSignInTitle = "Sign in";

// The site's home page: a click anywhere opens the other site's sign-in
// window; with `submit`, a script of the page sends a form there at once.
std::string HomePage(const std::string& other, bool submit) {
  return "<body style='margin:0'><button id='go' style='" + std::string(kFill) +
         "' onclick=\"window.open('" + other + kSignIn +
         "', 'signin', 'width=420,height=320')\">Sign in</button>" +
         (submit ? "<form id='f' method='post' action='" + other +
                       "/pay'></form><script>setTimeout(() => f.submit(), 100)</script>"
                 : "") +
         "</body>";
}

// What the strip says of the other site, served over http.
std::string StripSays(const std::string& hostAndPort) {
  return platform::texts::kAnotherSite + hostAndPort + platform::texts::kNotPrivate;
}

bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream lines(text);
  for (std::string each; std::getline(lines, each);) {
    if (each == line) {
      return true;
    }
  }
  return false;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    joined += (joined.empty() ? "\"" : ", \"") + part + "\"";
  }
  return joined;
}

std::string CaptionOf(const std::string& hostAndPort) {
  return hostAndPort + platform::texts::kBetweenHostAndTitle + kSignInTitle;
}

// The label of the strip over the widget, while the strip is on the screen.
Gtk::Label* StripLabel(Gtk::Widget& root) {
  auto* strip = FindWidget<Gtk::Box>(
      root, [](Gtk::Box& box) { return box.get_style_context()->has_class("off-site-strip"); });
  auto* label = strip != nullptr && strip->get_mapped() ? FindWidget<Gtk::Label>(*strip) : nullptr;
  return label != nullptr && label->get_mapped() ? label : nullptr;
}

// Whether the label draws every character of its text: Pango left none out
// for an ellipsis, and each lies inside the label's allocation and inside
// the area it is shown over, beyond which the toolkit draws nothing.
::testing::AssertionResult DrawsAllOf(Gtk::Label& label, Gtk::Widget& area) {
  const Glib::RefPtr<Pango::Layout> layout = label.get_layout();
  if (layout->is_ellipsized()) {
    return ::testing::AssertionFailure() << "Pango cuts \"" << label.get_text() << "\" short";
  }
  int layoutX = 0;
  int layoutY = 0;
  label.get_layout_offsets(layoutX, layoutY);
  // Both the offsets and the allocation count from the window beneath.
  const Gtk::Allocation own = label.get_allocation();
  layoutX -= own.get_x();
  layoutY -= own.get_y();
  int areaX = 0;
  int areaY = 0;
  area.translate_coordinates(label, 0, 0, areaX, areaY);
  const int left = std::max(0, areaX);
  const int top = std::max(0, areaY);
  const int right = std::min(own.get_width(), areaX + area.get_allocated_width());
  const int bottom = std::min(own.get_height(), areaY + area.get_allocated_height());
  const Glib::ustring text = layout->get_text();
  for (auto at = text.begin(); at != text.end(); ++at) {
    if (Glib::Unicode::isspace(*at)) {
      continue;  // Nothing drawn; at a line's end Pango may place it past the edge.
    }
    const Pango::Rectangle place =
        layout->index_to_pos(static_cast<int>(at.base() - text.begin().base()));
    const int x = layoutX + PANGO_PIXELS(place.get_x());
    const int y = layoutY + PANGO_PIXELS(place.get_y());
    if (x < left || y < top || x + PANGO_PIXELS(place.get_width()) > right ||
        y + PANGO_PIXELS(place.get_height()) > bottom) {
      return ::testing::AssertionFailure()
             << "\"" << Glib::ustring(1, *at) << "\" of \"" << text << "\" at " << x << "," << y
             << " lies outside the " << right - left << " x " << bottom - top
             << " pixels the label shows";
    }
  }
  return ::testing::AssertionSuccess();
}

class HostShownWholeTest : public FormFixture, public ::testing::WithParamInterface<HostCase> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    other_.Page("/pay", "<title>Bank</title><p>Confirm the payment</p>");
    other_.Page(kSignIn, std::string("<title>") + kSignInTitle + "</title><p>Provider</p>");
  }

  std::string HostAndPort() const {
    return std::string(GetParam().host) + ":" + std::to_string(other_.Port());
  }
  std::string Other() const { return "http://" + HostAndPort(); }

  void ShowHome(bool submit) {
    site_.Page("/obm/", HomePage(Other(), submit));
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  }

  // The strip over the widget once it names the other site and has been
  // drawn so: the toolkit lays out what changed before it draws.
  Gtk::Label* WaitForStrip(Gtk::Widget& root) const {
    Gtk::Label* label = nullptr;
    const bool named = WaitUntil(
        [&] {
          label = StripLabel(root);
          return label != nullptr &&
                 label->get_accessible()->get_name() == StripSays(HostAndPort());
        },
        10s);
    if (!named) {
      return nullptr;
    }
    bool drawn = false;
    sigc::connection drawing = label->signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          drawn = true;
          return false;
        },
        false);
    label->queue_draw();
    const bool shown = WaitUntil([&] { return drawn; }, 5s);
    drawing.disconnect();
    return shown ? label : nullptr;
  }

  TestSite site_;
  TestSite other_{0};
};

TEST_P(HostShownWholeTest, TheStripOverThePaneDrawsTheWholeHost) {
  ShowHome(true);
  ASSERT_TRUE(WaitForLoaded(MainView(), Other() + "/pay", 10s))
      << "the pane shows " << UriOf(MainView()) << ", not the other site under localhost";
  Gtk::Widget& pane = *Form1->CppWebBrowser1;
  Gtk::Label* strip = WaitForStrip(pane);
  ASSERT_NE(strip, nullptr) << "no strip names " << HostAndPort();
  EXPECT_TRUE(DrawsAllOf(*strip, pane));
}

TEST_P(HostShownWholeTest, ASignInWindowIsCaptionedHostFirstAndItsStripDrawsTheWholeHost) {
  ShowHome(false);
  const auto place = ScreenCentreOfElement(MainView(), "#go");
  ASSERT_TRUE(place.has_value());
  input_.Click(place->first, place->second);
  platform::PopupWindow* popup = WaitForPopupShowing(Other() + kSignIn);
  ASSERT_NE(popup, nullptr) << "no sign-in window came up";
  EXPECT_TRUE(WaitUntil([&] { return popup->get_title() == CaptionOf(HostAndPort()); }, 10s))
      << "the caption is " << popup->get_title();
  Gtk::Label* strip = WaitForStrip(*popup);
  ASSERT_NE(strip, nullptr) << "no strip names " << HostAndPort();
  EXPECT_TRUE(DrawsAllOf(*strip, *popup));
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostShownWholeTest, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return std::string(info.param.name); });

// The same window of the program as a process, as a screen reader reads
// it: its caption, host first, and the strip's whole sentence.
class HostReadWholeTest : public ProgramFixture {
 protected:
  void SetUp() override {
    other_.Page(kSignIn, std::string("<title>") + kSignInTitle + "</title><p>Provider</p>");
    site_.Page("/obm/", HomePage(Other(), false));
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    Start();
  }

  std::string HostAndPort() const {
    return std::string(kHosts[0].host) + ":" + std::to_string(other_.Port());
  }
  std::string Other() const { return "http://" + HostAndPort(); }

  TestSite site_;
  TestSite other_{0};
};

TEST_F(HostReadWholeTest, AScreenReaderReadsTheCaptionHostFirstAndTheWholeStrip) {
  ASSERT_TRUE(WaitForPaneText(Pane::Main, kSignInTitle, 10s));
  ClickMainPane();
  const std::string caption = CaptionOf(HostAndPort());
  std::vector<std::string> titles;
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        titles = reader_.WindowTitles(Pid());
        return std::find(titles.begin(), titles.end(), caption) != titles.end();
      },
      10s))
      << "no window of the program is captioned " << caption << "; they are: " << Joined(titles);
  std::optional<std::string> text;
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        text = reader_.WindowText(Pid(), caption);
        return text.has_value() && HasLine(*text, StripSays(HostAndPort()));
      },
      10s))
      << "the window reads: " << text.value_or("(nothing)");
}

}  // namespace
}  // namespace testing_support
