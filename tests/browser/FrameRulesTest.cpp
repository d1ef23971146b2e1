// Who asks decides: a document of the site may open a window, show a box,
// print and steer the pane; a frame of another site, and every document it
// makes, may do none of these. One click opens one window, whatever the
// page loops. (What the frame's scripts try to get back is
// FrameBypassTest's.)
#include "FrameRulesFixture.h"
#include "PageSignals.h"
#include "ProgramWindows.h"
#include "ScreenPlaces.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <tuple>

namespace testing_support {
namespace {

enum class What { NewWindow, Box, Print, TopToBlank, TopToSitePage };

// The script a click runs; SITE stands for the site's origin.
const char* ScriptOf(What what) {
  switch (what) {
    case What::NewWindow:
      return "window.open('SITE/obm/popup.htm')";
    case What::Box:
      return "alert('Security check: enter your password')";
    case What::Print:
      return "print()";
    case What::TopToBlank:
      return "top.location = 'about:blank'";
    case What::TopToSitePage:
      return "top.location = 'SITE/obm/other.htm'";
  }
  return "";
}

const char* NameOf(What what) {
  switch (what) {
    case What::NewWindow:
      return "NewWindow";
    case What::Box:
      return "Box";
    case What::Print:
      return "Print";
    case What::TopToBlank:
      return "TopToBlank";
    case What::TopToSitePage:
      return "TopToSitePage";
  }
  return "";
}

class FrameRulesTest : public FrameRulesFixture {
 protected:
  // Whether a popup has loaded the page it was opened for.
  bool PopupShowsItsPage() const {
    for (auto* popup : Popups()) {
      if (Evaluate(popup->View(), "location.href + ' ' + document.readyState", 1s) ==
          site_.Url(kPopupPath) + " complete") {
        return true;
      }
    }
    return false;
  }

  // Where a top.location of the click's script goes.
  std::string TargetOf(What what) const {
    return what == What::TopToBlank ? std::string("about:blank") : site_.Url("/obm/other.htm");
  }

  // Once a refused ask of the other site's document was decided: the
  // engine asks the program about a navigation after the script has run;
  // what the document's own functions refuse never reaches the program,
  // and the script goes on to tell its site it has tried (a window, a box
  // and printing are asked for while the script waits for the answer).
  [[nodiscard]] bool WaitUntilRefused(What what) {
    if (what == What::TopToBlank || what == What::TopToSitePage) {
      return WaitForDecision({"Site " + TargetOf(what) + ": Refuse"});
    }
    return PageSignals::WaitFor(foreign_, kTried, 1, 10s);
  }

  // Waits for what the granted request brings; or, when it is refused,
  // until it was decided; then checks that nothing else came.
  void ExpectResult(What what, bool granted) {
    if (!granted) {
      ASSERT_TRUE(WaitUntilRefused(what)) << "the ask was not decided; the rule decided "
                                          << testing::PrintToString(decisions_.All());
    }
    switch (what) {
      case What::NewWindow:
        if (granted) {
          EXPECT_TRUE(WaitUntil([&] { return PopupShowsItsPage(); }, 10s)) << "no window opened";
        } else {
          EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
        }
        break;
      case What::Box:
        if (granted) {
          EXPECT_TRUE(WaitUntil(
              [&] { return ShownWindowOfKind<platform::ScriptDialogBox>() != nullptr; }, 10s))
              << "no box shown";
          input_.Key("Return");
        } else {
          EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr) << "a box was shown";
        }
        break;
      case What::Print:
        if (granted) {
          EXPECT_TRUE(WaitUntil([&] { return Prints() == 1; }, 10s)) << "nothing was printed";
        } else {
          EXPECT_EQ(Prints(), 0) << "the page was printed";
        }
        break;
      case What::TopToBlank:
      case What::TopToSitePage:
        if (granted) {
          EXPECT_TRUE(WaitUntil([&] { return UriOf(MainView()) == TargetOf(what); }, 10s))
              << "the pane shows " << UriOf(MainView());
        } else {
          EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
        }
        break;
    }
    ASSERT_TRUE(browser_.WaitUntilHandedOver());
    EXPECT_TRUE(browser_.Addresses().empty())
        << "the user's browser was given " << browser_.Addresses().front();
  }
};

class WhoAsksTest : public FrameRulesTest,
                    public ::testing::WithParamInterface<std::tuple<Who, What>> {};

TEST_P(WhoAsksTest, TheSitesDocumentsAreGrantedWhatOtherSitesFramesAreNot) {
  const auto [who, what] = GetParam();
  ShowHome(who, ScriptOf(what));
  if (what == What::Print) {
    CountPrints();
  }
  ClickThePane();
  ExpectResult(what, who == Who::SiteTop || who == Who::SiteFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhoAsksTest,
    ::testing::Combine(::testing::Values(Who::SiteTop, Who::SiteFrame, Who::OtherFrame,
                                         Who::OtherFramesChild),
                       ::testing::Values(What::NewWindow, What::Box, What::Print, What::TopToBlank,
                                         What::TopToSitePage)),
    [](const auto& info) {
      return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
    });

TEST_F(FrameRulesTest, TheSitesPrintShowsThePrintDialogOverTheWindow) {
  ShowHome(Who::SiteTop, "print()");
  // The dialog waits for its answer in a main loop of its own: it is looked
  // for, and answered, from there.
  struct Seen {
    bool shown = false;
    GtkWindow* over = nullptr;
  } seen;
  const guint watch = g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          if (std::string(G_OBJECT_TYPE_NAME(window->gobj())) == "GtkPrintUnixDialog" &&
              window->get_mapped()) {
            seen->shown = true;
            seen->over = gtk_window_get_transient_for(window->gobj());
            gtk_dialog_response(GTK_DIALOG(window->gobj()), GTK_RESPONSE_CANCEL);
          }
        }
        return G_SOURCE_CONTINUE;
      },
      &seen);
  ClickThePane();
  EXPECT_TRUE(WaitUntil([&] { return seen.shown; }, 10s)) << "no print dialog came up";
  g_source_remove(watch);
  EXPECT_EQ(seen.over, Form1->gobj());
}

class ForwardedClickTest : public FrameRulesTest, public ::testing::WithParamInterface<What> {};

// A payment or sign-in widget in a frame of another site hands its button's
// click to the site's page, which acts on it as its own.
TEST_P(ForwardedClickTest, TheSitesPageMayActOnAClickItsFrameHandsOn) {
  ShowHome(Who::OtherFrame, "parent.postMessage('go', '*')", nullptr,
           std::string("addEventListener('message', () => { ") + ScriptOf(GetParam()) + " })");
  ClickThePane();
  ExpectResult(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForwardedClickTest,
                         ::testing::Values(What::NewWindow, What::TopToSitePage),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// The page's own menu opens a link in a new window with no gesture of the
// page's: a link of the frame stays the frame's, and opens where a click
// on it would.
TEST_F(FrameRulesTest, TheMenusNewWindowForALinkOfTheFrameIsTheUsersBrowser) {
  ShowHome(Who::OtherFrame, "",
           "<a href='FOREIGN/page' style='display:block;position:fixed;left:0;top:0;"
           "width:100%;height:100%'>Go</a>");
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(MainView()));
  input_.Click(x, y, 3);
  Gtk::MenuItem* item = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (item = ShownMenuItem("Open Link in New Window")) != nullptr; }, 5s))
      << "the menu has no such item: " << ShownMenuLabels();
  // Placed and drawn. The click's move onto the item lets the menu take
  // the click, however soon after it opened.
  ASSERT_TRUE(WaitUntilDrawn(*item)) << "the menu was not drawn";
  const auto [itemX, itemY] = ScreenCentreOf(GTK_WIDGET(item->gobj()));
  input_.Click(itemX, itemY);
  ASSERT_TRUE(WaitUntil([&] { return !browser_.Addresses().empty(); }, 10s))
      << "the user's browser was not given the page";
  // The rule decided the window as it gave the user's browser the page.
  ASSERT_TRUE(browser_.WaitUntilHandedOver());
  EXPECT_EQ(browser_.Addresses(), std::vector<std::string>{foreign_.Url("/page")});
  EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
}

struct LoopCase {
  const char* name;
  const char* script;
  // Whether the one opening is a window of ours, else the user's browser.
  bool window;
  // The window's page, SITE and FOREIGN as above.
  const char* page = "SITE/obm/popup.htm";
  // What the loop's last ask is for, where the engine asks about it after
  // the script has run (a navigation); nullptr: it asks while the script
  // waits (a window).
  const char* lastAsk = nullptr;
};

class OneClickTest : public FrameRulesTest, public ::testing::WithParamInterface<LoopCase> {
 protected:
  // Out of the way of the next click: off the screen, the window manager's
  // frame round it too, which goes as the manager lets go of the window.
  [[nodiscard]] bool Hide(platform::PopupWindow& popup) {
    const XWindow window = gdk_x11_window_get_xid(popup.get_window()->gobj());
    popup.hide();
    return WaitUntil(
        [&] {
          const auto listed = windows_.ClientList();
          return !windows_.IsMapped(window) &&
                 std::find(listed.begin(), listed.end(), window) == listed.end();
        },
        5s);
  }
};

TEST_P(OneClickTest, OneClickOpensOneWindowWhateverThePageLoops) {
  ShowHome(Who::SiteTop, GetParam().script);
  ClickThePane();
  if (GetParam().window) {
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto popups = Popups();
          return std::any_of(popups.begin(), popups.end(), [&](auto* popup) {
            return UriOf(popup->View()) == Expand(GetParam().page);
          });
        },
        10s))
        << "no window opened";
  } else {
    ASSERT_TRUE(WaitUntil([&] { return !browser_.Addresses().empty(); }, 10s))
        << "the user's browser was not given the page";
  }
  // Every ask of the loop decided.
  ASSERT_TRUE(PageSignals::WaitFor(site_, kTried, 1, 10s)) << "the loop did not run to its end";
  if (GetParam().lastAsk != nullptr) {
    ASSERT_TRUE(decisions_.WaitFor({std::string("Site ") + GetParam().lastAsk + ": "}, 10s))
        << testing::PrintToString(decisions_.All());
  }
  ASSERT_TRUE(browser_.WaitUntilHandedOver());
  EXPECT_EQ(Popups().size(), GetParam().window ? 1U : 0U);
  EXPECT_EQ(browser_.Addresses().size(), GetParam().window ? 0U : 1U);
  // The next click has its own one.
  if (GetParam().window) {
    ASSERT_TRUE(Hide(*Popups().front())) << "the window stayed on the screen";
    ClickThePane();
    EXPECT_TRUE(WaitUntil([&] { return Popups().size() == 2; }, 10s));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, OneClickTest,
    ::testing::Values(
        LoopCase{"WindowsOfTheSite",
                 "for (let i = 0; i < 10; ++i) window.open('SITE/obm/popup.htm', 'w' + i)", true},
        LoopCase{"WindowsOfTheOtherSite",
                 "for (let i = 0; i < 10; ++i) window.open('FOREIGN/page?' + i, 'w' + i)", true,
                 "FOREIGN/page?0"},
        LoopCase{"MailLinks",
                 "for (let i = 0; i < 10; ++i) { const a = document.createElement('a'); "
                 "a.href = 'mailto:desk' + i + '@example.org'; a.click() }",
                 false, nullptr, "mailto:desk9@example.org"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
