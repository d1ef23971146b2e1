#pragma once

#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <cstddef>
#include <functional>

namespace platform {

// Asked when the user closes the program's window while downloads run:
// "Cancel N downloads and quit?", with Quit and Keep downloading, the
// latter the default, so that a stray Return loses nothing. Titled as the
// window is, with the program's name.
class QuitQuestion : public Gtk::MessageDialog {
 public:
  QuitQuestion(Gtk::Window& over, std::size_t running, std::function<void()> quit);
  QuitQuestion(const QuitQuestion&) = delete;
  QuitQuestion& operator=(const QuitQuestion&) = delete;

  static std::string Text(std::size_t running);

 protected:
  void on_response(int response) override;

 private:
  std::function<void()> quit_;
};

}  // namespace platform
