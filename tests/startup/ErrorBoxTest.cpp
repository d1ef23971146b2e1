// The standard error box: what it shows, and that a failing handler does not
// end the program.
#include "FormFixture.h"
#include "Wait.h"
#include "platform/base/ErrorBox.h"

#include "TempFolder.h"

#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>

namespace testing_support {
namespace {

// The tests on the form raise the error box, directly or through a handler that throws, and check
// what a timer read from it. The timer must be set before the box is raised, because the box holds
// up its caller until it is answered: the timer runs meanwhile, copies what the box shows and
// answers OK. The remaining tests check the text rules for the message's full stop and for the
// program's title, which need no window.
struct FullStopCase {
  const char* message;
  const char* shown;
};

class ErrorBoxTest : public FormFixture {
 protected:
  // Holds copies, so that the test can check them after the box has been answered. An icon from
  // the theme fills the name and leaves the width 0; a stored picture does the reverse.
  struct SeenBox {
    std::string title, text;
    Gtk::MessageType type = Gtk::MESSAGE_OTHER;
    bool modal = false;
    int buttons = 0;
    // The icon: a name from the icon theme, or a picture of its own.
    bool iconShown = false;
    std::string iconName;
    int pictureWidth = 0;
  };

  // The picture beside the box's message.
  static Gtk::Image* IconOf(Gtk::MessageDialog& box) {
    // The icon is a sibling of the message area, so it is looked for among the children of the
    // area's parent. The result is null if there is no such container or no image in it.
    auto* row = dynamic_cast<Gtk::Container*>(box.get_message_area()->get_parent());
    for (Gtk::Widget* child : row != nullptr ? row->get_children() : std::vector<Gtk::Widget*>{}) {
      if (auto* icon = dynamic_cast<Gtk::Image*>(child)) {
        return icon;
      }
    }
    return nullptr;
  }

  // Reads the error box once it is up, then answers it with OK.
  void AnswerTheBoxWhenItComes() {
    // Forgets an earlier box, which would otherwise pass for the new one.
    seen_.reset();
    Glib::signal_timeout().connect(
        [this] {
          for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            auto* box = dynamic_cast<Gtk::MessageDialog*>(window);
            // A box that is not mapped is not on the screen yet; a later tick looks again.
            if (box == nullptr || !box->get_mapped()) {
              continue;
            }
            SeenBox seen;
            seen.title = box->get_title();
            seen.text = box->property_text().get_value();
            seen.type = box->property_message_type().get_value();
            seen.modal = box->get_modal();
            auto buttons = box->get_action_area()->get_children();
            seen.buttons = static_cast<int>(buttons.size());
            if (auto* icon = IconOf(*box)) {
              seen.iconShown = icon->get_mapped();
              if (icon->get_storage_type() == Gtk::IMAGE_ICON_NAME) {
                seen.iconName = icon->property_icon_name().get_value();
              } else if (icon->get_storage_type() == Gtk::IMAGE_PIXBUF) {
                seen.pictureWidth = icon->get_pixbuf()->get_width();
              }
            }
            seen_ = seen;
            box->response(Gtk::RESPONSE_OK);
            return false;
          }
          // True runs the timer again after 50 ms. The false above ends it after one answered box,
          // so each further box needs a new call.
          return true;
        },
        50);
  }

  std::optional<SeenBox> seen_;
};

TEST_F(ErrorBoxTest, TheBoxShowsTheMessageWithTheTitleAnErrorIconAndOk) {
  AnswerTheBoxWhenItComes();
  application_->ShowException("Cannot Create System Shell Notification Icon");
  ASSERT_TRUE(seen_.has_value());
  EXPECT_EQ(seen_->title, application_->Title());
  EXPECT_EQ(seen_->text, "Cannot Create System Shell Notification Icon.");
  EXPECT_EQ(seen_->type, Gtk::MESSAGE_ERROR);
  EXPECT_TRUE(seen_->modal);
  EXPECT_EQ(seen_->buttons, 1);
  EXPECT_TRUE(seen_->iconShown) << "no error icon";
  EXPECT_EQ(seen_->iconName, "dialog-error");
  // The name alone would match even where the theme lacks the icon, so the theme itself is asked
  // for it.
  EXPECT_EQ(Gtk::IconTheme::get_default()->lookup_icon("dialog-error", 48).get_base_size(), 48)
      << "the test machine's theme has no error icon";
}

TEST_F(ErrorBoxTest, WithoutAnIconThemeTheBoxShowsTheErrorIconStoredWithTheProgram) {
  auto theme = Gtk::IconTheme::get_default();
  // The default theme is shared by the whole process, so its search path is kept here and set
  // again after the box.
  const auto searched = theme->get_search_path();
  TempFolder noThemes;
  theme->set_search_path({noThemes.Path().string()});
  // GTK's own stand-in is a 16-pixel picture, too small for the box.
  const Gtk::IconInfo fallback = theme->lookup_icon("dialog-error", 48);
  ASSERT_TRUE(!fallback || (fallback.get_base_size() > 0 && fallback.get_base_size() < 48))
      << "a theme is still found";
  AnswerTheBoxWhenItComes();
  application_->ShowException("No theme");
  theme->set_search_path(searched);
  ASSERT_TRUE(seen_.has_value());
  EXPECT_TRUE(seen_->iconShown) << "no error icon";
  // The width is filled from a stored picture only, and GTK's own small one would fall short of
  // 48.
  EXPECT_EQ(seen_->pictureWidth, 48);
}

// The order is that of the character codes, where the full stop is 46. A slash (47) or the digit 2
// (50) gets one; a hyphen (45), a closing bracket (41) and an exclamation mark (33) do not, nor
// does a full stop itself. The euro sign ends in a UTF-8 byte above 127, which would sort before
// the full stop if compared as a negative char.
TEST(FullStopTest, AFullStopIsAddedWhenTheLastCharacterSortsAfterIt) {
  const FullStopCase cases[] = {
      {"", ""},
      {"Failed", "Failed."},
      {"Failed.", "Failed."},
      {"Failed!", "Failed!"},
      {"a-", "a-"},
      {"path/", "path/."},
      {"code 42", "code 42."},
      {"(ok)", "(ok)"},
      {"Kurs €", "Kurs €."},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(platform::ErrorBox::WithFullStop(message), shown) << '"' << message << '"';
  }
}

TEST_F(ErrorBoxTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
  ShowForm();
  sigc::connection failing = Form1->Image1->signal_click().connect(
      [] { throw platform::Exception("The handler failed"); });
  // Set before the click, since the click is what brings the box.
  AnswerTheBoxWhenItComes();
  ClickOn(*Form1->Image1);
  ASSERT_TRUE(WaitUntil([&] { return seen_.has_value(); }, 5s));
  EXPECT_EQ(seen_->text, "The handler failed.");
  failing.disconnect();

  // Keeps the next click from being taken together with the last one as a double click.
  PausePastMultiClick();
  int clicks = 0;
  Form1->Image3->signal_click().connect([&] { ++clicks; });
  ClickOn(*Form1->Image3);
  EXPECT_TRUE(WaitUntil([&] { return clicks == 1; }, 5s)) << "the window no longer answers";
}

// The first character stays as it is: a small z is not raised and a capital Z is not lowered,
// while the capitals after it are.
TEST(TitleTest, TheTitleIsTheExecutableNameWithLaterLettersInLowerCase) {
  EXPECT_EQ(platform::TApplication::TitleFrom("zolvat-x-change"), "zolvat-x-change");
  EXPECT_EQ(platform::TApplication::TitleFrom("ZOLVAT-X-Change"), "Zolvat-x-change");
}

}  // namespace
}  // namespace testing_support
