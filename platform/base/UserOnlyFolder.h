#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Makes the folder and those above it where needed, readable and writable
// by the user alone (an existing one is made so too). Returns an empty
// string when it is ready for writing, else why not.
std::string MakeUserOnlyFolder(const std::filesystem::path& folder);

}  // namespace platform
