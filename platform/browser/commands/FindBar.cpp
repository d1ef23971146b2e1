#include "platform/browser/commands/FindBar.h"

#include "platform/base/UserTexts.h"
#include "platform/glib/CallbackGuard.h"

#include <gdk/gdkkeysyms.h>

#include <string>

namespace platform {

namespace {

// Enough for any page a user reads; more is counted as this many.
constexpr guint kMostMatches = 1000;
constexpr guint kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// Run in a world of our own: the page's scripts cannot see it, and what a
// page did to getSelection cannot change it.
constexpr const char* kScriptWorld = "zolvat-find-bar";
constexpr const char* kClearSelection = "getSelection().removeAllRanges()";
constexpr int kMargin = 6;
constexpr int kFieldCharacters = 14;

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      finderHandlers_(finder_),
      viewHandlers_(view),
      bar_(Gtk::ORIENTATION_HORIZONTAL, 2) {
  Gtk::Widget* page = Glib::wrap(GTK_WIDGET(view));
  overlay_.add(*page);
  page->show();
  overlay_.add_overlay(bar_);
  bar_.set_halign(Gtk::ALIGN_END);
  bar_.set_valign(Gtk::ALIGN_START);
  bar_.set_margin_end(kMargin);
  bar_.set_margin_top(kMargin);
  bar_.set_border_width(2);
  bar_.get_style_context()->add_class("background");
  bar_.get_style_context()->add_class("frame");
  field_.set_width_chars(kFieldCharacters);
  field_.get_accessible()->set_name(texts::kFindInPage);
  bar_.pack_start(field_);
  bar_.pack_start(count_);
  AddButton(previous_, "go-up-symbolic", texts::kFindPrevious).signal_clicked().connect([this] {
    Step(false);
  });
  AddButton(next_, "go-down-symbolic", texts::kFindNext).signal_clicked().connect([this] {
    Step(true);
  });
  AddButton(close_, "window-close-symbolic", texts::kFindClose).signal_clicked().connect([this] {
    Close();
  });
  field_.signal_search_changed().connect(sigc::mem_fun(*this, &FindBar::Find));
  field_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::OnKey), false);
  // "found-text" is no count: after a step the engine reports one match;
  // and a failure to find comes with the count of none as well.
  finderHandlers_.Connect("counted-matches", G_CALLBACK(&FindBar::OnCounted), this);
  viewHandlers_.Connect("button-press-event", G_CALLBACK(&FindBar::OnPageClicked), this);
  overlay_.show();
  bar_.show_all();
  bar_.hide();
  // Keeps the bar's place with nothing in it: the pane is sized by its view.
  bar_.set_no_show_all(true);
}

Gtk::Button& FindBar::AddButton(Gtk::Button& button, const char* icon, const char* name) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  button.set_relief(Gtk::RELIEF_NONE);
  button.set_tooltip_text(name);
  button.get_accessible()->set_name(name);
  // A click leaves the keyboard in the field, so typing and Enter go on working.
  button.set_can_focus(false);
  bar_.pack_start(button);
  return button;
}

void FindBar::Open() {
  bar_.show();
  field_.grab_focus();
  field_.select_region(0, -1);
  // Close ended the search but left the text, so it is searched and counted anew; with an empty
  // field this only clears the count.
  Find();
}

void FindBar::Close() {
  webkit_find_controller_search_finish(finder_);
  bar_.hide();
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::PageChanged() {
  countsAwaited_ = 0;
  placeKnown_ = false;
  counted_ = false;
  // Emptied, the field tells its change at once, and the search ends.
  field_.set_text("");
  count_.set_text("");
  if (bar_.get_visible()) {
    const bool typing = field_.has_focus();
    bar_.hide();
    if (typing) {
      gtk_widget_grab_focus(GTK_WIDGET(view_));
    }
  }
}

void FindBar::Find() {
  const Glib::ustring text = field_.get_text();
  counted_ = false;
  searched_ = text;
  if (text.empty()) {
    webkit_find_controller_search_finish(finder_);
    placeKnown_ = false;
    count_.set_text("");
    return;
  }
  ClearSelection();
  webkit_find_controller_search(finder_, text.c_str(), kFindOptions, kMostMatches);
  current_ = 1;
  placeKnown_ = true;
  ++countsAwaited_;
  webkit_find_controller_count_matches(finder_, text.c_str(), kFindOptions, kMostMatches);
}

void FindBar::ClearSelection() {
  // The engine looks from the page's selection on (WebCore's Page::findString
  // starts in it): from the last match, which may be in a frame, or from
  // where the user clicked, the caret, which no editing command takes away
  // from text that cannot be edited. With none it looks from the start of
  // the document, in the frame that has the focus; the engine runs what it
  // is asked in the order asked, so the search comes after these.
  webkit_web_view_execute_editing_command(view_, "Unselect");
  webkit_web_view_evaluate_javascript(view_, kClearSelection, -1, kScriptWorld, nullptr, nullptr,
                                      nullptr, nullptr);
}

void FindBar::Step(bool forward) {
  if (field_.get_text().empty()) {
    return;
  }
  // The field tells of a change a moment after the key (GtkSearchEntry's
  // delay); an Enter before that finds what is there now.
  if (!placeKnown_ || field_.get_text() != searched_) {
    Find();
    return;
  }
  if (forward) {
    webkit_find_controller_search_next(finder_);
  } else {
    webkit_find_controller_search_previous(finder_);
  }
  current_ += forward ? 1 : -1;
  ShowPlace();
}

bool FindBar::OnKey(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Escape:
      Close();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      Step((event->state & GDK_SHIFT_MASK) == 0);
      return true;
    default:
      return false;
  }
}

void FindBar::OnCounted(WebKitFindController*, guint count, gpointer self) {
  Guarded([&] { static_cast<FindBar*>(self)->Counted(count); });
}

gboolean FindBar::OnPageClicked(GtkWidget*, GdkEvent*, gpointer self) {
  Guarded([&] {
    auto* bar = static_cast<FindBar*>(self);
    bar->placeKnown_ = false;
    bar->ShowPlace();
  });
  return FALSE;
}

void FindBar::Counted(guint count) {
  if (countsAwaited_ > 0) {
    --countsAwaited_;
  }
  if (countsAwaited_ > 0 || field_.get_text().empty()) {
    return;
  }
  counted_ = true;
  total_ = count;
  ShowPlace();
}

void FindBar::ShowPlace() {
  if (!counted_) {
    return;
  }
  if (total_ == 0) {
    count_.set_text(texts::kNoMatches);
  } else if (total_ > kMostMatches) {
    // The engine says only that there are more than it was asked to count.
    count_.set_text(texts::kMoreThan + std::to_string(kMostMatches) + texts::kMatches);
  } else if (!placeKnown_) {
    count_.set_text(total_ == 1 ? std::string(texts::kOneMatch)
                                : std::to_string(total_) + texts::kMatches);
  } else {
    const long total = total_;
    // Stepping past either end comes round to the other, as the engine does.
    current_ = ((current_ - 1) % total + total) % total + 1;
    count_.set_text(std::to_string(current_) + texts::kOf + std::to_string(total_));
  }
}

}  // namespace platform
