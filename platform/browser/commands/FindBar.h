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
// its page so that the view keeps its size and place. As the user types it
// shows the first match from the start of the page and where that is among
// them ("1 of 4"); Enter and the down arrow button step to the next match,
// Shift+Enter and the up arrow to the previous one; Escape or its close
// button take it away and give the page the keyboard again. Another page in
// the view closes it and forgets its text.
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
  // The view committed another page: the matches were the last page's.
  void PageChanged();

 private:
  static void OnCounted(WebKitFindController*, guint count, gpointer self);
  static gboolean OnPageClicked(GtkWidget*, GdkEvent*, gpointer self);
  Gtk::Button& AddButton(Gtk::Button& button, const char* icon, const char* name);
  void Find();
  void ClearSelection();
  void Step(bool forward);
  bool OnKey(GdkEventKey* event);
  void Counted(guint count);
  void ShowPlace();

  WebKitWebView* view_;
  WebKitFindController* finder_;
  SignalHandlers finderHandlers_;
  SignalHandlers viewHandlers_;
  Gtk::Overlay overlay_;
  Gtk::Box bar_;
  Gtk::SearchEntry field_;
  Gtk::Label count_;
  Gtk::Button previous_;
  Gtk::Button next_;
  Gtk::Button close_;
  // Which match is current, counted from 1 at the start of the page, while
  // it is known: once the user has clicked in the page, the engine would
  // step from there, so the next step starts from the top again.
  long current_ = 0;
  bool placeKnown_ = false;
  // The text last looked for.
  Glib::ustring searched_;
  // The matches of the field's text, once the engine has counted them.
  guint total_ = 0;
  bool counted_ = false;
  // Counts asked for that the engine has not answered yet: only the last
  // answer is of the field's text.
  unsigned countsAwaited_ = 0;
};

}  // namespace platform
