#include "platform/browser/view/FailedLoadPage.h"

#include "platform/browser/site/ProgramAsks.h"
#include "platform/glib/CallbackGuard.h"
#include "platform/glib/GLibPtr.h"

#include <algorithm>

namespace platform {

namespace {

std::string HostOf(const std::string& uri) {
  const UriPtr parsed = ParseUri(uri.c_str());
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  return host != nullptr && *host != '\0' ? host : uri;
}

}  // namespace

FailedLoadPage::FailedLoadPage(WebKitWebView* view, const std::string& html)
    : view_(view), html_(html), handlers_(view) {
  handlers_.Connect("load-failed-with-tls-errors",
                    G_CALLBACK(&FailedLoadPage::OnCertificateRefused), this);
}

std::string FailedLoadPage::Fill(const std::string& html,
                                 const std::map<std::string, std::string>& values) {
  // One pass, so that nothing inserted is read as a mark in turn.
  std::string filled;
  std::size_t from = 0;
  for (auto open = html.find("{{"); open != std::string::npos; open = html.find("{{", from)) {
    const auto close = html.find("}}", open + 2);
    if (close == std::string::npos) {
      break;
    }
    filled.append(html, from, open - from);
    const auto value = values.find(html.substr(open + 2, close - open - 2));
    if (value != values.end()) {
      // What came from the network is shown as text, never read as markup.
      const CharPtr escaped(g_markup_escape_text(value->second.c_str(), -1));
      filled += escaped.get();
    } else {
      filled.append(html, open, close + 2 - open);
    }
    from = close + 2;
  }
  filled.append(html, from);
  return filled;
}

bool FailedLoadPage::TakeFailedLoad(const char* uri, const GError* error) {
  if (!Tells(error) || uri == nullptr) {
    return false;
  }
  Show(uri, "connection", error->message);
  return true;
}

bool FailedLoadPage::LoadChanged(WebKitLoadEvent event) {
  // The engine starts the loads of a view one after another, in the order
  // they were asked for.
  if (event == WEBKIT_LOAD_STARTED) {
    loadIsOwn_ = ownLoadsToCome_ > 0;
    ownLoadsToCome_ = std::max(ownLoadsToCome_ - 1, 0);
  }
  return loadIsOwn_;
}

gboolean FailedLoadPage::OnCertificateRefused(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                              GTlsCertificateFlags, gpointer self) {
  return Guarded(false, [&] {
    if (uri == nullptr) {
      return false;
    }
    // The session refuses every certificate it cannot check; the page says
    // so and offers no way past it.
    static_cast<FailedLoadPage*>(self)->Show(uri, "certificate", "");
    return true;
  });
}

bool FailedLoadPage::Tells(const GError* error) {
  if (error == nullptr) {
    return false;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    return error->code != WEBKIT_NETWORK_ERROR_CANCELLED;
  }
  // A load stopped by a decision (a download, a page not to be shown) or
  // handed to a plug-in or to the downloads is no failure.
  return error->domain != WEBKIT_POLICY_ERROR && error->domain != WEBKIT_PLUGIN_ERROR &&
         error->domain != WEBKIT_DOWNLOAD_ERROR;
}

void FailedLoadPage::Show(const std::string& uri, const std::string& failure,
                          const std::string& reason) {
  const std::string page =
      Fill(html_, {{"failure", failure}, {"host", HostOf(uri)}, {"reason", reason}});
  ++ownLoadsToCome_;
  program_asks::LoadOurPage(view_, page, uri);
}

}  // namespace platform
