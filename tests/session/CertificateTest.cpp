// The panes talk to a site only over a connection they can check: a
// certificate the engine cannot verify fails the load, with no way round it.
#include "FormFixture.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <cstdlib>

namespace testing_support {
namespace {

// A certificate for 127.0.0.1 that no authority signed.
platform::GObjectPtr<GTlsCertificate> SelfSignedCertificate(const TempFolder& folder) {
  const auto key = folder.Path() / "key.pem";
  const auto certificate = folder.Path() / "certificate.pem";
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key.string() + " -out " + certificate.string() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("openssl could not make a test certificate");
  }
  GError* error = nullptr;
  auto result = platform::AdoptGObject(
      g_tls_certificate_new_from_files(certificate.c_str(), key.c_str(), &error));
  if (!result) {
    const platform::ErrorPtr failure(error);
    throw std::runtime_error(std::string("Cannot read the test certificate: ") + failure->message);
  }
  return result;
}

class CertificateTest : public FormFixture {};

TEST_F(CertificateTest, AnUnverifiableCertificateFailsTheLoad) {
  TempFolder folder;
  const auto certificate = SelfSignedCertificate(folder);
  TestSite secureSite(0, certificate.get());
  secureSite.Page("/obm/", "<title>Secret</title><p id=secret>balance");

  // Only the site's pages show in the top frame, and the test's site is
  // plain http: the site's page asks the secure site itself.
  TestSite site;
  site.Page("/obm/", "<title>Exchange</title><script>fetch('" + secureSite.Url("/obm/") +
                         "', {mode: 'no-cors'}).then(() => { document.body.dataset.asked = "
                         "'answered' }, () => { document.body.dataset.asked = 'refused' })"
                         "</script>");
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.asked", 1s) == "refused"; }, 10s))
      << Evaluate(MainView(), "document.body.dataset.asked", 1s).value_or("no answer");
  EXPECT_EQ(secureSite.Requests().size(), 0u) << "no request may pass an unchecked connection";
}

}  // namespace
}  // namespace testing_support
