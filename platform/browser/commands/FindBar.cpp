/*
 * Lays a search bar over a web view and drives the view's find controller from it. Changed text
 * goes through Find, which starts a search and a separate count; the count comes back later by
 * signal and ends in ShowCount, as does a failed search, with 0. Enter and the arrow buttons step
 * through the search that Find last started, so the controller holds the state of the search and
 * the bar only shows it.
 */
#include "platform/browser/commands/FindBar.h"

#include "platform/base/UserTexts.h"
#include "platform/glib/CallbackGuard.h"

#include <gdk/gdkkeysyms.h>

#include <string>

namespace platform {

namespace {

// Enough for any page a user reads; more is counted as this many.
constexpr guint kMostMatches = 1000;
// Both calls in Find take the same options and limit, so that the count describes the matches the
// steps visit.
constexpr guint kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
constexpr int kMargin = 6;
constexpr int kFieldCharacters = 14;

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      finderHandlers_(finder_),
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
    webkit_find_controller_search_previous(finder_);
  });
  AddButton(next_, "go-down-symbolic", texts::kFindNext).signal_clicked().connect([this] {
    webkit_find_controller_search_next(finder_);
  });
  AddButton(close_, "window-close-symbolic", texts::kFindClose).signal_clicked().connect([this] {
    Close();
  });
  field_.signal_search_changed().connect(sigc::mem_fun(*this, &FindBar::Find));
  // false connects ahead of the entry's own key handling, so OnKey sees Enter and Escape first and
  // can keep them.
  field_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::OnKey), false);
  finderHandlers_.Connect("counted-matches", G_CALLBACK(&FindBar::OnCounted), this);
  // "found-text" is no count: after a step the engine reports one match.
  finderHandlers_.Connect("failed-to-find-text", G_CALLBACK(&FindBar::OnNotFound), this);
  overlay_.show();
  // The children are marked visible once here; after that, showing or hiding bar_ alone is enough.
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

void FindBar::Find() {
  const Glib::ustring text = field_.get_text();
  if (text.empty()) {
    webkit_find_controller_search_finish(finder_);
    count_.set_text("");
    return;
  }
  webkit_find_controller_search(finder_, text.c_str(), kFindOptions, kMostMatches);
  webkit_find_controller_count_matches(finder_, text.c_str(), kFindOptions, kMostMatches);
}

// true stops the key here; false lets the field have it as ordinary typing.
bool FindBar::OnKey(GdkEventKey* event) {
  const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
  switch (event->keyval) {
    case GDK_KEY_Escape:
      Close();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      if (shift) {
        webkit_find_controller_search_previous(finder_);
      } else {
        webkit_find_controller_search_next(finder_);
      }
      return true;
    default:
      return false;
  }
}

void FindBar::OnCounted(WebKitFindController*, guint count, gpointer self) {
  Guarded([&] { static_cast<FindBar*>(self)->ShowCount(count); });
}

void FindBar::OnNotFound(WebKitFindController*, gpointer self) {
  Guarded([&] { static_cast<FindBar*>(self)->ShowCount(0); });
}

void FindBar::ShowCount(guint count) {
  // A count asked for earlier can arrive after the field was emptied; without this check it would
  // show beside an empty field.
  if (field_.get_text().empty()) {
    return;
  }
  if (count == 0) {
    count_.set_text(texts::kNoMatches);
  } else if (count == 1) {
    count_.set_text(texts::kOneMatch);
  } else {
    count_.set_text(std::to_string(count) + texts::kMatches);
  }
}

}  // namespace platform
