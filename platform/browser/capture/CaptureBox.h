#pragma once

#include "platform/base/OwnWindowGroup.h"
#include "platform/base/UserTexts.h"

#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

namespace platform {

// The question whether the pages may use the user's camera or microphone,
// in a box above the window: it names who would use them ("zolvatxchange.com
// wants to use your camera"). Enter answers Block; Escape or closing the
// box refuse too, but choose nothing. Other questions of a page's that are
// answered Allow or Block (more downloads) are asked in it under their own
// title.
class CaptureBox : public Gtk::MessageDialog {
 public:
  // answered: told once, with the answer, and whether the user chose it
  // with a button.
  CaptureBox(Gtk::Window* parent, const std::string& question,
             std::function<void(bool allowed, bool chosen)> answered,
             const std::string& title = texts::kCaptureTitle);
  CaptureBox(const CaptureBox&) = delete;
  CaptureBox& operator=(const CaptureBox&) = delete;
  ~CaptureBox() override;

 protected:
  void on_response(int response) override;

 private:
  void Answer(bool allowed, bool chosen);

  OwnWindowGroup group_;
  std::function<void(bool, bool)> answered_;
};

}  // namespace platform
