/*
 * Builds the pages that put one test document at the top of the site or inside a frame of either
 * site. HomeBodyShowing registers the framed documents with the server they belong to and returns
 * a body that shows them; HomePage then wraps that body with the mark, the caller's script and the
 * drawn signal.
 */
#include "FramedPages.h"

#include "PageSignals.h"

#include <regex>

namespace testing_support {

const char* NameOf(Who who) {
  switch (who) {
    case Who::SiteTop:
      return "SiteTop";
    case Who::SiteFrame:
      return "SiteFrame";
    case Who::OtherFrame:
      return "OtherFrame";
    case Who::OtherFramesChild:
      return "OtherFramesChild";
  }
  return "";
}

namespace {

std::string FrameOf(const std::string& source) {
  return "<iframe src='" + source + "' style='" + kFillsThePane + "'></iframe>";
}

// The page as a string of a script: the document that writes it runs it.
std::string Quoted(const std::string& page) {
  // A page given here must hold no backslashes or line breaks of its own, as only quotes and
  // closing script tags are escaped.
  const std::string quoted = std::regex_replace(page, std::regex("\""), "\\\"");
  return std::regex_replace(quoted, std::regex("</script>"), "<\\/script>");
}

}  // namespace

std::string HomeBodyShowing(Who who, const std::string& page, TestSite& site, TestSite& other) {
  switch (who) {
    case Who::SiteTop:
      return page;
    case Who::SiteFrame:
      site.Page("/obm/frame.htm", page);
      return FrameOf("/obm/frame.htm");
    case Who::OtherFrame:
      other.Page("/frame", page);
      return FrameOf(other.Url("/frame"));
    case Who::OtherFramesChild:
      // The child frame has no source, so its empty document has the other site's origin and that
      // site's script may write into it.
      other.Page("/nest", "<body style='margin:0'><iframe id='child' style='" +
                              std::string(kFillsThePane) + "'></iframe><script>" +
                              "const d = child.contentDocument; d.open(); d.write(\"" +
                              Quoted(page) + "\"); d.close();</script></body>");
      return FrameOf(other.Url("/nest"));
  }
  return "";
}

std::string HomePage(const std::string& body, const std::string& script) {
  // The mark comes before the caller's script, and the signal has a script element of its own, so
  // an exception in the caller's script stops neither.
  return "<body style='margin:0'>" + body + "<script>" + kStillHere + " = 'yes'; " + script +
         "</script>" + PageSignals::WhenDrawn(kHomeDrawn) + "</body>";
}

}  // namespace testing_support
