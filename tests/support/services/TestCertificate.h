#pragma once

#include "TempFolder.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

namespace testing_support {

// A certificate for 127.0.0.1 that no authority signed, with its key, made
// by openssl in the folder.
platform::GObjectPtr<GTlsCertificate> UnsignedCertificate(const TempFolder& folder);

}  // namespace testing_support
