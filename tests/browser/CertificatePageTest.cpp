// A site whose certificate the engine cannot verify: the page of ours that
// says so offers no way past the certificate.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "UnsignedSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/site/ProgramAsks.h"
#include "platform/browser/view/FailedLoadPage.h"

namespace testing_support {
namespace {

class CertificatePageTest : public FormFixture {};

// A view of the session whose page goes straight to the site (the panes
// keep to the service's site, here plain http).
TEST_F(CertificatePageTest, ThePageThatSaysSoOffersNoWayPastTheCertificate) {
  UnsignedSite secureSite;
  Gtk::Window window;
  WebKitWebView* view = ShowViewOfSession(window);
  platform::FailedLoadPage failed(view, session_->Services().failedPageHtml);
  platform::program_asks::Load(view, secureSite.SecretPageUrl());
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(view, "document.body.dataset.failure", 1s) == "certificate"; }, 10s))
      << Evaluate(view, "document.body.innerText", 1s).value_or("");
  // Nothing on it but the button that asks again, which fails the same way.
  EXPECT_EQ(Evaluate(view, "document.querySelectorAll('a, button, input, form').length", 5s), "1");
  ASSERT_TRUE(WaitUntilSettled(window));
  const auto button = ScreenCentreOfElement(view, "#load-again");
  ASSERT_TRUE(button.has_value());
  // Marked, to tell it from the page that the button's load brings.
  ASSERT_EQ(Evaluate(view, "document.body.dataset.asked = 'once'; 0", 5s), "0");
  input_.Click(button->first, button->second);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Evaluate(view,
                        "document.body && !document.body.dataset.asked ? "
                        "document.body.dataset.failure : ''",
                        1s) == "certificate";
      },
      10s))
      << "the button did not ask again, or its load did not fail the same way";
  EXPECT_EQ(Evaluate(view, "document.getElementById('secret') !== null", 5s), "false");
  EXPECT_EQ(secureSite.Requests().size(), 0u) << "no request may pass an unchecked connection";
}

}  // namespace
}  // namespace testing_support
