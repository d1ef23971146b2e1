#include "platform/browser/commands/MouseCommands.h"

#include "platform/glib/CallbackGuard.h"

#include <cmath>
#include <optional>

namespace platform {

namespace {

// X11's numbers of the mouse's side buttons, which GDK passes on.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

constexpr auto kOtherModifiers = GdkModifierType(GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK);

// The button's command, if it has one: the back and forward buttons.
std::optional<PageCommand> CommandOf(const GdkEventButton* event) {
  if (event->button == kBackButton) {
    return PageCommand::Back;
  }
  if (event->button == kForwardButton) {
    return PageCommand::Forward;
  }
  return std::nullopt;
}

bool ZoomsWith(guint state) {
  return (state & GDK_CONTROL_MASK) != 0 && (state & kOtherModifiers) == 0;
}

}  // namespace

MouseCommands::MouseCommands(WebKitWebView* view, Handler handler)
    : handlers_(view), handler_(std::move(handler)) {
  handlers_.Connect("button-press-event", G_CALLBACK(&MouseCommands::OnButton), this);
  handlers_.Connect("button-release-event", G_CALLBACK(&MouseCommands::OnButton), this);
  handlers_.Connect("scroll-event", G_CALLBACK(&MouseCommands::OnScroll), this);
}

gboolean MouseCommands::OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
  return Guarded(false, [&] {
    const auto command = CommandOf(event);
    if (!command.has_value()) {
      return false;  // The page's.
    }
    // One step a press; its release and a double press are the command's
    // too, not the page's.
    if (event->type == GDK_BUTTON_PRESS) {
      static_cast<MouseCommands*>(self)->handler_(*command);
    }
    return true;
  });
}

gboolean MouseCommands::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  return Guarded(false, [&] {
    auto* commands = static_cast<MouseCommands*>(self);
    if (!ZoomsWith(event->state)) {
      return false;  // The page scrolls.
    }
    for (int steps = commands->ZoomSteps(event); steps != 0; steps += steps > 0 ? -1 : 1) {
      commands->handler_(steps > 0 ? PageCommand::ZoomIn : PageCommand::ZoomOut);
    }
    return true;
  });
}

int MouseCommands::ZoomSteps(const GdkEventScroll* event) {
  switch (event->direction) {
    case GDK_SCROLL_UP:
      return 1;
    case GDK_SCROLL_DOWN:
      return -1;
    case GDK_SCROLL_SMOOTH: {
      turned_ += event->delta_y;
      const double whole = std::trunc(turned_);
      turned_ -= whole;
      return -static_cast<int>(whole);
    }
    case GDK_SCROLL_LEFT:
    case GDK_SCROLL_RIGHT:
      break;
  }
  return 0;
}

}  // namespace platform
