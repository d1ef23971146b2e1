#include "platform/browser/TCppWebBrowser.h"

#include <gtkmm/widget.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::array kZoomLevels = {0.3,  0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                    1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The level one step away from the current one; a level set elsewhere, off
// the steps, moves to the nearest step in that direction.
double NextZoomLevel(double current, bool larger) {
  constexpr double kSame = 0.001;
  if (larger) {
    const auto next = std::find_if(kZoomLevels.begin(), kZoomLevels.end(),
                                   [&](double level) { return level > current + kSame; });
    return next != kZoomLevels.end() ? *next : kZoomLevels.back();
  }
  const auto next = std::find_if(kZoomLevels.rbegin(), kZoomLevels.rend(),
                                 [&](double level) { return level < current - kSame; });
  return next != kZoomLevels.rend() ? *next : kZoomLevels.front();
}

}  // namespace

TCppWebBrowser::TCppWebBrowser(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>&,
                               const WebSession& session)
    : Gtk::Box(object), popups_(session) {
  auto settings = CreateSettings();
  view_ = RetainGObject(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", session.Context(),
                                   "settings", settings.get(), nullptr)));
  Gtk::Widget* view = Glib::wrap(GTK_WIDGET(view_.get()));
  pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  view->show();
  policy_ = std::make_unique<ViewPolicy>(view_.get(), popups_);
  firstPage_ = std::make_unique<FirstPageGate>(view_.get());
}

TCppWebBrowser::~TCppWebBrowser() {
  // The box may outlive the view's place in it; stop the engine's work for
  // this pane before the last reference goes.
  webkit_web_view_stop_loading(view_.get());
}

GObjectPtr<WebKitSettings> TCppWebBrowser::CreateSettings() {
  auto settings = AdoptGObject(webkit_settings_new());
  // The panes show small pages that the CPU paints at once; compositing them
  // with GL costs each web process some 60 MB (buffers, and compiled shaders
  // where GL is Mesa's software renderer) and time at start.
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

void TCppWebBrowser::Navigate(const std::string& address) {
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void TCppWebBrowser::GoBack() { webkit_web_view_go_back(view_.get()); }

void TCppWebBrowser::GoForward() { webkit_web_view_go_forward(view_.get()); }

void TCppWebBrowser::Refresh() { webkit_web_view_reload(view_.get()); }

void TCppWebBrowser::ZoomIn() {
  webkit_web_view_set_zoom_level(view_.get(),
                                 NextZoomLevel(webkit_web_view_get_zoom_level(view_.get()), true));
}

void TCppWebBrowser::ZoomOut() {
  webkit_web_view_set_zoom_level(view_.get(),
                                 NextZoomLevel(webkit_web_view_get_zoom_level(view_.get()), false));
}

void TCppWebBrowser::ResetZoom() { webkit_web_view_set_zoom_level(view_.get(), 1.0); }

bool TCppWebBrowser::HasFocus() const { return gtk_widget_has_focus(GTK_WIDGET(view_.get())); }

}  // namespace platform
