// The panes talk to a site only over a connection they can check: a
// certificate the engine cannot verify fails the load, with no way round it.
#include "FormFixture.h"
#include "TestSite.h"
#include "UnsignedSite.h"
#include "Wait.h"
#include "WebProbe.h"

namespace testing_support {
namespace {

class CertificateTest : public FormFixture {};

TEST_F(CertificateTest, AnUnverifiableCertificateFailsTheLoad) {
  UnsignedSite secureSite;

  // Only the site's pages show in the top frame, and the test's site is
  // plain http: the site's page asks the secure site itself.
  TestSite site;
  site.Page("/obm/", "<title>Exchange</title><script>fetch('" + secureSite.SecretPageUrl() +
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
