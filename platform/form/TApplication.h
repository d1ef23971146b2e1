#pragma once

#include "platform/base/Exception.h"
#include "platform/base/Resources.h"
#include "platform/form/FittedClientArea.h"
#include "platform/form/TForm.h"

#include <glibmm/main.h>
#include <gtkmm/builder.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The one application object of the process: it owns the forms, runs the
// event loop until the main form is closed, and shows errors to the user.
class TApplication {
 public:
  // iconName: the application icon among the stored files, drawn also for
  // larger screen scales (Resources::AtScale).
  TApplication(std::string programName, Resources stored, std::string iconName);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Brings up the toolkit on X11, whatever GDK_BACKEND says. Throws
  // Exception when no X server can be reached.
  void Initialize();

  // Builds a form from its window description (named after the class), keeps
  // it, and runs its creation handler. The first form is the main form. The
  // arguments go to the form's constructor; a form whose description holds
  // objects that are no widgets names their types in DescribedTypes().
  template <typename Form, typename... Args>
  void CreateForm(Form*& reference, Args&&... args) {
    // GtkBuilder creates only objects of types already registered: every
    // form's client area, and what the form names.
    g_type_ensure(FittedClientArea::ControlType());
    if constexpr (requires { Form::DescribedTypes(); }) {
      for (GType type : Form::DescribedTypes()) {
        g_type_ensure(type);
      }
    }
    auto builder = LoadDescription(Form::ClassName);
    Form* form = nullptr;
    builder->get_widget_derived(Form::ClassName, form, std::forward<Args>(args)...);
    if (form == nullptr) {
      throw Exception("No \"" + std::string(Form::ClassName) +
                      "\" window in its window description");
    }
    reference = form;
    AdoptForm(std::unique_ptr<TForm>(form));
  }

  // Shows the main form and dispatches events until it is closed, or until
  // the process is asked to end (SIGTERM, SIGINT, SIGHUP), which closes it
  // the same way.
  void Run();
  // Ends the event loop, as closing the main form does.
  void Terminate();

  // The standard error box (ErrorBox), modal, captioned with Title().
  void ShowException(const std::string& message);
  // The same box with a caption of the program's own.
  void ShowError(const std::string& title, const std::string& message);
  // The error box for a failure in Initialize(): on the X display when it is
  // up, else on the Wayland display where there is one; with neither, none.
  void ShowStartupFailure(const std::string& message);

  // The executable's file name without folder and extension, every letter
  // after the first folded to lower case.
  const std::string& Title() const { return title_; }
  static std::string TitleFrom(std::string fileName);

  const Resources& Stored() const { return stored_; }

  // What an exception in flight says: Exception's and the standard
  // library's messages; nothing for an object of unknown type.
  static std::string MessageOfCurrentException();

 private:
  Glib::RefPtr<Gtk::Builder> LoadDescription(const std::string& className) const;
  void AdoptForm(std::unique_ptr<TForm> form);
  void LoadIcon() const;
  // Opens the default display with that GDK backend alone.
  bool OpenDisplay(const char* backend);
  static void ReportHandlerException();
  void WatchEndSignals();
  static gboolean OnEndSignal(gpointer self);

  std::string programName_;
  Resources stored_;
  std::string iconName_;
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  Glib::RefPtr<Glib::MainLoop> loop_;
  bool displayOpen_ = false;
  std::vector<guint> signalSources_;
  // Asked to end before the loop ran.
  bool ending_ = false;
};

// The process's application object, as the forms reach it.
extern TApplication* Application;

}  // namespace platform
