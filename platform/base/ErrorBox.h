#pragma once

#include "platform/base/Resources.h"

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

  // The text shown for a message: a full stop is added unless the message
  // already ends in "." or in a character that sorts before it.
  static std::string WithFullStop(const std::string& message);

 private:
  void ShowIcon(const Resources& stored);

  Gtk::Image icon_;
};

}  // namespace platform
