/*
 * Launches the default program for a URI without waiting, and reports a failure when the result
 * arrives in OnLaunched.
 */
#include "platform/browser/UserBrowser.h"

#include "platform/glib/GLibPtr.h"

#include <gdk/gdk.h>

#include <iostream>

namespace platform {

void UserBrowser::Open(const char* uri) {
  // The display's context tells the program it starts where to show itself.
  GdkDisplay* display = gdk_display_get_default();
  // Without a display the launch goes ahead with no context.
  const GObjectPtr<GdkAppLaunchContext> context(
      display != nullptr ? gdk_display_get_app_launch_context(display) : nullptr);
  // The launch outlives this call, so OnLaunched gets its own copy of the address, which it frees
  // on success and failure alike.
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(context.get()), nullptr,
                                          &UserBrowser::OnLaunched, g_strdup(uri));
}

void UserBrowser::OnLaunched(GObject*, GAsyncResult* result, gpointer uri) {
  const CharPtr address(static_cast<gchar*>(uri));
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    const ErrorPtr failure(error);
    std::cerr << g_get_prgname() << ": cannot open " << address.get() << " in the default program ("
              << failure->message << ")\n";
  }
}

}  // namespace platform
