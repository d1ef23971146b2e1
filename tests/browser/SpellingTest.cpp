// The pages' text fields are spell checked in the languages of the user's
// locale: a misspelt word is marked in red, and the context menu on it
// offers suggestions, one of which replaces it.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/browser/session/SpellChecking.h"

#include <gdkmm/pixbuf.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace testing_support {
namespace {

// A field as wide as what is typed into it, so that its middle is the word.
const std::string kPage =
    "<div id='field' contenteditable='true' spellcheck='true' "
    "style='display:inline-block;min-width:4px;font:24px sans-serif;padding:2px'></div>";

// Shows a single editable field in the main pane and reads it back in two ways: its text through
// the page's script, and its spelling mark from the pixels on the screen, as the mark is no part
// of the document.
class SpellingTest : public FormFixture {
 protected:
  void SetUp() override {
    // The user's locale, read by GLib when the session asks for it.
    setenv("LANGUAGE", "en_US", 1);
    // This comes after LANGUAGE is set, so that whatever the fixture starts already finds the
    // user's locale.
    FormFixture::SetUp();
    site_.Page("/obm/", kPage);
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    // Checking is turned on only some time after the start, so the limit is that delay plus 5
    // seconds. A word typed earlier might get no mark.
    ASSERT_TRUE(WaitUntil(
        [&] { return webkit_web_context_get_spell_checking_enabled(session_->Context()); },
        platform::spell_checking::kEnableAfter + 5s))
        << "spell checking was not turned on after the start";
  }
  void TearDown() override {
    // The fixture is taken down while LANGUAGE is still set; only then is it removed, so that
    // later tests in this process do not inherit it.
    FormFixture::TearDown();
    unsetenv("LANGUAGE");
  }

  std::string FieldText() const {
    // "?" stands for an evaluation that gave nothing, which keeps it apart from an empty field and
    // lets the waits below try again.
    return Evaluate(MainView(), "document.getElementById('field').textContent", 2s).value_or("?");
  }

  // The pixels of the field that are clearly red: the spelling mark.
  int RedPixelsOfField() const {
    const auto rect = Evaluate(MainView(),
                               "(() => { const r = document.getElementById('field')"
                               ".getBoundingClientRect(); return [r.left, r.top, r.width, "
                               "r.height].map(Math.round).join(' '); })()",
                               2s);
    int x = 0, y = 0, width = 0, height = 0;
    // All four numbers must be read. The -1 for a failure differs from 0, a field without red, and
    // still fails the test's "more than 5".
    if (!rect || std::sscanf(rect->c_str(), "%d %d %d %d", &x, &y, &width, &height) != 4) {
      return -1;
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(MainView()));
    int viewX = 0, viewY = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(MainView()),
                                     gtk_widget_get_toplevel(GTK_WIDGET(MainView())), 0, 0, &viewX,
                                     &viewY);
    // The field's place is relative to the view, so the view's offset in its toplevel is added: a
    // view at 0,60 with the field at 8,8 is read from 8,68. The 4 extra rows take in a mark that
    // reaches below the field. Glib::wrap takes over the new pixbuf's reference.
    const auto pixels = Glib::wrap(gdk_pixbuf_get_from_window(
        gdk_window_get_toplevel(window), viewX + x, viewY + y, width, height + 4));
    if (!pixels) {
      return -1;
    }
    int red = 0;
    const int channels = pixels->get_n_channels();
    for (int row = 0; row < pixels->get_height(); ++row) {
      // Rows are stepped by the rowstride, since a row may be padded beyond width times channels.
      const guint8* line = pixels->get_pixels() + row * pixels->get_rowstride();
      for (int column = 0; column < pixels->get_width(); ++column) {
        const guint8* pixel = line + column * channels;
        // Strong red with weak green and blue: white fails on green and blue, black text on red.
        red += pixel[0] > 160 && pixel[1] < 90 && pixel[2] < 90 ? 1 : 0;
      }
    }
    return red;
  }

  TestSite site_;
};

// LANGUAGE is a list parted by colons. Each entry loses its encoding and is followed by its bare
// language, so de_DE.UTF-8 gives de_DE, then de; C gives nothing.
TEST(SpellingLanguagesTest, TheLocalesLanguagesWithoutEncodingsOrTheCLocale) {
  setenv("LANGUAGE", "de_DE.UTF-8:en_GB", 1);
  EXPECT_EQ(platform::spell_checking::LocaleLanguages(),
            (std::vector<std::string>{"de_DE", "de", "en_GB", "en"}));
  setenv("LANGUAGE", "C", 1);
  EXPECT_TRUE(platform::spell_checking::LocaleLanguages().empty());
  unsetenv("LANGUAGE");
}

TEST_F(SpellingTest, AMisspeltWordIsMarkedAndASuggestionReplacesIt) {
  const auto field = ScreenCentreOfElement(MainView(), "#field");
  ASSERT_TRUE(field.has_value());
  input_.Click(field->first, field->second);
  // The keys go to whatever has the focus, so typing waits until the field has it.
  ASSERT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.activeElement.id", 1s) == "field"; }, 2s));
  // The space ends the word, so that it is no longer one still being typed.
  for (const char* key : {"w", "r", "o", "l", "d", "space"}) {
    input_.Key(key);
  }
  // An editable element may keep a trailing space as a no-break space, so either form is accepted.
  ASSERT_TRUE(
      WaitUntil([&] { return FieldText() == "wrold\u00a0" || FieldText() == "wrold "; }, 5s))
      << FieldText();
  EXPECT_TRUE(WaitUntil([&] { return RedPixelsOfField() > 5; }, 5s))
      << "no red mark under the word: " << RedPixelsOfField() << " red pixels";

  const auto word = ScreenCentreOfElement(MainView(), "#field");
  ASSERT_TRUE(word.has_value());
  // The field has grown with the typing, so its centre was asked for anew. The trailing space puts
  // that centre to the right of the word's middle; 8 pixels to the left keeps the click on the
  // word. Button 3 opens the context menu.
  input_.Click(word->first - 8, word->second, 3);
  Gtk::MenuItem* suggestion = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (suggestion = ShownMenuItem("world")) != nullptr; }, 5s))
      << "the context menu offers no \"world\": " << ShownMenuLabels();
  PausePastMultiClick();
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(suggestion->gobj()));
  input_.Click(x, y);
  // Only the start is compared, as the space after the word may be of either kind.
  EXPECT_TRUE(WaitUntil([&] { return FieldText().starts_with("world"); }, 5s)) << FieldText();
}

}  // namespace
}  // namespace testing_support
