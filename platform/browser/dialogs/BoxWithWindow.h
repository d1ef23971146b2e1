#pragma once

#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <functional>

namespace platform {

// Keeps a page's box with the window it is over: shown at once while the
// window is on the screen, else once the window is back from the tray and
// has drawn its pages, so that the box comes over the page that asks;
// hidden when the window goes into the tray, and back with it. A box
// answered meanwhile stays hidden.
class BoxWithWindow {
 public:
  BoxWithWindow(Gtk::Window& parent, Gtk::Window& box, std::function<bool()> stillAsked);
  BoxWithWindow(const BoxWithWindow&) = delete;
  BoxWithWindow& operator=(const BoxWithWindow&) = delete;
  ~BoxWithWindow();

 private:
  void OnParentHidden();
  void OnParentShown();
  bool OnParentDrawn(const Cairo::RefPtr<Cairo::Context>& cr);
  bool PresentIfAsked();
  void Present();

  Gtk::Window& parent_;
  Gtk::Window& box_;
  std::function<bool()> stillAsked_;
  sigc::connection hidden_;
  sigc::connection shown_;
  // Back from the tray, until the window has drawn and that is on the
  // screen.
  sigc::connection drawn_;
  sigc::connection afterDrawn_;
  // Hidden with its window, or not yet shown: to be shown when it is back.
  bool waiting_ = false;
};

}  // namespace platform
