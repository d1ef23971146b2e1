#include "platform/browser/DesktopNotifications.h"

#include "platform/glib/CallbackGuard.h"

#include <gdk/gdkx.h>
#include <glibmm/main.h>

#include <algorithm>

namespace platform {

namespace {

using SecurityOriginPtr = CPtr<WebKitSecurityOrigin, webkit_security_origin_unref>;

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

DesktopNotifications::DesktopNotifications(WebKitWebContext* context, const Site& site,
                                           FreedesktopNotifications::Sender sender)
    : siteOrigin_(site.Origin()),
      contextHandlers_(context),
      service_(std::move(sender), {[this](guint32 id) { OnServiceClicked(id); },
                                   [this](guint32 id) { OnServiceClosed(id); }}) {
  contextHandlers_.Connect("initialize-notification-permissions",
                           G_CALLBACK(&DesktopNotifications::OnInitializePermissions), this);
}

DesktopNotifications::~DesktopNotifications() {
  replacedClose_.disconnect();
  CloseReplaced();
  for (const auto& [key, shown] : shown_) {
    if (shown.id != 0) {
      service_.Close(shown.id);
    }
  }
}

void DesktopNotifications::OnInitializePermissions(WebKitWebContext* context, gpointer self) {
  Guarded([&] {
    // Asked for each new web process; an origin on the list is granted in
    // it before any of its pages runs.
    const SecurityOriginPtr origin(webkit_security_origin_new_for_uri(
        static_cast<DesktopNotifications*>(self)->siteOrigin_.c_str()));
    GList allowed{origin.get(), nullptr, nullptr};
    webkit_web_context_initialize_notification_permissions(context, &allowed, nullptr);
  });
}

void DesktopNotifications::Show(WebKitWebView* view, WebKitNotification* notification) {
  const guint64 key = webkit_notification_get_id(notification);
  if (shown_.contains(key)) {
    return;
  }
  Shown& shown = shown_[key];
  shown.notification = RetainGObject(notification);
  shown.view = RetainGObject(view);
  shown.handlers = std::make_unique<SignalHandlers>(notification);
  shown.handlers->Connect("closed", G_CALLBACK(&DesktopNotifications::OnClosed), this);
  const guint32 replaces = TakeReplaced(webkit_notification_get_tag(notification));
  service_.Notify({TextOf(webkit_notification_get_title(notification)),
                   TextOf(webkit_notification_get_body(notification))},
                  replaces, [this, key](guint32 id) { OnShown(key, id); });
}

void DesktopNotifications::OnShown(guint64 key, guint32 id) {
  const auto shown = shown_.find(key);
  if (shown == shown_.end()) {
    return;
  }
  if (shown->second.closed) {
    service_.Close(id);
    shown_.erase(shown);
    return;
  }
  shown->second.id = id;
}

void DesktopNotifications::OnClosed(WebKitNotification* notification, gpointer self) {
  Guarded([&] { static_cast<DesktopNotifications*>(self)->Closed(notification); });
}

void DesktopNotifications::Closed(WebKitNotification* notification) {
  const auto shown = shown_.find(webkit_notification_get_id(notification));
  if (shown == shown_.end()) {
    return;
  }
  const guint32 id = shown->second.id;
  if (id == 0) {
    // Closed as soon as the service says which one it is.
    shown->second.closed = true;
    shown->second.handlers.reset();
    return;
  }
  const std::string tag = TextOf(webkit_notification_get_tag(notification));
  shown_.erase(shown);
  if (tag.empty()) {
    service_.Close(id);
    return;
  }
  // The engine withdraws a notification just before it shows the next one
  // with the same tag.
  replaced_[tag] = id;
  if (!replacedClose_.connected()) {
    replacedClose_ = Glib::signal_idle().connect([this] {
      CloseReplaced();
      return false;
    });
  }
}

guint32 DesktopNotifications::TakeReplaced(const char* tag) {
  const auto replaced = replaced_.find(TextOf(tag));
  if (replaced == replaced_.end()) {
    return 0;
  }
  const guint32 id = replaced->second;
  replaced_.erase(replaced);
  return id;
}

void DesktopNotifications::CloseReplaced() {
  for (const auto& [tag, id] : replaced_) {
    service_.Close(id);
  }
  replaced_.clear();
}

DesktopNotifications::ShownMap::iterator DesktopNotifications::FindById(guint32 id) {
  return std::find_if(shown_.begin(), shown_.end(),
                      [&](const auto& shown) { return id != 0 && shown.second.id == id; });
}

void DesktopNotifications::OnServiceClicked(guint32 id) {
  const auto shown = FindById(id);
  if (shown == shown_.end()) {
    return;
  }
  // Kept: bringing the window back runs the toolkit, which may let the
  // engine close the notification meanwhile.
  const auto notification = RetainGObject(shown->second.notification.get());
  const auto view = RetainGObject(shown->second.view.get());
  // The window first, so that the page's click handler finds it shown and
  // may move the focus in it.
  clicked_.emit();
  BringForward(view.get());
  webkit_notification_clicked(notification.get());
}

void DesktopNotifications::BringForward(WebKitWebView* view) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A window in the tray is hidden; only the tray icon brings it back. The
  // main window is back already: this brings a popup above it.
  if (!GTK_IS_WINDOW(window) || !gtk_widget_get_visible(window)) {
    return;
  }
  guint32 time = GDK_CURRENT_TIME;
  GdkWindow* native = gtk_widget_get_window(window);
  if (native != nullptr && GDK_IS_X11_WINDOW(native)) {
    // Window managers refuse activation with no time as focus stealing; the
    // click on the notification is the user's, made just now.
    time = gdk_x11_get_server_time(native);
  }
  gtk_window_present_with_time(GTK_WINDOW(window), time);
}

void DesktopNotifications::OnServiceClosed(guint32 id) {
  const auto shown = FindById(id);
  if (shown == shown_.end()) {
    return;
  }
  const auto notification = std::move(shown->second.notification);
  shown_.erase(shown);
  // Tells the page; our handler for it went with the entry.
  webkit_notification_close(notification.get());
}

}  // namespace platform
