#pragma once

#include "ProgramFixture.h"

#include <memory>
#include <optional>
#include <set>

namespace testing_support {

// The built program run beside tray hosts the test starts itself, looked at
// and driven through the X server as a user's desktop would.
class TrayFixture : public ProgramFixture {
 protected:
  TrayFixture() : ProgramFixture(Tray::OfTheTest) {}

  // The ways a user minimizes a window.
  enum class MinimizeRoute {
    // What a taskbar entry's click and GTK's own iconify send: WM_CHANGE_STATE.
    Request,
    // The window manager's window menu, from its keyboard shortcut.
    WindowMenu,
    // The iconify button on the window manager's frame, clicked.
    FrameButton,
  };

  struct Running {
    std::unique_ptr<ProgramProcess> process;
    XWindow window = 0;
  };

  void TearDown() override;

  // Starts the program and returns once its window is on the screen.
  Running StartProgram();
  // Returns the program's window once it is on the screen, active.
  XWindow WaitForWindow(ProgramProcess& process);
  // Opens the window of another program over everything and returns once it
  // is active; it is closed when the test ends or by CloseForeignWindow().
  XWindow OpenForeignWindow();
  void CloseForeignWindow(XWindow window);

  // Minimizes the window by the route and waits until it has left for the
  // tray: withdrawn, as IsWithdrawn() says.
  void MinimizeToTheTray(XWindow window, MinimizeRoute route = MinimizeRoute::Request);
  // Minimizes the window by the route and returns at once.
  void Minimize(XWindow window, MinimizeRoute route = MinimizeRoute::Request);
  // Asks the window manager to activate the window, as a click on its
  // taskbar entry does.
  void ActivateFromTaskbar(XWindow window);
  bool IsListed(XWindow window) const;
  // The top of the window manager's stack, panels and docks left out.
  std::optional<XWindow> TopWindow() const;
  // Listed, mapped, active and on top.
  bool IsRestored(XWindow window) const;
  // Withdrawn: unmapped and off the client list, as a minimized window here.
  bool IsWithdrawn(XWindow window) const;
  // Minimized as an ordinary window: on the client list (the taskbar) and
  // hidden.
  bool IsIconified(XWindow window) const;
  // On the client list, mapped and not hidden: up for the user, active or not.
  bool IsUp(XWindow window) const;
  // Double-clicks the process's docked icon, as the user brings its window
  // back, and waits until the window is mapped.
  void DoubleClickIcon(int pid, XWindow window);

  // The program's icon docked in the XEmbed tray: a window of the process
  // with XEmbed information inside another client's window.
  std::optional<XWindow> DockedIcon(int pid) const;
  std::pair<int, int> CentreOf(XWindow window) const;
  // Every mapped window of the process, pop-ups (menus, tooltips) included.
  std::set<XWindow> MappedWindows(int pid) const;

  // Somewhere on the screen clear of the window, the tray and the icon.
  static constexpr std::pair<int, int> kAside{40, 40};

 private:
  void ClickIconifyButton(XWindow window);

  std::vector<XWindow> foreign_;
  std::vector<XWindow> Descendants(XWindow window) const;
  bool HasProperty(XWindow window, const char* name) const;
  std::vector<unsigned long> Longs(XWindow window, const char* name) const;
};

}  // namespace testing_support
