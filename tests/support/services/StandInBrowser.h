#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The desktop's default web browser, mail and phone program, as the test's
// own XDG folders name it: a launcher entry and mimeapps.list whose program
// only writes down the address it is given.
class StandInBrowser {
 public:
  StandInBrowser();
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;

  // The addresses it was given, oldest first.
  std::vector<std::string> Addresses() const;
  bool WaitForAddress(const std::string& uri, std::chrono::milliseconds timeout) const;

 private:
  std::filesystem::path record_;
};

}  // namespace testing_support
