/*
 * Answers two signals of a web view, a script dialog and a sign-in request, with a box above the
 * view's window. Each signal handler passes on to a Show method, whose result becomes the
 * signal's: true when a box took the request over, false to leave it to the engine. The last box
 * of each kind stays in its member until the next one replaces it.
 */
#include "platform/browser/PageDialogs.h"

#include "platform/glib/CallbackGuard.h"
#include "platform/glib/GLibPtr.h"

namespace platform {

PageDialogs::PageDialogs(WebKitWebView* view) : view_(view), handlers_(view) {
  handlers_.Connect("script-dialog", G_CALLBACK(&PageDialogs::OnScriptDialog), this);
  handlers_.Connect("authenticate", G_CALLBACK(&PageDialogs::OnAuthenticate), this);
}

gboolean PageDialogs::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  // Unhandled, the engine shows its own box in the pane.
  return Guarded(false, [&] { return static_cast<PageDialogs*>(self)->ShowScriptDialog(dialog); });
}

gboolean PageDialogs::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                     gpointer self) {
  return Guarded(false,
                 [&] { return static_cast<PageDialogs*>(self)->ShowAuthentication(request); });
}

bool PageDialogs::ShowScriptDialog(WebKitScriptDialog* dialog) {
  Gtk::Window* parent = Parent();
  if (parent == nullptr) {
    return false;
  }
  // A page waits on its dialog, so an earlier box is answered by now.
  script_ = std::make_unique<ScriptDialogBox>(*parent, dialog, Host());
  script_->present();
  return true;
}

bool PageDialogs::ShowAuthentication(WebKitAuthenticationRequest* request) {
  Gtk::Window* parent = Parent();
  // An answered box still sits in the member, so its presence alone does not mean busy. Replacing
  // an unanswered one would destroy it under the user.
  const bool busy = authentication_ != nullptr && !authentication_->IsAnswered();
  if (parent == nullptr || busy || !AuthenticationBox::Handles(request)) {
    return false;
  }
  authentication_ = std::make_unique<AuthenticationBox>(*parent, request);
  authentication_->present();
  return true;
}

Gtk::Window* PageDialogs::Parent() const {
  // A view outside any window gets itself or its topmost container here, hence the check.
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  return GTK_IS_WINDOW(toplevel) ? Glib::wrap(GTK_WINDOW(toplevel)) : nullptr;
}

std::string PageDialogs::Host() const {
  const UriPtr parsed = ParseUri(webkit_web_view_get_uri(view_));
  // A URI without a host, such as about:blank, leads to an empty title.
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  return host != nullptr ? host : "";
}

}  // namespace platform
