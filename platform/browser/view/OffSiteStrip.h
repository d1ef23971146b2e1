#pragma once

#include "platform/browser/site/Site.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace platform {

// A strip across the top of a view while its top frame shows a page of
// another site, in one of the service's flows: it names that site's host
// (and port, where that is not the scheme's default), whole, on more lines
// where one is not enough; says when the connection to it is not private;
// and has a button back to the service.
// It lies over the page, so that the view keeps its size and place; the
// window's own caption and labels keep the service's name, so the strip is
// where the user reads whose page this is.
class OffSiteStrip {
 public:
  // content: what it lies over (the view, or the view with its find bar).
  // back: what its button does.
  OffSiteStrip(WebKitWebView* view, const Site& site, Gtk::Widget& content,
               const std::function<void()>& back);
  OffSiteStrip(const OffSiteStrip&) = delete;
  OffSiteStrip& operator=(const OffSiteStrip&) = delete;

  // What the view's owner packs in the view's place.
  Gtk::Widget& Widget() { return overlay_; }
  // The top frame committed a page: the strip shows whose it is, or goes.
  void PageCommitted();

 private:
  bool PlaceStrip(Gtk::Widget* child, Gdk::Rectangle& place);
  bool IsPrivate() const;

  WebKitWebView* view_;
  const Site& site_;
  Gtk::Overlay overlay_;
  Gtk::Box strip_;
  Gtk::Label host_;
  Gtk::Button back_;
};

}  // namespace platform
