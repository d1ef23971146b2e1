/*
 * Wraps one web view in a window and lets the page's signals drive it: ready-to-show sizes and
 * presents the window, title and URI changes renew the caption, close ends it. Construction shows
 * the view but not the window, which waits for ready-to-show. Both the page's close and the user's
 * end in PopupWindows::Close, which hides the window at once and destroys it later from the main
 * loop.
 */
#include "platform/browser/PopupWindow.h"

#include "platform/browser/PopupWindows.h"
#include "platform/glib/CallbackGuard.h"

namespace platform {

// The member order counts: handlers_ and policy_ are built from view_, and are destroyed before
// it.
PopupWindow::PopupWindow(WebKitWebView* opener, PopupWindows& popups)
    : popups_(popups),
      view_(CreateView(opener)),
      handlers_(view_.get()),
      policy_(view_.get(), popups) {
  Gtk::Widget* view = Glib::wrap(GTK_WIDGET(view_.get()));
  add(*view);
  view->show();
  ShowCaption();
  handlers_.Connect("ready-to-show", G_CALLBACK(&PopupWindow::OnReadyToShow), this);
  handlers_.Connect("close", G_CALLBACK(&PopupWindow::OnClose), this);
  handlers_.Connect("notify::title", G_CALLBACK(&PopupWindow::OnCaptionChanged), this);
  handlers_.Connect("notify::uri", G_CALLBACK(&PopupWindow::OnCaptionChanged), this);
}

GObjectPtr<WebKitWebView> PopupWindow::CreateView(WebKitWebView* opener) {
  // A related view shares the opener's session and web process; settings
  // are not inherited, so they are passed on.
  return RetainGObject(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                   webkit_web_view_get_settings(opener), nullptr)));
}

void PopupWindow::OnReadyToShow(WebKitWebView*, gpointer self) {
  Guarded([&] { static_cast<PopupWindow*>(self)->ShowPage(); });
}

void PopupWindow::OnClose(WebKitWebView*, gpointer self) {
  Guarded([&] {
    auto* popup = static_cast<PopupWindow*>(self);
    popup->popups_.Close(*popup);
  });
}

void PopupWindow::OnCaptionChanged(WebKitWebView*, GParamSpec*, gpointer self) {
  Guarded([&] { static_cast<PopupWindow*>(self)->ShowCaption(); });
}

void PopupWindow::ShowPage() {
  // The size the page asked for, where it asked for one.
  GdkRectangle geometry{0, 0, 0, 0};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                        &geometry);
  // Each side falls back on its own: a page that asks for 400 by 0 gets 400 by 600.
  set_default_size(geometry.width > 0 ? geometry.width : kDefaultWidth,
                   geometry.height > 0 ? geometry.height : kDefaultHeight);
  present();
}

void PopupWindow::ShowCaption() {
  const char* title = webkit_web_view_get_title(view_.get());
  const char* uri = webkit_web_view_get_uri(view_.get());
  // A page with a null or empty title shows its URI; while there is neither, the caption is empty.
  set_title(title != nullptr && *title != '\0' ? title : uri != nullptr ? uri : "");
}

bool PopupWindow::on_delete_event(GdkEventAny*) {
  popups_.Close(*this);
  return true;  // The window is ours to destroy, once this event is over.
}

}  // namespace platform
