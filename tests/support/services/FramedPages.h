#pragma once

#include "TestSite.h"

#include <string>

namespace testing_support {

// The document that asks, in the tests of who may do what: the site's top
// frame, a frame of the site, a frame of the other site, or an empty frame
// that the other site's frame writes a page into.
enum class Who { SiteTop, SiteFrame, OtherFrame, OtherFramesChild };

const char* NameOf(Who who);

// A style that makes a frame or a control fill the pane.
inline constexpr const char* kFillsThePane =
    "position:fixed;left:0;top:0;width:100%;height:100%;border:0;margin:0";

// Serves the page as the document of who, in a frame that fills the pane
// where it is a frame's, and returns the body of the site's home page that
// shows it.
std::string HomeBodyShowing(Who who, const std::string& page, TestSite& site, TestSite& other);

// The mark the home page (HomePage) sets on its document, "yes": it is gone
// once the pane has left the document, even if it came back to the page.
inline constexpr const char* kStillHere = "document.body.dataset.here";
// What the home page tells the site (PageSignals) once it is drawn, and so
// are its frames: a page's load waits for its frames' documents.
inline constexpr const char* kHomeDrawn = "home-drawn";

// The site's home page: the body, with no margin round it, then more of the
// page's own script; it marks its document and tells when it is drawn.
std::string HomePage(const std::string& body, const std::string& script = "");

}  // namespace testing_support
