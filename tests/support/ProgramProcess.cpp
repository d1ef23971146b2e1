#include "ProgramProcess.h"

#include "Wait.h"

#include <gio/gio.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string ProgramProcess::ProgramPath() { return ZOLVAT_PROGRAM_PATH; }

std::map<std::string, std::string> HomeEnvironment(const std::filesystem::path& home) {
  return {{"HOME", home.string()},
          {"XDG_DATA_HOME", (home / ".local/share").string()},
          {"XDG_CACHE_HOME", (home / ".cache").string()},
          {"XDG_CONFIG_HOME", (home / ".config").string()}};
}

ProgramProcess::ProgramProcess(const std::filesystem::path& home,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& arguments,
                               const std::string& executable) {
  static int serial = 0;
  stderrPath_ = home / ("stderr-" + std::to_string(++serial) + ".log");
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  for (const auto& [name, value] : HomeEnvironment(home)) {
    g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  }
  for (const auto& [name, value] : environment) {
    g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  }
  g_subprocess_launcher_set_stderr_file_path(launcher, stderrPath_.c_str());
  std::vector<const char*> argv{executable.c_str()};
  for (const auto& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  GError* error = nullptr;
  process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  if (process_ == nullptr) {
    const std::string reason = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot start " + executable + ": " + reason);
  }
  pid_ = std::stoi(g_subprocess_get_identifier(process_));
  g_subprocess_wait_async(
      process_, nullptr,
      [](GObject*, GAsyncResult*, gpointer exited) { *static_cast<bool*>(exited) = true; },
      &exited_);
}

ProgramProcess::~ProgramProcess() {
  if (!exited_) {
    Kill();
    WaitUntil([this] { return exited_; }, 5s);
  }
  g_object_unref(process_);
}

std::optional<int> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (!WaitUntil([this] { return exited_; }, timeout) || !g_subprocess_get_if_exited(process_)) {
    return std::nullopt;
  }
  return g_subprocess_get_exit_status(process_);
}

bool ProgramProcess::HasExited() const { return exited_; }

std::optional<int> ProgramProcess::TermSignal() const {
  if (!exited_ || !g_subprocess_get_if_signaled(process_)) {
    return std::nullopt;
  }
  return g_subprocess_get_term_sig(process_);
}

void ProgramProcess::Kill() { g_subprocess_force_exit(process_); }

std::string ProgramProcess::StandardError() const {
  std::ifstream file(stderrPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace testing_support
