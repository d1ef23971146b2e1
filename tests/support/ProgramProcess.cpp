/*
 * Turns a home folder, extra variables and arguments into the command and environment of a child
 * process, which the constructor starts through process_. WaitForExit then waits for its end and
 * gives its status.
 */
#include "ProgramProcess.h"

namespace testing_support {

namespace {

std::vector<std::string> Command(const std::string& executable,
                                 const std::vector<std::string>& arguments) {
  // The executable comes first and the arguments keep their order, as a program expects in argv.
  std::vector<std::string> command{executable};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

std::map<std::string, std::string> Environment(const std::filesystem::path& home,
                                               const std::map<std::string, std::string>& more) {
  auto environment = HomeEnvironment(home);
  for (const auto& [name, value] : more) {
    // The caller's variables are applied last, so a HOME given there replaces the one made from
    // the home folder.
    environment[name] = value;
  }
  return environment;
}

}  // namespace

std::string ProgramProcess::ProgramPath() { return ZOLVAT_PROGRAM_PATH; }

std::map<std::string, std::string> HomeEnvironment(const std::filesystem::path& home) {
  // With /tmp/h as home, XDG_DATA_HOME becomes /tmp/h/.local/share. No folder is created here.
  return {{"HOME", home.string()},
          {"XDG_DATA_HOME", (home / ".local/share").string()},
          {"XDG_CACHE_HOME", (home / ".cache").string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()}};
}

ProgramProcess::ProgramProcess(const std::filesystem::path& home,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& arguments,
                               const std::string& executable)
    : process_(Command(executable, arguments), home, Environment(home, environment)) {}

std::optional<int> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
  // Running out of time does not end the program here, so the caller may wait again.
  if (!process_.WaitUntilExited(timeout)) {
    return std::nullopt;
  }
  return process_.ExitStatus();
}

}  // namespace testing_support
