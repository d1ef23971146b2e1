// The panes talk to a site only over a connection they can check: a
// certificate the engine cannot verify fails the load, with no way round it.
#include "FormFixture.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"

#include <gio/gio.h>

#include <cstdlib>

namespace testing_support {
namespace {

// A certificate for 127.0.0.1 that no authority signed.
GTlsCertificate* SelfSignedCertificate(const TempFolder& folder) {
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
  GTlsCertificate* result =
      g_tls_certificate_new_from_files(certificate.c_str(), key.c_str(), &error);
  if (result == nullptr) {
    const std::string reason = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot read the test certificate: " + reason);
  }
  return result;
}

class CertificateTest : public FormFixture {};

TEST_F(CertificateTest, AnUnverifiableCertificateFailsTheLoad) {
  TempFolder folder;
  GTlsCertificate* certificate = SelfSignedCertificate(folder);
  TestSite secureSite(0, certificate);
  g_object_unref(certificate);
  secureSite.Page("/obm/", "<title>Secret</title><p id=secret>balance");

  TestSite site;
  site.Page("/obm/", "<title>Exchange</title>");
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  bool refused = false;
  g_signal_connect(MainView(), "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags,
                                  gpointer flag) -> gboolean {
                     *static_cast<bool*>(flag) = true;
                     return FALSE;  // Leave the engine's own handling, as the program does.
                   }),
                   &refused);
  webkit_web_view_load_uri(MainView(), secureSite.Url("/obm/").c_str());
  EXPECT_TRUE(WaitUntil([&] { return refused; }, 10s));
  Pump(500ms);
  EXPECT_EQ(secureSite.Requests().size(), 0u) << "no request may pass an unchecked connection";
  const auto shown = Evaluate(MainView(), "document.getElementById('secret') !== null", 5s);
  EXPECT_EQ(shown.value_or("false"), "false");
}

}  // namespace
}  // namespace testing_support
