#pragma once

#include "platform/base/OwnWindowGroup.h"

#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

namespace platform {

// The question whether the pages may use the user's camera or microphone,
// in a box above the window: it names who would use them ("zolvatxchange.com
// wants to use your camera"), and Block is what Escape, closing the box or
// Enter answer.
class CaptureBox : public Gtk::MessageDialog {
 public:
  // answered: told once, with the user's answer.
  CaptureBox(Gtk::Window* parent, const std::string& question,
             std::function<void(bool allowed)> answered);
  CaptureBox(const CaptureBox&) = delete;
  CaptureBox& operator=(const CaptureBox&) = delete;
  ~CaptureBox() override;

 protected:
  void on_response(int response) override;

 private:
  void Answer(bool allowed);

  OwnWindowGroup group_;
  std::function<void(bool)> answered_;
};

}  // namespace platform
