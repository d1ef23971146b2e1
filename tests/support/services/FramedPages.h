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

}  // namespace testing_support
