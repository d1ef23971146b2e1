#include "platform/browser/panes/LoadProgress.h"

#include "platform/base/Exception.h"
#include "platform/glib/CallbackGuard.h"

#include <gtkmm/cssprovider.h>

namespace platform {

namespace {

constexpr const char* kDescription = "bars/LoadProgress.ui";
constexpr const char* kStyle = "bars/LoadProgress.css";
constexpr const char* kLineName = "LoadProgress";
// The desktop's pointer for "busy, but you may go on": an arrow with a
// spinner, as browsers show while a page loads.
constexpr const char* kBusyPointer = "progress";

}  // namespace

LoadProgress::LoadProgress(WebKitWebView* view, Gtk::Widget& content, const Resources& stored)
    : view_(view), line_(LoadLine(stored)), viewHandlers_(view) {
  overlay_.add(content);
  overlay_.add_overlay(line_);
  overlay_.set_overlay_pass_through(line_, true);
  overlay_.show();
  viewHandlers_.Connect("notify::is-loading", G_CALLBACK(&LoadProgress::OnLoadState), this);
  viewHandlers_.Connect("notify::estimated-load-progress", G_CALLBACK(&LoadProgress::OnLoadState),
                        this);
  viewHandlers_.Connect("realize", G_CALLBACK(&LoadProgress::OnRealize), this);
  WatchPointer();
  Update();
}

Gtk::ProgressBar& LoadProgress::LoadLine(const Resources& stored) {
  description_ = stored.Load("load progress line", kDescription,
                             [](auto& path) { return Gtk::Builder::create_from_resource(path); });
  Gtk::ProgressBar* line = nullptr;
  description_->get_widget(kLineName, line);
  if (line == nullptr) {
    throw Exception("No \"" + std::string(kLineName) + "\" progress bar in " +
                    stored.PathOf(kDescription));
  }
  auto style = Gtk::CssProvider::create();
  stored.Load("style sheet", kStyle, [&](auto& path) { return style->load_from_resource(path); });
  line->get_style_context()->add_provider(style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  return *line;
}

void LoadProgress::OnLoadState(WebKitWebView*, GParamSpec*, gpointer self) {
  Guarded([&] { static_cast<LoadProgress*>(self)->Update(); });
}

void LoadProgress::Update() {
  const bool loading = webkit_web_view_is_loading(view_) != FALSE;
  if (loading) {
    line_.set_fraction(webkit_web_view_get_estimated_load_progress(view_));
    line_.show();
  } else {
    line_.hide();
  }
  if (loading != loading_) {
    loading_ = loading;
    if (loading) {
      ShowBusyPointer();
    } else {
      GiveBackPagePointer();
    }
  }
}

void LoadProgress::OnRealize(GtkWidget*, gpointer self) {
  Guarded([&] { static_cast<LoadProgress*>(self)->WatchPointer(); });
}

void LoadProgress::WatchPointer() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (window == nullptr) {
    return;  // Once the view is realized.
  }
  windowHandlers_.emplace(window);
  windowHandlers_->Connect("notify::cursor", G_CALLBACK(&LoadProgress::OnPointerSet), this);
  if (loading_) {
    ShowBusyPointer();
  }
}

void LoadProgress::OnPointerSet(GdkWindow* window, GParamSpec*, gpointer self) {
  // The engine sets the page's pointer on the view's window as the pointer
  // moves over the page (its PageClientImpl::setCursor), the page that is
  // being left included: while the load runs, the busy one goes back over
  // it, and the page's is kept for the end of the load.
  Guarded([&] {
    auto* progress = static_cast<LoadProgress*>(self);
    GdkCursor* shown = gdk_window_get_cursor(window);
    if (progress->loading_ && shown != progress->busy_.get()) {
      progress->ShowBusyPointer();
    }
  });
}

void LoadProgress::ShowBusyPointer() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (window == nullptr) {
    return;
  }
  GdkCursor* shown = gdk_window_get_cursor(window);
  if (shown != busy_.get()) {
    pagePointer_.reset(shown != nullptr ? GDK_CURSOR(g_object_ref(shown)) : nullptr);
  }
  gdk_window_set_cursor(window, BusyPointer());
}

void LoadProgress::GiveBackPagePointer() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (window != nullptr) {
    // None: the window's parent's, the plain arrow, until the page sets one.
    gdk_window_set_cursor(window, pagePointer_.get());
  }
  pagePointer_.reset();
}

GdkCursor* LoadProgress::BusyPointer() {
  if (!busy_) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(view_));
    GdkCursor* named = gdk_cursor_new_from_name(display, kBusyPointer);
    // A cursor theme without it: the X server's own watch.
    busy_.reset(named != nullptr ? named : gdk_cursor_new_for_display(display, GDK_WATCH));
  }
  return busy_.get();
}

}  // namespace platform
