#pragma once

#include <gio/gio.h>

namespace platform {

// The user's own programs for the addresses the program's windows do not
// show: the default web browser for pages of other sites, the default
// programs of mailto: and tel: addresses.
class UserBrowser {
 public:
  // Hands the address to the desktop's default program for its scheme and
  // returns at once; a failure is reported on the standard error.
  static void Open(const char* uri);

 private:
  static void OnLaunched(GObject*, GAsyncResult* result, gpointer uri);
};

}  // namespace platform
