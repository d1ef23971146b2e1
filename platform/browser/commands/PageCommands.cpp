/*
 * Turns key events into page commands, commands into key labels, and commands into calls on a web
 * view. One table of shortcuts serves both directions: CommandOf searches it by key and modifiers,
 * KeyOf by command. Run needs no table and leaves no state behind; it passes the view on to
 * program_asks or page_zoom, or returns false so that the caller acts instead.
 */
#include "platform/browser/commands/PageCommands.h"

#include "platform/browser/commands/PageZoom.h"
#include "platform/browser/site/ProgramAsks.h"

#include "platform/glib/GLibPtr.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <iterator>

namespace platform::page_commands {

namespace {

struct Shortcut {
  // In lower case for a letter, since CommandOf lowers the pressed key before comparing.
  guint key;
  GdkModifierType modifiers;
  PageCommand command;
};

// Shift is not looked at: on most layouts "+" is a shifted key.
constexpr Shortcut kShortcuts[] = {
    {GDK_KEY_Left, GDK_MOD1_MASK, PageCommand::Back},
    {GDK_KEY_Right, GDK_MOD1_MASK, PageCommand::Forward},
    {GDK_KEY_Home, GDK_MOD1_MASK, PageCommand::Home},
    {GDK_KEY_F5, GdkModifierType(0), PageCommand::Reload},
    {GDK_KEY_r, GDK_CONTROL_MASK, PageCommand::Reload},
    {GDK_KEY_plus, GDK_CONTROL_MASK, PageCommand::ZoomIn},
    {GDK_KEY_equal, GDK_CONTROL_MASK, PageCommand::ZoomIn},
    {GDK_KEY_KP_Add, GDK_CONTROL_MASK, PageCommand::ZoomIn},
    {GDK_KEY_minus, GDK_CONTROL_MASK, PageCommand::ZoomOut},
    {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, PageCommand::ZoomOut},
    {GDK_KEY_0, GDK_CONTROL_MASK, PageCommand::ResetZoom},
    {GDK_KEY_KP_0, GDK_CONTROL_MASK, PageCommand::ResetZoom},
    {GDK_KEY_f, GDK_CONTROL_MASK, PageCommand::Find},
    {GDK_KEY_p, GDK_CONTROL_MASK, PageCommand::Print},
};

// Lock keys and Shift are left out, so Ctrl+F still works with Num Lock on. Super and Meta are in
// no shortcut but are kept here, so that holding one of them with Ctrl+F makes no match.
constexpr auto kShortcutModifiers =
    GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK);

}  // namespace

std::optional<PageCommand> CommandOf(const GdkEventKey* event) {
  // With Caps Lock or Shift, Ctrl+R arrives as "R"; lowered, it meets the table's "r".
  const guint key = gdk_keyval_to_lower(event->keyval);
  const auto modifiers = GdkModifierType(event->state & kShortcutModifiers);
  const auto shortcut = std::find_if(std::begin(kShortcuts), std::end(kShortcuts), [&](auto& s) {
    return s.key == key && s.modifiers == modifiers;
  });
  if (shortcut == std::end(kShortcuts)) {
    return std::nullopt;
  }
  return shortcut->command;
}

std::string KeyOf(PageCommand command) {
  // The result is used without a check for the end, so a command needs at least one row in the
  // table. Order counts too: Reload gives F5, not Ctrl+R, because F5 stands first.
  const auto shortcut = std::find_if(std::begin(kShortcuts), std::end(kShortcuts),
                                     [&](auto& s) { return s.command == command; });
  const CharPtr label(gtk_accelerator_get_label(shortcut->key, shortcut->modifiers));
  return label ? label.get() : "";
}

bool Run(WebKitWebView* view, PageCommand command) {
  switch (command) {
    case PageCommand::Back:
      program_asks::Back(view);
      return true;
    case PageCommand::Forward:
      program_asks::Forward(view);
      return true;
    case PageCommand::Home:
    case PageCommand::Find:
    case PageCommand::Print:
      return false;
    case PageCommand::Reload:
      program_asks::Reload(view);
      return true;
    case PageCommand::ZoomIn:
      page_zoom::In(view);
      return true;
    case PageCommand::ZoomOut:
      page_zoom::Out(view);
      return true;
    case PageCommand::ResetZoom:
      page_zoom::Reset(view);
      return true;
  }
  // Only a value outside the enumerators gets here.
  return false;
}

}  // namespace platform::page_commands
