#pragma once

#include "platform/form/Resources.h"

#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>

#include <string>

namespace platform {

// The program's error box: the error icon, the message ending in a full
// stop, OK, and a title the window manager shows whole. The icon is the
// icon theme's, or the one stored with the program.
class ErrorBox : public Gtk::MessageDialog {
 public:
  ErrorBox(const Resources& stored, const std::string& title, const std::string& message,
           bool modal);
  ErrorBox(const ErrorBox&) = delete;
  ErrorBox& operator=(const ErrorBox&) = delete;

 private:
  void ShowIcon(const Resources& stored);

  Gtk::Image icon_;
};

}  // namespace platform
