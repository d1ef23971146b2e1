#pragma once

#include "platform/base/OwnWindowGroup.h"
#include "platform/glib/GLibPtr.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

namespace platform {

// A page's alert, confirm, prompt or "leave this page?" question, in a
// dialog box of the toolkit above the page's window. The engine's own box
// is drawn inside the pane and does not fit the short lower pane. Its title
// names the site: only the site's documents can ask for a box (the web
// extension takes them from every other document). The page waits
// until the box is answered; the box goes unanswered (as cancelled) if it
// is destroyed first. The box holds only its own window: the program's
// window can still be closed while it is up.
class ScriptDialogBox : public Gtk::MessageDialog {
 public:
  // offerStop: the page has asked for many boxes; this one offers to stop
  // the page's boxes. siteName: the name of the site that asks.
  ScriptDialogBox(Gtk::Window& parent, WebKitScriptDialog* dialog, bool offerStop,
                  const std::string& siteName);
  ScriptDialogBox(const ScriptDialogBox&) = delete;
  ScriptDialogBox& operator=(const ScriptDialogBox&) = delete;
  ~ScriptDialogBox() override;

  bool IsAnswered() const { return dialog_ == nullptr; }
  // Whether the user asked to stop the page's boxes.
  bool StopsPageDialogs() const { return stop_.get_visible() && stop_.get_active(); }
  Gtk::CheckButton& StopButton() { return stop_; }

  // Answers, inside the engine's signal, a dialog the user stopped: as
  // cancelled, except that a page may always be left.
  static void AnswerUnasked(WebKitScriptDialog* dialog);

 protected:
  void on_response(int response) override;

 private:
  static Gtk::MessageType TypeOf(WebKitScriptDialog* dialog);
  static Glib::ustring PrimaryText(WebKitScriptDialog* dialog);
  void AddButtons(WebKitScriptDialogType type);
  void AddEntry(WebKitScriptDialog* dialog);
  void Answer(bool accepted);

  CPtr<WebKitScriptDialog, webkit_script_dialog_unref> dialog_;
  OwnWindowGroup group_;
  Gtk::Entry entry_;
  Gtk::CheckButton stop_;
};

}  // namespace platform
