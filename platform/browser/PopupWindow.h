#pragma once

#include "platform/browser/ViewPolicy.h"
#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

namespace platform {

class PopupWindows;

// A plain window of the program for a page that asked for a new window. It
// shows just that page, in a view related to the one that asked: the same
// session and web process, so a login counts everywhere and the page's
// window.opener works. Its caption follows its page. It goes when the user
// closes it or the page closes itself.
class PopupWindow : public Gtk::Window {
 public:
  PopupWindow(WebKitWebView* opener, PopupWindows& popups);
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* View() const { return view_.get(); }

  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

 protected:
  bool on_delete_event(GdkEventAny* event) override;

 private:
  static GObjectPtr<WebKitWebView> CreateView(WebKitWebView* opener);
  static void OnReadyToShow(WebKitWebView*, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static void OnCaptionChanged(WebKitWebView*, GParamSpec*, gpointer self);
  void ShowPage();
  void ShowCaption();

  PopupWindows& popups_;
  GObjectPtr<WebKitWebView> view_;
  SignalHandlers handlers_;
  ViewPolicy policy_;
};

}  // namespace platform
