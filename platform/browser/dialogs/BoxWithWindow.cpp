#include "platform/browser/dialogs/BoxWithWindow.h"

namespace platform {

BoxWithWindow::BoxWithWindow(Gtk::Window& parent, Gtk::Window& box,
                             std::function<bool()> stillAsked)
    : box_(box), stillAsked_(std::move(stillAsked)) {
  hidden_ = parent.signal_hide().connect(sigc::mem_fun(*this, &BoxWithWindow::OnParentHidden));
  shown_ = parent.signal_show().connect(sigc::mem_fun(*this, &BoxWithWindow::OnParentShown));
  // Shown while its window is in the tray, the box would stand alone on the
  // screen; the page waits for its answer until the window is back.
  if (parent.get_visible()) {
    Present();
  } else {
    waiting_ = true;
  }
}

BoxWithWindow::~BoxWithWindow() {
  hidden_.disconnect();
  shown_.disconnect();
}

void BoxWithWindow::OnParentHidden() {
  if (box_.get_visible()) {
    waiting_ = true;
    box_.hide();
  }
}

void BoxWithWindow::OnParentShown() {
  if (waiting_ && stillAsked_()) {
    Present();
  }
  waiting_ = false;
}

void BoxWithWindow::Present() {
  // The window manager minimizes a box with its window; GTK keeps that
  // state through hide(), and the box would come back minimized.
  box_.deiconify();
  box_.present();
}

}  // namespace platform
