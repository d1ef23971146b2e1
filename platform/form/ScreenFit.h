#pragma once

#include <gdkmm/rectangle.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <sigc++/trackable.h>

#include <optional>
#include <vector>

namespace platform {

// Keeps a window of fixed size usable on a screen too small for it. The
// window opens at its place where it fits the work area there; where it
// does not, it is moved the least that shows it whole, or, taller or wider
// than the work area, its top and left edges with as much below and to the
// right as fits. A part of it that is off the work area is brought into
// view, by moving the window the least, when the focus goes into it.
// Trackable: the window's signals still come while it is destroyed, after
// this is gone.
class ScreenFit : public sigc::trackable {
 public:
  // The outer corner of the window's frame at its place.
  ScreenFit(Gtk::Window& window, int left, int top);
  ScreenFit(const ScreenFit&) = delete;
  ScreenFit& operator=(const ScreenFit&) = delete;
  ~ScreenFit() { pending_.disconnect(); }

  // The widget is brought into view when it, or a widget in it, takes the
  // focus; withAllAbove: the window above it (its title bar and whatever
  // else sits above the widget) comes into view with it.
  void ShowOnFocus(Gtk::Widget& widget, bool withAllAbove);

  // How far a rectangle moves, the least, to lie in the area; a rectangle
  // larger than the area goes to its top or left edge.
  static Gdk::Point LeastMove(const Gdk::Rectangle& shown, const Gdk::Rectangle& area);

 private:
  struct Part {
    Gtk::Widget* widget;
    bool withAllAbove;
  };

  bool OnMap(GdkEventAny* event);
  void OnFocus(Gtk::Widget* focused);
  // The window's frame in root coordinates, once it has one.
  bool FrameOf(Gdk::Rectangle& frame) const;
  // Where the frame goes: while a move asked of the window manager has not
  // shown yet, there.
  Gdk::Rectangle Heading(const Gdk::Rectangle& frame);
  void BringIntoView(const Part& part, const Gdk::Rectangle& frame);
  // The work area of the monitor with the rectangle's middle in it.
  bool WorkAreaAt(const Gdk::Rectangle& place, Gdk::Rectangle& area) const;
  void MoveBy(const Gdk::Rectangle& frame, Gdk::Point by);
  void MoveTo(int left, int top);

  Gtk::Window& window_;
  int left_;
  int top_;
  bool placed_ = false;
  std::optional<Gdk::Point> asked_;
  sigc::connection pending_;
  std::vector<Part> parts_;
};

}  // namespace platform
