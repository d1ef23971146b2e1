#include "platform/form/TApplication.h"

#include "platform/base/ErrorBox.h"
#include "platform/base/UserTexts.h"
#include "platform/glib/CallbackGuard.h"
#include "platform/glib/GLibPtr.h"

#include <gdk/gdk.h>
#include <glib-unix.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cctype>
#include <csignal>

namespace platform {

TApplication* Application = nullptr;

namespace {

std::string ExecutableBaseName(const std::string& fallback) {
  const CharPtr path(g_file_read_link("/proc/self/exe", nullptr));
  if (!path) {
    return fallback;  // No /proc: the program's own name is the next best.
  }
  std::string name = Glib::path_get_basename(path.get());
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  return name;
}

}  // namespace

std::string TApplication::TitleFrom(std::string fileName) {
  for (std::size_t i = 1; i < fileName.size(); ++i) {
    fileName[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(fileName[i])));
  }
  return fileName;
}

TApplication::TApplication(std::string programName, Resources stored, std::string iconName)
    : programName_(std::move(programName)),
      stored_(std::move(stored)),
      iconName_(std::move(iconName)),
      title_(TitleFrom(ExecutableBaseName(programName_))) {
  Application = this;
}

TApplication::~TApplication() {
  for (const guint source : signalSources_) {
    g_source_remove(source);
  }
  // Forms go first, in reverse order of creation, while the toolkit is up.
  while (!forms_.empty()) {
    forms_.pop_back();
  }
  Application = nullptr;
}

bool TApplication::OpenDisplay(const char* backend) {
  // GDK_BACKEND picks among the allowed backends and also filters them: a
  // user's GDK_BACKEND=wayland would leave none, and the program would stop
  // although XWayland runs. Which backend the program uses is its own
  // choice, so it sets the variable for itself (and the engine's processes).
  g_setenv("GDK_BACKEND", backend, TRUE);
  gdk_set_allowed_backends(backend);
  // No arguments reach the toolkit: the command line changes nothing. A
  // second call after a failed one tries to open a display again.
  if (!gtk_init_check(nullptr, nullptr)) {
    return false;
  }
  Gtk::Main::init_gtkmm_internals();
  displayOpen_ = true;
  return true;
}

void TApplication::Initialize() {
  Glib::set_prgname(programName_);
  // Fixed window positions and the tray need what only X11 tells a GTK 3
  // program; on Wayland desktops this runs through XWayland.
  if (!OpenDisplay("x11")) {
    throw Exception(g_getenv("WAYLAND_DISPLAY") != nullptr ? texts::kNoXWayland
                                                           : texts::kNoXServer);
  }
  static const bool handlerAdded = [] {
    Glib::add_exception_handler(&TApplication::ReportHandlerException);
    return true;
  }();
  (void)handlerAdded;
  LoadIcon();
  loop_ = Glib::MainLoop::create();
  WatchEndSignals();
}

void TApplication::WatchEndSignals() {
  // Asked to end, the program closes as when its window is closed: the
  // session is written and its folders let go, and the status is 0.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signalSources_.push_back(g_unix_signal_add(signal, &TApplication::OnEndSignal, this));
  }
}

gboolean TApplication::OnEndSignal(gpointer self) {
  Guarded([&] {
    auto* application = static_cast<TApplication*>(self);
    application->ending_ = true;
    application->loop_->quit();
  });
  return G_SOURCE_CONTINUE;
}

void TApplication::LoadIcon() const {
  // The window manager, the tray and the taskbar pick the size they show.
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (int scale = 1; scale <= Resources::kLargestScale; ++scale) {
    icons.push_back(
        stored_.Load("application icon", Resources::AtScale(iconName_, scale),
                     [](auto& path) { return Gdk::Pixbuf::create_from_resource(path); }));
  }
  Gtk::Window::set_default_icon_list(icons);
}

Glib::RefPtr<Gtk::Builder> TApplication::LoadDescription(const std::string& className) const {
  return stored_.Load("window description", className + ".ui",
                      [](auto& path) { return Gtk::Builder::create_from_resource(path); });
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm& created = *form;
  forms_.push_back(std::move(form));
  if (forms_.size() == 1) {
    created.signal_delete_event().connect([this, &created](GdkEventAny*) {
      if (created.FormCloseQuery()) {
        Terminate();
      }
      return true;  // The form stays ours to destroy, after the loop.
    });
  }
  created.FormCreate();
}

void TApplication::Run() {
  if (forms_.empty()) {
    throw Exception("There is no main window to run");
  }
  if (ending_) {
    return;
  }
  forms_.front()->show();
  loop_->run();
  forms_.front()->hide();
}

void TApplication::Terminate() { loop_->quit(); }

std::string TApplication::MessageOfCurrentException() {
  try {
    throw;
  } catch (const Glib::Error& error) {
    return error.what();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "";  // Nothing is known about the object: an empty message.
  }
}

void TApplication::ShowException(const std::string& message) { ShowError(title_, message); }

void TApplication::ShowError(const std::string& title, const std::string& message) {
  ErrorBox box(stored_, title, message, true);
  // Over the main window when it is up, so that the box stays in front of it;
  // at start-up there is no window yet and the box stands alone.
  if (!forms_.empty() && forms_.front()->get_visible()) {
    box.set_transient_for(*forms_.front());
  }
  box.run();
}

void TApplication::ShowStartupFailure(const std::string& message) {
  // Without X, a Wayland desktop can still show the box: it is the only
  // window the program opens there.
  if (!displayOpen_ && (g_getenv("WAYLAND_DISPLAY") == nullptr || !OpenDisplay("wayland"))) {
    return;
  }
  ShowException(message);
}

void TApplication::ReportHandlerException() {
  // Called by glibmm inside its catch block; the loop goes on afterwards.
  const std::string message = MessageOfCurrentException();
  if (Application != nullptr) {
    Application->ShowException(message);
  }
}

}  // namespace platform
