#pragma once

#include "platform/glib/SignalHandlers.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/searchentry.h>
#include <webkit2/webkit2.h>

namespace platform {

// Find in page: a small bar over the top right corner of a view, laid over
// its page so that the view keeps its size and place. It finds as the user
// types, counts the matches, and steps to the next (Enter, the down arrow
// button) or the previous one (Shift+Enter, the up arrow); Escape or its
// close button take it away and give the page the keyboard again.
class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // What the view's owner packs in the view's place: the view, with the
  // bar over it.
  Gtk::Widget& Widget() { return overlay_; }
  // Shows the bar with the keyboard in its field, the text there chosen.
  void Open();
  void Close();
  bool IsOpen() const { return bar_.get_visible(); }

 private:
  static void OnCounted(WebKitFindController*, guint count, gpointer self);
  static void OnNotFound(WebKitFindController*, gpointer self);
  Gtk::Button& AddButton(Gtk::Button& button, const char* icon, const char* name);
  void Find();
  bool OnKey(GdkEventKey* event);
  void ShowCount(guint count);

  WebKitWebView* view_;
  WebKitFindController* finder_;
  SignalHandlers finderHandlers_;
  Gtk::Overlay overlay_;
  Gtk::Box bar_;
  Gtk::SearchEntry field_;
  Gtk::Label count_;
  Gtk::Button previous_;
  Gtk::Button next_;
  Gtk::Button close_;
};

}  // namespace platform
