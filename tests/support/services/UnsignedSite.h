#pragma once

#include "TempFolder.h"
#include "TestSite.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <string>
#include <vector>

namespace testing_support {

// A site on 127.0.0.1 that speaks TLS only, with a certificate that no
// authority signed, and one page that must never be shown: its #secret
// element holds a balance. No request may ever reach it from the panes.
class UnsignedSite {
 public:
  UnsignedSite();
  UnsignedSite(const UnsignedSite&) = delete;
  UnsignedSite& operator=(const UnsignedSite&) = delete;

  // The address of the secret page.
  std::string SecretPageUrl() const { return site_.Url(kSecretPage); }
  std::vector<TestSite::Request> Requests() const { return site_.Requests(); }

 private:
  static constexpr const char* kSecretPage = "/obm/";

  TempFolder folder_;
  platform::GObjectPtr<GTlsCertificate> certificate_;
  TestSite site_;
};

}  // namespace testing_support
