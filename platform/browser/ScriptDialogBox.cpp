/*
 * Shows a page's script dialog as a modal message box and carries the user's answer back to the
 * engine. The constructor takes a reference to the dialog and sets up what its type needs;
 * on_response, or the destructor if no response came, hands the result to Answer. A null dialog_
 * marks the box as answered, and both callers check it, so that Answer runs just once.
 */
#include "platform/browser/ScriptDialogBox.h"

#include "platform/form/UserTexts.h"

namespace platform {

// The message is the page's text, so markup is off and it shows literally.
ScriptDialogBox::ScriptDialogBox(Gtk::Window& parent, WebKitScriptDialog* dialog,
                                 const std::string& title)
    : Gtk::MessageDialog(parent, webkit_script_dialog_get_message(dialog), false, TypeOf(dialog),
                         Gtk::BUTTONS_NONE, true),
      dialog_(webkit_script_dialog_ref(dialog)) {
  set_title(title);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  AddButtons(type);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    entry_.set_text(text != nullptr ? text : "");
    // Enter in the entry sends the default response, which AddButtons set to OK.
    entry_.set_activates_default(true);
    get_message_area()->pack_start(entry_, Gtk::PACK_SHRINK);
    entry_.show();
    entry_.grab_focus();
  }
}

ScriptDialogBox::~ScriptDialogBox() {
  if (dialog_ != nullptr) {
    Answer(false);
  }
}

Gtk::MessageType ScriptDialogBox::TypeOf(WebKitScriptDialog* dialog) {
  return webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_ALERT
             ? Gtk::MESSAGE_INFO
             : Gtk::MESSAGE_QUESTION;
}

void ScriptDialogBox::AddButtons(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      add_button(texts::kOk, Gtk::RESPONSE_OK);
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      add_button(texts::kCancel, Gtk::RESPONSE_CANCEL);
      add_button(texts::kOk, Gtk::RESPONSE_OK);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      add_button(texts::kStayOnPage, Gtk::RESPONSE_CANCEL);
      add_button(texts::kLeavePage, Gtk::RESPONSE_OK);
      break;
  }
  set_default_response(Gtk::RESPONSE_OK);
}

void ScriptDialogBox::on_response(int response) {
  if (dialog_ != nullptr) {
    // Closing the box with Escape or from its window frame brings another response code, and so
    // counts as a refusal.
    Answer(response == Gtk::RESPONSE_OK);
  }
  hide();
}

void ScriptDialogBox::Answer(bool accepted) {
  switch (webkit_script_dialog_get_dialog_type(dialog_.get())) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog_.get(), accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // With no text set, the page's prompt() returns null, which tells a cancel from an empty
      // entry.
      if (accepted) {
        webkit_script_dialog_prompt_set_text(dialog_.get(), entry_.get_text().c_str());
      }
      break;
  }
  // Closing lets the waiting page run on, so the result must be set before it.
  webkit_script_dialog_close(dialog_.get());
  dialog_.reset();
}

}  // namespace platform
