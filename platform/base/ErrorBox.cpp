#include "platform/base/ErrorBox.h"

#include "platform/base/Exception.h"

#include "platform/base/WholeTitle.h"

#include <gtkmm/icontheme.h>

namespace platform {

namespace {

constexpr const char* kErrorIconName = "dialog-error";
constexpr const char* kStoredErrorIcon = "icons/dialog-error-48.png";
// Gtk::ICON_SIZE_DIALOG.
constexpr int kErrorIconSize = 48;

}  // namespace

ErrorBox::ErrorBox(const Resources& stored, const std::string& title, const std::string& message,
                   bool modal)
    : Gtk::MessageDialog(WithFullStop(message), false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, modal) {
  set_title(title);
  WholeTitle::Fit(*this);
  // GTK 3's message boxes no longer show an icon of their own. Put where
  // GTK's own (deprecated) set_image() puts it, which would also take the
  // box's error type away.
  ShowIcon(stored);
  if (auto* row = dynamic_cast<Gtk::Box*>(get_message_area()->get_parent())) {
    row->pack_start(icon_, Gtk::PACK_SHRINK);
    row->reorder_child(icon_, 0);
    icon_.set_valign(Gtk::ALIGN_START);
    icon_.show();
  }
}

std::string ErrorBox::WithFullStop(const std::string& message) {
  if (message.empty()) {
    return message;
  }
  const gchar* last = g_utf8_find_prev_char(message.c_str(), message.c_str() + message.size());
  const gunichar character =
      last != nullptr ? g_utf8_get_char_validated(last, -1) : static_cast<gunichar>(-1);
  const bool valid =
      character != static_cast<gunichar>(-1) && character != static_cast<gunichar>(-2);
  const unsigned char lastByte = static_cast<unsigned char>(message.back());
  const bool sortsAfterStop = valid ? character > U'.' : lastByte > '.';
  return sortsAfterStop ? message + "." : message;
}

void ErrorBox::ShowIcon(const Resources& stored) {
  // GTK itself holds a small one for when there is no theme: too small
  // for a box.
  const Gtk::IconInfo themed =
      Gtk::IconTheme::get_default()->lookup_icon(kErrorIconName, kErrorIconSize);
  if (themed && (themed.get_base_size() == 0 || themed.get_base_size() >= kErrorIconSize)) {
    icon_.set_from_icon_name(kErrorIconName, Gtk::ICON_SIZE_DIALOG);
    return;
  }
  // A desktop without an icon theme: the one stored with the program.
  try {
    icon_.set(stored.Load("error icon", kStoredErrorIcon,
                          [](auto& path) { return Gdk::Pixbuf::create_from_resource(path); }));
  } catch (const Exception&) {
    // A damaged installation: the box is what says so; it goes without its icon.
  }
}

}  // namespace platform
