#include "platform/browser/notifications/SiteNotifications.h"

#include "platform/base/TopLevelWindow.h"
#include "platform/desktop/PresentWindow.h"
#include "platform/glib/CallbackGuard.h"

#include <glibmm/main.h>

#include <algorithm>

namespace platform {

namespace {

using SecurityOriginPtr = CPtr<WebKitSecurityOrigin, webkit_security_origin_unref>;

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

SiteNotifications::SiteNotifications(WebKitWebContext* context, const Site& site,
                                     NotificationService::Sender sender)
    : siteOrigin_(site.Origin()),
      contextHandlers_(context),
      service_(std::move(sender), {[this](guint32 id) { OnServiceClicked(id); },
                                   [this](guint32 id) { OnServiceClosed(id); }}) {
  contextHandlers_.Connect("initialize-notification-permissions",
                           G_CALLBACK(&SiteNotifications::OnInitializePermissions), this);
}

SiteNotifications::~SiteNotifications() {
  replacedClose_.disconnect();
  CloseReplaced();
  for (const auto& [key, shown] : shown_) {
    if (shown.id != 0) {
      service_.Close(shown.id);
    }
  }
}

void SiteNotifications::OnInitializePermissions(WebKitWebContext* context, gpointer self) {
  Guarded([&] {
    // Asked for each new web process; an origin on the list is granted in
    // it before any of its pages runs.
    const SecurityOriginPtr origin(webkit_security_origin_new_for_uri(
        static_cast<SiteNotifications*>(self)->siteOrigin_.c_str()));
    GList allowed{origin.get(), nullptr, nullptr};
    webkit_web_context_initialize_notification_permissions(context, &allowed, nullptr);
  });
}

void SiteNotifications::Show(WebKitWebView* view, WebKitNotification* notification) {
  const guint64 key = webkit_notification_get_id(notification);
  if (shown_.contains(key)) {
    return;
  }
  Shown& shown = shown_[key];
  shown.notification = RetainGObject(notification);
  shown.view = RetainGObject(view);
  shown.handlers = std::make_unique<SignalHandlers>(notification);
  shown.handlers->Connect("closed", G_CALLBACK(&SiteNotifications::OnClosed), this);
  const auto unanswered = unanswered_.find(TextOf(webkit_notification_get_tag(notification)));
  if (unanswered != unanswered_.end()) {
    // Sent now, it would show beside the one it replaces for a moment.
    shown_[unanswered->second].successor = key;
    unanswered_.erase(unanswered);
    return;
  }
  Send(key, TakeReplaced(webkit_notification_get_tag(notification)));
}

void SiteNotifications::Send(guint64 key, guint32 replaces) {
  WebKitNotification* notification = shown_[key].notification.get();
  service_.Notify({TextOf(webkit_notification_get_title(notification)),
                   TextOf(webkit_notification_get_body(notification))},
                  replaces, [this, key](guint32 id) { OnShown(key, id); });
}

void SiteNotifications::OnShown(guint64 key, guint32 id) {
  const auto shown = shown_.find(key);
  if (shown == shown_.end()) {
    return;
  }
  if (shown->second.closed) {
    HandOn(shown, id);
    return;
  }
  shown->second.id = id;
}

void SiteNotifications::HandOn(ShownMap::iterator closed, guint32 id) {
  const guint64 successor = closed->second.successor;
  const std::string tag = TextOf(webkit_notification_get_tag(closed->second.notification.get()));
  const auto unanswered = unanswered_.find(tag);
  if (unanswered != unanswered_.end() && unanswered->second == closed->first) {
    unanswered_.erase(unanswered);
  }
  shown_.erase(closed);
  const auto next = shown_.find(successor);
  if (successor == 0 || next == shown_.end()) {
    service_.Close(id);
  } else if (next->second.closed) {
    HandOn(next, id);  // Closed in turn before it was sent: the one after it.
  } else {
    Send(successor, id);
  }
}

void SiteNotifications::OnClosed(WebKitNotification* notification, gpointer self) {
  Guarded([&] { static_cast<SiteNotifications*>(self)->Closed(notification); });
}

void SiteNotifications::Closed(WebKitNotification* notification) {
  const auto shown = shown_.find(webkit_notification_get_id(notification));
  if (shown == shown_.end()) {
    return;
  }
  const guint32 id = shown->second.id;
  const std::string tag = TextOf(webkit_notification_get_tag(notification));
  if (id == 0) {
    // Closed as soon as the service says which one it is.
    shown->second.closed = true;
    shown->second.handlers.reset();
    if (!tag.empty()) {
      unanswered_[tag] = shown->first;
    }
    return;
  }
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

guint32 SiteNotifications::TakeReplaced(const char* tag) {
  const auto replaced = replaced_.find(TextOf(tag));
  if (replaced == replaced_.end()) {
    return 0;
  }
  const guint32 id = replaced->second;
  replaced_.erase(replaced);
  return id;
}

void SiteNotifications::CloseReplaced() {
  for (const auto& [tag, id] : replaced_) {
    service_.Close(id);
  }
  replaced_.clear();
}

SiteNotifications::ShownMap::iterator SiteNotifications::FindById(guint32 id) {
  return std::find_if(shown_.begin(), shown_.end(),
                      [&](const auto& shown) { return id != 0 && shown.second.id == id; });
}

void SiteNotifications::OnServiceClicked(guint32 id) {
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

void SiteNotifications::BringForward(WebKitWebView* view) {
  Gtk::Window* window = TopLevelWindowOf(GTK_WIDGET(view));
  // A window in the tray is hidden; only the tray icon brings it back. The
  // main window is back already: this brings a popup above it.
  if (window != nullptr && window->get_visible()) {
    PresentWindow(*window, GDK_CURRENT_TIME);
  }
}

void SiteNotifications::OnServiceClosed(guint32 id) {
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
