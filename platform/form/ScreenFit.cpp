#include "platform/form/ScreenFit.h"

#include <gdkmm/monitor.h>

#include <glibmm/main.h>

#include <algorithm>

namespace platform {

namespace {

// How long a move asked of the window manager may take to show.
constexpr unsigned kAnswerTimeoutMs = 1000;

// The least move along one axis that brings [start, start + length) into
// [areaStart, areaStart + areaLength).
int LeastMoveAlong(int start, int length, int areaStart, int areaLength) {
  if (length > areaLength || start < areaStart) {
    return areaStart - start;
  }
  return std::min(0, areaStart + areaLength - (start + length));
}

}  // namespace

ScreenFit::ScreenFit(Gtk::Window& window, int left, int top)
    : window_(window), left_(left), top_(top) {
  // With north-west gravity a position is that of the frame's outer corner,
  // which is what the window manager is asked to keep.
  window_.set_gravity(Gdk::GRAVITY_NORTH_WEST);
  window_.move(left, top);
  // The frame's size is known once the window manager has framed the window.
  window_.signal_map_event().connect(sigc::mem_fun(*this, &ScreenFit::OnMap), true);
  window_.signal_set_focus().connect(sigc::mem_fun(*this, &ScreenFit::OnFocus), true);
}

void ScreenFit::ShowOnFocus(Gtk::Widget& widget, bool withAllAbove) {
  parts_.push_back({&widget, withAllAbove});
}

Gdk::Point ScreenFit::LeastMove(const Gdk::Rectangle& shown, const Gdk::Rectangle& area) {
  return {LeastMoveAlong(shown.get_x(), shown.get_width(), area.get_x(), area.get_width()),
          LeastMoveAlong(shown.get_y(), shown.get_height(), area.get_y(), area.get_height())};
}

bool ScreenFit::FrameOf(Gdk::Rectangle& frame) const {
  const auto window = window_.get_window();
  if (!window) {
    return false;
  }
  window->get_frame_extents(frame);
  return true;
}

Gdk::Rectangle ScreenFit::Heading(const Gdk::Rectangle& frame) {
  if (!asked_) {
    return frame;
  }
  if (frame.get_x() == asked_->get_x() && frame.get_y() == asked_->get_y()) {
    asked_.reset();
    return frame;
  }
  return {asked_->get_x(), asked_->get_y(), frame.get_width(), frame.get_height()};
}

void ScreenFit::MoveTo(int left, int top) {
  window_.move(left, top);
  asked_ = Gdk::Point(left, top);
  // A window manager that keeps the window elsewhere never answers.
  pending_.disconnect();
  pending_ = Glib::signal_timeout().connect(
      [this] {
        asked_.reset();
        return false;
      },
      kAnswerTimeoutMs);
}

bool ScreenFit::WorkAreaAt(const Gdk::Rectangle& place, Gdk::Rectangle& area) const {
  const auto monitor = window_.get_display()->get_monitor_at_point(
      place.get_x() + place.get_width() / 2, place.get_y() + place.get_height() / 2);
  if (!monitor) {
    return false;
  }
  monitor->get_workarea(area);
  return true;
}

bool ScreenFit::OnMap(GdkEventAny*) {
  Gdk::Rectangle frame;
  // Only the first map: the window comes back from the tray where it was.
  if (placed_ || !FrameOf(frame)) {
    return false;
  }
  placed_ = true;
  // From the window's place, whatever the window manager made of it: some
  // move a window that does not fit as they see fit.
  const Gdk::Rectangle atPlace(left_, top_, frame.get_width(), frame.get_height());
  Gdk::Rectangle area;
  if (!WorkAreaAt(atPlace, area)) {
    return false;
  }
  // Asked even where the frame seems to be already: the window manager may
  // still have a move of its own to carry out, or one asked before this.
  const Gdk::Point by = LeastMove(atPlace, area);
  MoveTo(left_ + by.get_x(), top_ + by.get_y());
  return false;
}

void ScreenFit::OnFocus(Gtk::Widget* focused) {
  Gdk::Rectangle frame;
  // The focus may go into a pane between the window's map and the window
  // manager's answer to it; until the window is at its first place, where
  // the frame is does not tell where it goes.
  if (focused == nullptr || !placed_ || !window_.get_mapped() || !FrameOf(frame)) {
    return;
  }
  for (const Part& part : parts_) {
    if (focused == part.widget || focused->is_ancestor(*part.widget)) {
      BringIntoView(part, frame);
      return;
    }
  }
}

void ScreenFit::BringIntoView(const Part& part, const Gdk::Rectangle& frame) {
  int x = 0, y = 0;
  part.widget->translate_coordinates(window_, 0, 0, x, y);
  int originX = 0, originY = 0;
  window_.get_window()->get_origin(originX, originY);
  // Where the part will be once a move still under way has shown.
  const Gdk::Rectangle heading = Heading(frame);
  const int left = originX + x + heading.get_x() - frame.get_x();
  const int partTop = originY + y + heading.get_y() - frame.get_y();
  const int top = part.withAllAbove ? heading.get_y() : partTop;
  const int bottom = partTop + part.widget->get_allocated_height();
  Gdk::Rectangle area;
  if (WorkAreaAt(heading, area)) {
    const Gdk::Rectangle shown(left, top, part.widget->get_allocated_width(), bottom - top);
    MoveBy(heading, LeastMove(shown, area));
  }
}

void ScreenFit::MoveBy(const Gdk::Rectangle& frame, Gdk::Point by) {
  if (by.get_x() != 0 || by.get_y() != 0) {
    MoveTo(frame.get_x() + by.get_x(), frame.get_y() + by.get_y());
  }
}

}  // namespace platform
