#pragma once

#include "platform/glib/GLibPtr.h"

#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace platform {

// A page's alert, confirm, prompt or "leave this page?" question, in a
// dialog box of the toolkit above the page's window. The engine's own box
// is drawn inside the pane and does not fit the short lower pane. The page
// waits until the box is answered; the box goes unanswered (as cancelled)
// if it is destroyed first.
class ScriptDialogBox : public Gtk::MessageDialog {
 public:
  ScriptDialogBox(Gtk::Window& parent, WebKitScriptDialog* dialog, const std::string& title);
  ScriptDialogBox(const ScriptDialogBox&) = delete;
  ScriptDialogBox& operator=(const ScriptDialogBox&) = delete;
  ~ScriptDialogBox() override;

  bool IsAnswered() const { return dialog_ == nullptr; }

 protected:
  void on_response(int response) override;

 private:
  static Gtk::MessageType TypeOf(WebKitScriptDialog* dialog);
  void AddButtons(WebKitScriptDialogType type);
  void Answer(bool accepted);

  CPtr<WebKitScriptDialog, webkit_script_dialog_unref> dialog_;
  Gtk::Entry entry_;
};

}  // namespace platform
