#include "platform/browser/dialogs/ScriptDialogBox.h"

#include "platform/base/UserTexts.h"
#include "platform/base/WholeTitle.h"

namespace platform {

ScriptDialogBox::ScriptDialogBox(Gtk::Window& parent, WebKitScriptDialog* dialog, bool offerStop,
                                 const std::string& siteName)
    : Gtk::MessageDialog(parent, PrimaryText(dialog), false, TypeOf(dialog), Gtk::BUTTONS_NONE,
                         true),
      dialog_(webkit_script_dialog_ref(dialog)),
      group_(*this),
      stop_(texts::kStopPageDialogs) {
  set_title(texts::kPageDialogFrom + siteName);
  WholeTitle::Fit(*this);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  AddButtons(type);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    AddEntry(dialog);
  }
  get_message_area()->pack_end(stop_, Gtk::PACK_SHRINK);
  stop_.set_visible(offerStop);
}

ScriptDialogBox::~ScriptDialogBox() {
  if (dialog_ != nullptr) {
    Answer(false);
  }
}

Glib::ustring ScriptDialogBox::PrimaryText(WebKitScriptDialog* dialog) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    // Without the page's own words, as browsers ask: any frame of the page
    // may give them, one of another site too, and the box bears the
    // site's name.
    return texts::kLeaveThisPage;
  }
  const char* message = webkit_script_dialog_get_message(dialog);
  return message != nullptr ? message : "";
}

Gtk::MessageType ScriptDialogBox::TypeOf(WebKitScriptDialog* dialog) {
  return webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_ALERT
             ? Gtk::MESSAGE_INFO
             : Gtk::MESSAGE_QUESTION;
}

void ScriptDialogBox::AddEntry(WebKitScriptDialog* dialog) {
  const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
  entry_.set_text(text != nullptr ? text : "");
  entry_.set_activates_default(true);
  get_message_area()->pack_start(entry_, Gtk::PACK_SHRINK);
  entry_.show();
  entry_.grab_focus();
}

void ScriptDialogBox::AddButtons(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      add_button(texts::kOk, Gtk::RESPONSE_OK);
      set_default_response(Gtk::RESPONSE_OK);
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      add_button(texts::kCancel, Gtk::RESPONSE_CANCEL);
      add_button(texts::kOk, Gtk::RESPONSE_OK);
      set_default_response(Gtk::RESPONSE_OK);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      add_button(texts::kLeavePage, Gtk::RESPONSE_OK);
      add_button(texts::kStayOnPage, Gtk::RESPONSE_CANCEL);
      // What the user was doing is kept unless they choose to leave.
      set_default_response(Gtk::RESPONSE_CANCEL);
      break;
  }
}

void ScriptDialogBox::on_response(int response) {
  if (dialog_ != nullptr) {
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
      if (accepted) {
        webkit_script_dialog_prompt_set_text(dialog_.get(), entry_.get_text().c_str());
      }
      break;
  }
  webkit_script_dialog_close(dialog_.get());
  dialog_.reset();
}

void ScriptDialogBox::AnswerUnasked(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      break;  // Dismissed; a prompt gives nothing.
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Staying would keep the page's boxes stopped and the user on it for
      // good: the next navigation is what ends the stop.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
  }
  // Not closed here: answered inside the engine's signal, the dialog is
  // the engine's to finish once the signal returns.
}

}  // namespace platform
