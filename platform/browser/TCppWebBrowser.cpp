#include "platform/browser/TCppWebBrowser.h"

#include "platform/browser/HiddenPageThrottling.h"
#include "platform/browser/PageZoom.h"

#include <gtkmm/widget.h>

namespace platform {

TCppWebBrowser::TCppWebBrowser(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>&,
                               const WebSession& session)
    : Gtk::Box(object), popups_(session) {
  auto settings = CreateSettings();
  view_ = RetainGObject(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", session.Context(),
                                   "settings", settings.get(), nullptr)));
  Gtk::Widget* view = Glib::wrap(GTK_WIDGET(view_.get()));
  pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  RepaintWhenLoaded(view_.get());
  view->show();
  policy_ = std::make_unique<ViewPolicy>(view_.get(), popups_);
  firstPage_ = std::make_unique<FirstPageGate>(view_.get());
}

TCppWebBrowser::~TCppWebBrowser() {
  // The box may outlive the view's place in it; stop the engine's work for
  // this pane before the last reference goes.
  webkit_web_view_stop_loading(view_.get());
}

void TCppWebBrowser::RepaintWhenLoaded(WebKitWebView* view) {
  // The two panes share a pixel row, so a repaint of one also paints that
  // row of the other. When such a one-row paint comes as the engine hands a
  // pane its page, the pane's own repaint can be lost: on some starts a
  // pane stayed white, its page loaded, until the window was repainted as a
  // whole (seen most under XWayland, on plain X too). The first-page gate
  // keeps paints away until the page commits; a repaint of the whole pane
  // once the page is in covers the time after that: it asks the engine for
  // what it has and shows it.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* loading, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) {
                       gtk_widget_queue_draw(GTK_WIDGET(loading));
                     }
                   }),
                   nullptr);
}

GObjectPtr<WebKitSettings> TCppWebBrowser::CreateSettings() {
  auto settings = AdoptGObject(webkit_settings_new());
  // The panes show small pages that the CPU paints at once; compositing them
  // with GL costs each web process some 60 MB (buffers, and compiled shaders
  // where GL is Mesa's software renderer) and time at start.
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  HiddenPageThrottling::Apply(settings.get());
  return settings;
}

void TCppWebBrowser::Navigate(const std::string& address) {
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void TCppWebBrowser::GoBack() { webkit_web_view_go_back(view_.get()); }

void TCppWebBrowser::GoForward() { webkit_web_view_go_forward(view_.get()); }

void TCppWebBrowser::Refresh() { webkit_web_view_reload(view_.get()); }

void TCppWebBrowser::ZoomIn() { PageZoom::In(view_.get()); }

void TCppWebBrowser::ZoomOut() { PageZoom::Out(view_.get()); }

void TCppWebBrowser::ResetZoom() { PageZoom::Reset(view_.get()); }

bool TCppWebBrowser::HasFocus() const { return gtk_widget_has_focus(GTK_WIDGET(view_.get())); }

}  // namespace platform
