#include "platform/browser/panes/PopupWindow.h"

#include "platform/base/TopLevelWindow.h"
#include "platform/base/UserTexts.h"
#include "platform/browser/commands/PageCommands.h"
#include "platform/glib/CallbackGuard.h"

#include <gdkmm/monitor.h>
#include <glibmm/main.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

// What the engine reports as the window's size when the page asked for
// none: its smallest window for a link or the context menu.
constexpr int kEngineMinimum = 100;
// How far down and right of its opener's corner a popup opens.
constexpr int kOffset = 40;
// How long a hidden popup waits for the engine to report the download its
// load became; one it never reports is not coming.
constexpr unsigned int kDownloadWaitSeconds = 30;

// A page with no host of its own (about:blank, written by its opener) is
// the site's: only the site's documents open windows of ours.
std::string HostOf(const char* uri, const Site& site) {
  const std::string host = Site::HostOf(uri);
  return host.empty() ? site.Domain() : host;
}

// The name the popups' zoom is kept under.
constexpr const char* kZoomName = "popups";

}  // namespace

PopupWindow::PopupWindow(WebKitWebView* opener, const ViewServices& services, PopupOpener& popups,
                         Gdk::Rectangle defaultSize)
    : site_(services.site),
      defaultSize_(defaultSize),
      opener_(WindowOf(opener)),
      view_(CreateView(opener)),
      handlers_(view_.get()),
      contextHandlers_(webkit_web_view_get_context(view_.get())),
      policy_(view_.get(), services, popups, PolicyHandlers()),
      zoom_(view_.get(), services.settings, kZoomName),
      findBar_(view_.get()),
      printing_(view_.get(), services.site, services.stored),
      // The service is in the window that opened this one: back to it is
      // this window's end.
      strip_(view_.get(), services.site, findBar_.Widget(), [this] { Close(); }),
      progress_(view_.get(), strip_.Widget(), services.stored),
      picture_(view_.get()),
      mouse_(view_.get(), [this](PageCommand command) { RunCommand(command); }),
      seen_(view_.get()),
      visibility_(*this, [this](bool seen) { seen_.Set(seen); }) {
  add(progress_.Widget());
  ShowCaption();
  handlers_.Connect("ready-to-show", G_CALLBACK(&PopupWindow::OnReadyToShow), this);
  handlers_.Connect("close", G_CALLBACK(&PopupWindow::OnClose), this);
  handlers_.Connect("notify::title", G_CALLBACK(&PopupWindow::OnCaptionChanged), this);
  handlers_.Connect("notify::uri", G_CALLBACK(&PopupWindow::OnCaptionChanged), this);
  contextHandlers_.Connect("download-started", G_CALLBACK(&PopupWindow::OnDownloadStarted), this);
}

PopupWindow::Opener PopupWindow::WindowOf(WebKitWebView* opener) {
  Opener found;
  Gtk::Window* window = TopLevelWindowOf(GTK_WIDGET(opener));
  if (window == nullptr || !window->get_realized()) {
    return found;
  }
  window->get_window()->get_frame_extents(found.frame);
  window->get_display()->get_monitor_at_window(window->get_window())->get_workarea(found.area);
  found.width = window->get_width();
  found.height = window->get_height();
  found.known = true;
  return found;
}

GObjectPtr<WebKitWebView> PopupWindow::CreateView(WebKitWebView* opener) {
  // A related view shares the opener's session and web process; settings
  // are not inherited, so they are passed on.
  return RetainGObject(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                   webkit_web_view_get_settings(opener), nullptr)));
}

void PopupWindow::OnReadyToShow(WebKitWebView*, gpointer self) {
  // Shown at once, before its page is known: a load in a view that is not
  // yet on the screen was seen to stall for seconds.
  Guarded([&] { static_cast<PopupWindow*>(self)->ShowPage(); });
}

ViewPolicy::OwnerHandlers PopupWindow::PolicyHandlers() {
  return {.loadChanged =
              [this](WebKitLoadEvent event) {
                if (event == WEBKIT_LOAD_COMMITTED) {
                  showedPage_ = true;
                  picture_.PageCommitted();
                  strip_.PageCommitted();
                  findBar_.PageChanged();
                }
              },
          .loadFailed = [this](const GError* error) { LoadFailed(error); },
          .processTerminated = [this] { picture_.PageEnded(); }};
}

void PopupWindow::LoadFailed(const GError* error) {
  // The engine stops a load it hands to the downloads this way.
  const bool download = g_error_matches(
      error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  if (download && !showedPage_) {
    EndAsDownload();
  }
}

void PopupWindow::Close() {
  hide();
  closed_.emit();
}

void PopupWindow::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  Guarded([&] {
    auto* popup = static_cast<PopupWindow*>(self);
    if (webkit_download_get_web_view(download) != popup->view_.get()) {
      return;
    }
    popup->downloadStarted_ = true;
    if (popup->endedAsDownload_) {
      popup->Close();
    }
  });
}

void PopupWindow::EndAsDownload() {
  endedAsDownload_ = true;
  hide();
  // The engine may report the download before or after the load ends.
  if (downloadStarted_) {
    Close();
    return;
  }
  Glib::signal_timeout().connect_seconds(sigc::mem_fun(*this, &PopupWindow::GiveUpOnDownload),
                                         kDownloadWaitSeconds);
}

bool PopupWindow::GiveUpOnDownload() {
  Close();
  return false;
}

void PopupWindow::OnClose(WebKitWebView*, gpointer self) {
  Guarded([&] { static_cast<PopupWindow*>(self)->Close(); });
}

void PopupWindow::OnCaptionChanged(WebKitWebView*, GParamSpec*, gpointer self) {
  Guarded([&] { static_cast<PopupWindow*>(self)->ShowCaption(); });
}

void PopupWindow::ShowPage() {
  if (shown_ || endedAsDownload_) {
    return;
  }
  shown_ = true;
  Place();
  if (away_) {
    tucked_ = true;  // Ready while the program is in the tray: shown when it is back.
    return;
  }
  present();
}

void PopupWindow::TuckAway() {
  away_ = true;
  if (get_visible()) {
    tucked_ = true;
    hide();
  }
}

void PopupWindow::BringBack() {
  away_ = false;
  if (!tucked_ || endedAsDownload_) {
    return;
  }
  tucked_ = false;
  // GTK keeps a minimized window's state through hide(): shown without
  // deiconify() first, it would be mapped minimized.
  deiconify();
  show();
  // Over the program's window, which came to the front before it: mapped
  // again, a window keeps its old place in the stack, under it.
  get_window()->raise();
}

Gdk::Rectangle PopupWindow::Size() const {
  GdkRectangle asked{0, 0, 0, 0};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()), &asked);
  // For window.open without a size the engine reports its opener's window.
  const bool openersSize = asked.width == opener_.width && asked.height == opener_.height;
  const bool minimum = asked.width <= kEngineMinimum && asked.height <= kEngineMinimum;
  if (openersSize || minimum) {
    return defaultSize_;
  }
  return {0, 0, asked.width, asked.height};
}

void PopupWindow::Place() {
  const Gdk::Rectangle size = Size();
  if (!opener_.known) {
    set_default_size(size.get_width(), size.get_height());
    return;
  }
  const Gdk::Rectangle& frame = opener_.frame;
  const Gdk::Rectangle& area = opener_.area;
  // Room for a frame like the opener's: the whole window on the screen.
  const int decorationWidth = frame.get_width() - opener_.width;
  const int decorationHeight = frame.get_height() - opener_.height;
  const int width = std::min(size.get_width(), area.get_width() - decorationWidth);
  const int height = std::min(size.get_height(), area.get_height() - decorationHeight);
  const int x = std::clamp(frame.get_x() + kOffset, area.get_x(),
                           area.get_x() + area.get_width() - width - decorationWidth);
  const int y = std::clamp(frame.get_y() + kOffset, area.get_y(),
                           area.get_y() + area.get_height() - height - decorationHeight);
  set_default_size(width, height);
  move(x, y);
}

void PopupWindow::ShowCaption() {
  // Always the host first, then the page's title: no page can caption a
  // window with the service's name alone, nor push the host off the end
  // that a window manager cuts from a caption too long for its title bar.
  const char* title = webkit_web_view_get_title(view_.get());
  const std::string host = HostOf(webkit_web_view_get_uri(view_.get()), site_);
  set_title(title != nullptr && *title != '\0' ? host + texts::kBetweenHostAndTitle + title : host);
}

bool PopupWindow::on_delete_event(GdkEventAny*) {
  Close();
  return true;  // The window is ours to destroy, once this event is over.
}

bool PopupWindow::on_key_press_event(GdkEventKey* event) {
  const auto command = page_commands::CommandOf(event);
  if (command.has_value() && RunCommand(*command)) {
    return true;
  }
  return Gtk::Window::on_key_press_event(event);
}

bool PopupWindow::RunCommand(PageCommand command) {
  // A popup has no home page: Alt+Home is left to the page.
  if (command == PageCommand::Find) {
    findBar_.Open();
    return true;
  }
  if (command == PageCommand::Print) {
    printing_.Print();
    return true;
  }
  return page_commands::Run(view_.get(), command);
}

}  // namespace platform
