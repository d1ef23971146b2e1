/*
 * Each press opens a fresh allowance of one opening and one download, with the actor unknown until
 * the web process's message names it. The Take methods then spend these allowances, and a refused
 * call changes nothing. Whether another site was used is kept apart from them and outlives later
 * presses.
 */
#include "platform/browser/site/UserActions.h"

#include "platform/browser/site/FrameMessages.h"

#include <cstring>
#include <utility>

namespace platform {

UserActions::UserActions(WebKitWebView* view) : handlers_(view) {
  // Before the view hands the press on to its page.
  handlers_.Connect("button-press-event", G_CALLBACK(&UserActions::OnPress), this);
  handlers_.Connect("key-press-event", G_CALLBACK(&UserActions::OnPress), this);
  handlers_.Connect("user-message-received", G_CALLBACK(&UserActions::OnMessage), this);
}

gboolean UserActions::OnPress(GtkWidget*, GdkEvent*, gpointer self) {
  auto* actions = static_cast<UserActions*>(self);
  actions->latest_ = Actor::Unknown;
  actions->acted_ = true;
  actions->opened_ = false;
  actions->downloaded_ = false;
  return FALSE;
}

bool UserActions::TakeOpening() {
  if (!acted_ || opened_) {
    return false;
  }
  opened_ = true;
  return true;
}

bool UserActions::TakeDownload() {
  // Stricter than TakeOpening: between the press and its message the actor is still Unknown, which
  // refuses a download but not an opening.
  if (!acted_ || latest_ != Actor::Site || downloaded_) {
    return false;
  }
  downloaded_ = true;
  return true;
}

bool UserActions::TakeUseOfOtherSite() { return std::exchange(otherSiteUsed_, false); }

gboolean UserActions::OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  if (std::strcmp(webkit_user_message_get_name(message), frames::kUserAction) != 0) {
    return FALSE;
  }
  GVariant* site = webkit_user_message_get_parameters(message);
  auto* actions = static_cast<UserActions*>(self);
  // A missing or non-boolean parameter counts as another site's.
  const bool bySite = site != nullptr && g_variant_is_of_type(site, G_VARIANT_TYPE_BOOLEAN) &&
                      g_variant_get_boolean(site) != FALSE;
  actions->latest_ = bySite ? Actor::Site : Actor::OtherSite;
  // Sticky: an action in another site's document followed by one in the site's still leaves true,
  // until TakeUseOfOtherSite resets it.
  actions->otherSiteUsed_ = actions->otherSiteUsed_ || !bySite;
  return TRUE;
}

}  // namespace platform
