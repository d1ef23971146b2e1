#include "platform/browser/view/OffSiteStrip.h"

#include "platform/base/UserTexts.h"

#include <gtkmm/cssprovider.h>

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
  host_.set_ellipsize(Pango::ELLIPSIZE_END);
  host_.set_xalign(0);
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
