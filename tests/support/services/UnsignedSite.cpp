/*
 * Makes the certificate first, then serves the page with it on any free port.
 */
#include "UnsignedSite.h"

#include "TestCertificate.h"

namespace testing_support {

UnsignedSite::UnsignedSite()
    : certificate_(UnsignedCertificate(folder_)), site_(0, certificate_.get()) {
  site_.Page(kSecretPage, "<title>Secret</title><p id=secret>balance");
}

}  // namespace testing_support
