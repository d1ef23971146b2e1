/*
 * Has the openssl program write a key and a self-signed certificate as PEM files into the folder,
 * then loads both into one GTlsCertificate.
 */
#include "TestCertificate.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testing_support {

platform::GObjectPtr<GTlsCertificate> UnsignedCertificate(const TempFolder& folder) {
  const auto key = folder.Path() / "key.pem";
  const auto certificate = folder.Path() / "certificate.pem";
  // The address is also given as an IP subjectAltName, which is where TLS clients look when they
  // connect to an address.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key.string() + " -out " + certificate.string() + " 2>/dev/null";
  // A missing openssl gives a nonzero status too, from the shell.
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

}  // namespace testing_support
