/*
 * Builds the question from the number of running downloads and runs the stored quit callback only
 * when the answer is Quit.
 */
#include "platform/downloads/QuitQuestion.h"

#include "platform/base/UserTexts.h"
#include "platform/base/WholeTitle.h"

#include <string>

namespace platform {

QuitQuestion::QuitQuestion(Gtk::Window& over, std::size_t running, std::function<void()> quit)
    : Gtk::MessageDialog(over, Text(running), false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE,
                         true),
      quit_(std::move(quit)) {
  set_title(over.get_title());
  WholeTitle::Fit(*this);
  add_button(texts::kKeepDownloading, Gtk::RESPONSE_CANCEL);
  add_button(texts::kQuit, Gtk::RESPONSE_ACCEPT);
  set_default_response(Gtk::RESPONSE_CANCEL);
}

// The number stands between two fixed texts; 1 takes the singular ending, 3 the plural one.
std::string QuitQuestion::Text(std::size_t running) {
  return texts::kCancelDownloadsStart + std::to_string(running) +
         (running == 1 ? texts::kCancelOneDownloadEnd : texts::kCancelDownloadsEnd);
}

// Closing the dialog also arrives here, as a response other than ACCEPT, and so just hides it.
void QuitQuestion::on_response(int response) {
  hide();
  if (response == Gtk::RESPONSE_ACCEPT) {
    quit_();
  }
}

}  // namespace platform
