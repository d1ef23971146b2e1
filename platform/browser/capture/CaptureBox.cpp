/*
 * Asks one Allow or Block question and hands the answer to a callback at most once. A response and
 * the box's destruction both end in Answer, which empties the callback before calling it, so
 * whichever comes second finds nothing to call.
 */
#include "platform/browser/capture/CaptureBox.h"

#include "platform/base/UserTexts.h"

namespace platform {

CaptureBox::CaptureBox(Gtk::Window* parent, const std::string& question,
                       std::function<void(bool allowed, bool chosen)> answered,
                       const std::string& title)
    : Gtk::MessageDialog(question, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true),
      group_(*this),
      answered_(std::move(answered)) {
  if (parent != nullptr) {
    set_transient_for(*parent);
  }
  set_title(title);
  add_button(texts::kBlock, Gtk::RESPONSE_REJECT);
  add_button(texts::kAllow, Gtk::RESPONSE_ACCEPT);
  set_default_response(Gtk::RESPONSE_REJECT);
}

CaptureBox::~CaptureBox() { Answer(false, false); }

void CaptureBox::on_response(int response) {
  hide();
  // Escape or closing the box gives neither ACCEPT nor REJECT, so both values are false. Nothing
  // of the box is touched after this call.
  Answer(response == Gtk::RESPONSE_ACCEPT,
         response == Gtk::RESPONSE_ACCEPT || response == Gtk::RESPONSE_REJECT);
}

void CaptureBox::Answer(bool allowed, bool chosen) {
  if (answered_) {
    // Taken out first: the answer may destroy the box.
    auto answered = std::move(answered_);
    answered_ = nullptr;
    answered(allowed, chosen);
  }
}

}  // namespace platform
