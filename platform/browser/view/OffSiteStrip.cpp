#include "platform/browser/view/OffSiteStrip.h"

#include "platform/base/UserTexts.h"

#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr int kSpacing = 8;
constexpr int kPadding = 3;
// A warning's colours, readable in light and dark themes alike.
constexpr const char* kStyle =
    "box.off-site-strip { background-color: #fff1b8; border-bottom: 1px solid #c9a400; }"
    "box.off-site-strip label { color: #2e2600; }";

}  // namespace

OffSiteStrip::OffSiteStrip(WebKitWebView* view, const Site& site, Gtk::Widget& content,
                           const std::function<void()>& back)
    : view_(view), site_(site), strip_(Gtk::ORIENTATION_HORIZONTAL, kSpacing) {
  overlay_.add(content);
  overlay_.add_overlay(strip_);
  strip_.set_halign(Gtk::ALIGN_FILL);
  strip_.set_valign(Gtk::ALIGN_START);
  strip_.set_border_width(kPadding);
  auto style = Gtk::CssProvider::create();
  style->load_from_data(kStyle);
  strip_.get_style_context()->add_class("off-site-strip");
  strip_.get_style_context()->add_provider(style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  host_.get_style_context()->add_provider(style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // A long host goes on over more lines rather than being cut: a look-alike
  // start ("www.zolvatxchange.com.account-security-check.example") is what
  // an ellipsis would leave, and the end, the registrable domain and the
  // port, is what says whose page this is.
  host_.set_line_wrap(true);
  host_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  host_.set_xalign(0);
  overlay_.signal_get_child_position().connect(sigc::mem_fun(*this, &OffSiteStrip::PlaceStrip),
                                               false);
  strip_.pack_start(host_, Gtk::PACK_EXPAND_WIDGET);
  back_.set_label(texts::kBackTo + site.Domain());
  back_.set_can_focus(false);
  back_.signal_clicked().connect(back);
  strip_.pack_end(back_, Gtk::PACK_SHRINK);
  overlay_.show();
  strip_.show_all();
  strip_.hide();
  // Keeps the strip's place with nothing in it: the pane is sized by its view.
  strip_.set_no_show_all(true);
}

void OffSiteStrip::PageCommitted() {
  const char* uri = webkit_web_view_get_uri(view_);
  const std::string host = Site::HostOf(uri);
  // Our own pages (a stopped page, an error page) have the address of the
  // page they stand for.
  if (host.empty() || site_.Contains(uri)) {
    strip_.hide();
    return;
  }
  host_.set_text(texts::kAnotherSite + host + (IsPrivate() ? "" : texts::kNotPrivate));
  strip_.show();
}

bool OffSiteStrip::PlaceStrip(Gtk::Widget* child, Gdk::Rectangle& place) {
  if (child != &strip_) {
    return false;
  }
  // The overlay would give the strip the height it needs at its natural
  // width, all on one line; on more lines it needs the height for the
  // width it has.
  const int width = overlay_.get_allocated_width();
  int minimum = 0;
  int natural = 0;
  strip_.get_preferred_height_for_width(width, minimum, natural);
  place = Gdk::Rectangle(0, 0, width, std::min(natural, overlay_.get_allocated_height()));
  return true;
}

bool OffSiteStrip::IsPrivate() const {
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri == nullptr || g_ascii_strncasecmp(uri, "https:", std::strlen("https:")) != 0) {
    return false;
  }
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags errors = G_TLS_CERTIFICATE_NO_FLAGS;
  return webkit_web_view_get_tls_info(view_, &certificate, &errors) != FALSE &&
         errors == G_TLS_CERTIFICATE_NO_FLAGS;
}

}  // namespace platform
