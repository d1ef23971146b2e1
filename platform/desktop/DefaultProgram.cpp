/*
 * Starts the desktop's default handler for an address asynchronously through GIO; a launch error
 * goes to the caller's handler or, in the one-argument form, to a warning.
 */
#include "platform/desktop/DefaultProgram.h"

#include "platform/base/Warning.h"

#include <gdkmm/applaunchcontext.h>
#include <gdkmm/display.h>
#include <giomm/appinfo.h>

namespace platform::default_program {

void Open(const std::string& uri, FailureHandler failed) {
  // The display's context tells the program it starts where to show itself.
  Glib::RefPtr<Gio::AppLaunchContext> context;
  if (auto display = Gdk::Display::get_default()) {
    context = display->get_app_launch_context();
  }
  Gio::AppInfo::launch_default_for_uri_async(
      uri, context, [failed = std::move(failed)](Glib::RefPtr<Gio::AsyncResult>& result) {
        try {
          Gio::AppInfo::launch_default_for_uri_finish(result);
        } catch (const Glib::Error& error) {
          failed(error.what());
        }
      });
}

void Open(const std::string& uri) {
  // The handler takes its own copy of uri, because it runs from the main loop after this call has
  // returned.
  Open(uri, [uri](const std::string& why) {
    Warn("cannot open " + uri + " in the default program (" + why + ")");
  });
}

}  // namespace platform::default_program
