#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder downloads are saved in and the names they get there: the name
// the site suggests, made safe, with a number added when a file of that name
// exists already; nothing in the folder is ever overwritten. A download is
// written under a temporary name until it is complete.
class DownloadFolder {
 public:
  explicit DownloadFolder(std::filesystem::path path) : path_(std::move(path)) {}

  // The user's XDG download folder, or ~/Downloads where none is set.
  static DownloadFolder OfUser();

  const std::filesystem::path& Path() const { return path_; }

  // Makes the folder where needed and creates an empty temporary file for a
  // download of that name, under the first name that neither a file of the
  // folder nor another download's temporary file has: "NAME (n).part" for
  // the final name "NAME (n)", which the user is shown from the start.
  // Throws Exception.
  std::filesystem::path CreateTemporaryFile(const std::string& suggestedName) const;
  // The final name that a temporary file was made for.
  static std::string FinalNameOf(const std::filesystem::path& temporary);
  // Gives the complete temporary file its final name: the one it was made
  // for, or, when a file of that name came meanwhile, the first free one of
  // "name", "name (1)", "name (2)"... Returns it; throws Exception.
  std::filesystem::path Keep(const std::filesystem::path& temporary,
                             const std::string& suggestedName) const;

  // The name without folders, hidden-file dot or control characters, never
  // empty.
  static std::string SafeName(const std::string& suggestedName);
  // "name (n).ext" for n > 0, the name itself for 0.
  static std::string Numbered(const std::string& name, int number);

  static constexpr const char* kTemporarySuffix = ".part";

 private:
  std::filesystem::path path_;
};

}  // namespace platform
