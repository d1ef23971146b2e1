#include "platform/browser/dialogs/BoxWithWindow.h"

#include <glibmm/main.h>

namespace platform {

BoxWithWindow::BoxWithWindow(Gtk::Window& parent, Gtk::Window& box,
                             std::function<bool()> stillAsked)
    : parent_(parent), box_(box), stillAsked_(std::move(stillAsked)) {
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
  drawn_.disconnect();
  afterDrawn_.disconnect();
}

void BoxWithWindow::OnParentHidden() {
  // Gone again before the box came.
  if (drawn_.connected() || afterDrawn_.connected()) {
    drawn_.disconnect();
    afterDrawn_.disconnect();
    waiting_ = true;
  }
  if (box_.get_visible()) {
    waiting_ = true;
    box_.hide();
  }
}

void BoxWithWindow::OnParentShown() {
  if (waiting_ && stillAsked_()) {
    // Just mapped, the window has drawn nothing yet: the box would come
    // over an empty window, its pages drawn after it.
    drawn_ =
        parent_.signal_draw().connect(sigc::mem_fun(*this, &BoxWithWindow::OnParentDrawn), true);
  }
  waiting_ = false;
}

bool BoxWithWindow::OnParentDrawn(const Cairo::RefPtr<Cairo::Context>&) {
  drawn_.disconnect();
  // The frame reaches the screen as the drawing ends, after this handler.
  afterDrawn_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &BoxWithWindow::PresentIfAsked));
  return false;  // The window's drawing goes on.
}

bool BoxWithWindow::PresentIfAsked() {
  if (stillAsked_()) {
    Present();
  }
  return false;  // Once.
}

void BoxWithWindow::Present() {
  // The window manager minimizes a box with its window; GTK keeps that
  // state through hide(), and the box would come back minimized.
  box_.deiconify();
  box_.present();
}

}  // namespace platform
