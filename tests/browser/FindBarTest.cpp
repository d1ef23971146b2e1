// Ctrl+F in a pane opens a small find bar over that pane's page: while the
// text grows it shows the first match from the start of the page, wherever
// the page's selection was, and its place among them ("1 of 3"); Enter and
// Shift+Enter step through them, Escape closes it, another page closes it
// and forgets its text, and neither the window's size nor the panes'
// places change.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestNetworkMonitor.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"

#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>

#include <X11/keysym.h>

namespace testing_support {
namespace {

enum class Pane { Main, Lower };

// Four matches of "needle" and three of "apple", each in an element of its
// own, in two lines that the short lower pane shows too; "n" also matches
// in "and".
const std::string kPage =
    "<p><span id='n1'>needle</span> <span id='n2'>needle</span> <span id='n3'>needle</span> "
    "<span id='n4'>needle</span></p><p><span id='first'>apple</span> <span id='second'>pear and "
    "apple</span> <span id='third'>Apple pie</span> <span id='other'>plum</span></p>";

// A snapshot of the window's size and both panes' allocations, compared before and after the find
// bar is used.
struct Places {
  int windowWidth, windowHeight;
  Gtk::Allocation main, lower;
  bool operator==(const Places& other) const {
    // Allocations are compared by position and size, so a pane that moved without changing its
    // size is noticed too.
    const auto same = [](const Gtk::Allocation& a, const Gtk::Allocation& b) {
      return a.get_x() == b.get_x() && a.get_y() == b.get_y() && a.get_width() == b.get_width() &&
             a.get_height() == b.get_height();
    };
    return windowWidth == other.windowWidth && windowHeight == other.windowHeight &&
           same(main, other.main) && same(lower, other.lower);
  }
};

class FindBarTest : public FormFixture, public ::testing::WithParamInterface<Pane> {
 protected:
  // The desktop says there is no network: a pane on the failed page stays
  // there, not loading it again by itself while the test looks.
  void SetUp() override {
    ASSERT_TRUE(test_network_monitor::Install());
    test_network_monitor::SetNetworkAvailable(false);
    FormFixture::SetUp();
    site_.Page("/obm/", kPage);
    site_.Page("/obm/1.htm", kPage);
    site_.Page("/obm/2.htm", kPage);
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }
  void TearDown() override {
    FormFixture::TearDown();
    test_network_monitor::SetNetworkAvailable(true);
  }

  platform::TCppWebBrowser& PaneOf(Pane pane) const {
    return pane == Pane::Main ? *Form1->CppWebBrowser1 : *Form1->CppWebBrowser2;
  }
  WebKitWebView* ViewOf(Pane pane) const { return PaneOf(pane).View(); }

  Places PlacesNow() const {
    return {Form1->get_width(), Form1->get_height(), Form1->CppWebBrowser1->get_allocation(),
            Form1->CppWebBrowser2->get_allocation()};
  }

  // The id of the element that holds the page's selection, the match found,
  // and the text chosen there: "first:apple".
  std::string Selected(Pane pane) const {
    return Evaluate(ViewOf(pane),
                    "(() => { const s = getSelection(); return s.rangeCount && s.toString() ? "
                    "s.anchorNode.parentElement.id + ':' + s.toString() : ''; })()",
                    2s)
        .value_or("?");
  }

  // Puts the page's caret in the middle of that element's text.
  void ClickIn(Pane pane, const std::string& selector) {
    const auto place = ScreenCentreOfElement(ViewOf(pane), selector);
    ASSERT_TRUE(place.has_value()) << selector;
    input_.Click(place->first, place->second);
    ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s));
  }

  // Ctrl+F, once the pane has the keyboard: the bar's field and its count.
  std::pair<Gtk::SearchEntry*, Gtk::Label*> OpenBar(Pane pane) {
    input_.Key("f", XK_Control_L);
    auto* field = FindWidget<Gtk::SearchEntry>(PaneOf(pane));
    if (field == nullptr ||
        !WaitUntil([&] { return field->is_visible() && field->has_focus(); }, 2s)) {
      ADD_FAILURE() << "Ctrl+F did not open the find bar with the keyboard in it";
      return {nullptr, nullptr};
    }
    return {field, FindWidget<Gtk::Label>(*field->get_parent())};
  }

  // Each character is passed as a key name of its own. That suits letters and digits, whose X key
  // names are the characters themselves, but not a space, whose name is "space".
  void Type(const std::string& text) {
    for (const char letter : text) {
      input_.Key(std::string(1, letter).c_str());
    }
  }

  TestSite site_;
};

TEST_P(FindBarTest, CtrlFCountsAndStepsThroughTheMatchesAndEscapeClosesIt) {
  const Pane pane = GetParam();
  const Places before = PlacesNow();
  // The caret before the second match: the search still starts at the top.
  ClickIn(pane, "#second");
  const auto [field, count] = OpenBar(pane);
  ASSERT_NE(count, nullptr);

  Type("apple");
  EXPECT_TRUE(WaitUntil([&] { return count->get_text() == "1 of 3"; }, 5s)) << count->get_text();
  EXPECT_TRUE(WaitUntil([&] { return Selected(pane) == "first:apple"; }, 5s)) << Selected(pane);
  // Enter goes on, round past the last; Shift+Enter goes back.
  struct StepCase {
    unsigned int modifier;
    const char* match;
    const char* place;
  };
  const StepCase steps[] = {{0, "second:apple", "2 of 3"},
                            {0, "third:Apple", "3 of 3"},
                            {0, "first:apple", "1 of 3"},
                            {XK_Shift_L, "third:Apple", "3 of 3"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.place);
    input_.Key("Return", step.modifier);
    EXPECT_TRUE(WaitUntil([&] { return Selected(pane) == step.match; }, 5s)) << Selected(pane);
    EXPECT_EQ(count->get_text(), step.place);
  }
  EXPECT_TRUE(PlacesNow() == before) << "the find bar moved the window or a pane";

  Type("z");
  EXPECT_TRUE(WaitUntil([&] { return count->get_text() == "No matches"; }, 5s))
      << count->get_text();

  input_.Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !field->is_visible(); }, 2s)) << "Escape left it open";
  EXPECT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s))
      << "the page did not get the keyboard back";
  EXPECT_TRUE(PlacesNow() == before);
  EXPECT_EQ(before.windowWidth, 513);
  EXPECT_EQ(before.windowHeight, 649);
}

TEST_P(FindBarTest, TypingStaysOnTheFirstMatchFromTheTopWhereverTheLastOneWas) {
  const Pane pane = GetParam();
  // The caret in the second needle, then, typed again, the third needle
  // chosen by the last search: neither moves where a growing text is found.
  ClickIn(pane, "#n2");
  for (const int stepsBefore : {0, 2}) {
    SCOPED_TRACE(stepsBefore);
    const auto [field, count] = OpenBar(pane);
    ASSERT_NE(count, nullptr);
    std::string typed;
    for (const char letter : std::string("needle")) {
      input_.Key(std::string(1, letter).c_str());
      typed += letter;
      // "n" also matches in "and".
      const std::string place = typed == "n" ? "1 of 5" : "1 of 4";
      EXPECT_TRUE(WaitUntil([&] { return Selected(pane) == "n1:" + typed; }, 5s))
          << typed << ": " << Selected(pane);
      EXPECT_TRUE(WaitUntil([&] { return count->get_text() == place; }, 5s))
          << typed << ": " << count->get_text();
    }
    for (int step = 0; step < 2; ++step) {
      input_.Key("Return");
    }
    EXPECT_TRUE(WaitUntil([&] { return Selected(pane) == "n3:needle"; }, 5s)) << Selected(pane);
    EXPECT_EQ(count->get_text(), "3 of 4");
    input_.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s));
  }
}

TEST_P(FindBarTest, AnotherPageClosesTheBarAndForgetsItsText) {
  const Pane pane = GetParam();
  struct PageCase {
    const char* name;
    TestSite::Fault fault;
    const char* script;
  };
  const PageCase pages[] = {
      {"a page of the site", TestSite::Fault::None, "location.href = '/obm/2.htm'; 1"},
      {"the failed page", TestSite::Fault::ResetMidPage, "location.reload(); 1"}};
  ClickIn(pane, "#other");
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    auto [field, count] = OpenBar(pane);
    ASSERT_NE(count, nullptr);
    Type("apple");
    ASSERT_TRUE(WaitUntil([&] { return count->get_text() == "1 of 3"; }, 5s)) << count->get_text();

    site_.SetFault(page.fault);
    ASSERT_TRUE(Evaluate(ViewOf(pane), page.script, 2s).has_value());
    EXPECT_TRUE(WaitUntil([&] { return !field->is_visible(); }, 10s))
        << "the bar stayed over another page";
    EXPECT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s))
        << "the new page did not get the keyboard from the bar";
    site_.SetFault(TestSite::Fault::None);

    std::tie(field, count) = OpenBar(pane);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(field->get_text(), "");
    EXPECT_EQ(count->get_text(), "");
    input_.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s));
  }
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Evaluate(ViewOf(pane), "document.getElementById('failed') !== null", 1s) == "true";
      },
      5s))
      << "the last page was not the failed page";
}

INSTANTIATE_TEST_SUITE_P(Panes, FindBarTest, ::testing::Values(Pane::Main, Pane::Lower),
                         [](const auto& info) {
                           return std::string(info.param == Pane::Main ? "Main" : "Lower");
                         });

}  // namespace
}  // namespace testing_support
