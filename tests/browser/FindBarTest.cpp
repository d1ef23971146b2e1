// Ctrl+F in a pane opens a small find bar over that pane's page: typing
// counts the matches, Enter and Shift+Enter step through them, Escape
// closes it, and neither the window's size nor the panes' places change.
#include "FormFixture.h"
#include "ScreenPlaces.h"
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

// Three matches of "apple", each in an element of its own.
const std::string kPage =
    "<p id='first'>apple</p><p id='second'>pear and apple</p><p id='third'>Apple pie</p>"
    "<p id='other'>plum</p>";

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
  void SetUp() override {
    FormFixture::SetUp();
    // Both panes get the same page, and it is served before the form is shown, so that one test
    // body fits either pane.
    site_.Page("/obm/", kPage);
    site_.Page("/obm/1.htm", kPage);
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  platform::TCppWebBrowser& PaneOf(Pane pane) const {
    return pane == Pane::Main ? *Form1->CppWebBrowser1 : *Form1->CppWebBrowser2;
  }
  WebKitWebView* ViewOf(Pane pane) const { return PaneOf(pane).View(); }

  Places PlacesNow() const {
    return {Form1->get_width(), Form1->get_height(), Form1->CppWebBrowser1->get_allocation(),
            Form1->CppWebBrowser2->get_allocation()};
  }

  // The id of the element that holds the page's selection: the match found.
  std::string Selected(Pane pane) const {
    // A match is selected inside a text node, so its parent element carries the id. The script
    // gives an empty string when nothing is selected, and "?" stands for no answer at all; neither
    // equals an id the test waits for.
    return Evaluate(ViewOf(pane),
                    "(() => { const s = getSelection(); return s.rangeCount && s.toString() ? "
                    "s.anchorNode.parentElement.id : ''; })()",
                    2s)
        .value_or("?");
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
  const auto text = ScreenCentreOfElement(ViewOf(pane), "#other");
  ASSERT_TRUE(text.has_value());
  // The click gives this pane the keyboard, which decides where Ctrl+F opens the bar. It lands on
  // the paragraph without a match.
  input_.Click(text->first, text->second);
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s));

  input_.Key("f", XK_Control_L);
  auto* field = FindWidget<Gtk::SearchEntry>(PaneOf(pane));
  ASSERT_NE(field, nullptr) << "the pane has no find field";
  ASSERT_TRUE(WaitUntil([&] { return field->is_visible() && field->has_focus(); }, 2s))
      << "Ctrl+F did not open the find bar with the keyboard in it";
  // Looked for in the field's own parent, so that the label belongs to the same bar as the field.
  auto* count = FindWidget<Gtk::Label>(*field->get_parent());
  ASSERT_NE(count, nullptr);

  Type("apple");
  // The third match is written "Apple", so a count of three also shows that the search ignores
  // case.
  EXPECT_TRUE(WaitUntil([&] { return count->get_text() == "3 matches"; }, 5s)) << count->get_text();
  EXPECT_TRUE(WaitUntil([&] { return Selected(pane) == "first"; }, 5s)) << Selected(pane);
  // Enter goes on, round past the last; Shift+Enter goes back.
  const std::pair<unsigned int, const char*> steps[] = {
      {0, "second"}, {0, "third"}, {0, "first"}, {XK_Shift_L, "third"}};
  // The steps depend on each other, starting from "first": Enter goes to second, third and round
  // to first, then Shift+Enter goes back past the start to third.
  for (const auto& [modifier, match] : steps) {
    SCOPED_TRACE(match);
    input_.Key("Return", modifier);
    EXPECT_TRUE(WaitUntil([&] { return Selected(pane) == match; }, 5s)) << Selected(pane);
  }
  EXPECT_EQ(count->get_text(), "3 matches") << "stepping changed the count";
  EXPECT_TRUE(PlacesNow() == before) << "the find bar moved the window or a pane";

  // The field now holds "applez", which is nowhere on the page.
  Type("z");
  EXPECT_TRUE(WaitUntil([&] { return count->get_text() == "No matches"; }, 5s))
      << count->get_text();

  input_.Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !field->is_visible(); }, 2s)) << "Escape left it open";
  // The keyboard has to return to the page and not stay with the hidden field, or further typing
  // would not reach the page.
  EXPECT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOf(pane))); }, 2s))
      << "the page did not get the keyboard back";
  EXPECT_TRUE(PlacesNow() == before);
  // The comparison just above showed the size unchanged, so checking the first snapshot covers the
  // size after closing as well.
  EXPECT_EQ(before.windowWidth, 513);
  EXPECT_EQ(before.windowHeight, 649);
}

INSTANTIATE_TEST_SUITE_P(Panes, FindBarTest, ::testing::Values(Pane::Main, Pane::Lower),
                         [](const auto& info) {
                           return std::string(info.param == Pane::Main ? "Main" : "Lower");
                         });

}  // namespace
}  // namespace testing_support
