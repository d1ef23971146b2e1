#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace testing_support {

// Reads what another process's windows show the way a screen reader does,
// over the desktop's accessibility bus: the text of its web pages and of its
// boxes, without reaching into the process. Every answer is read afresh.
class ScreenReader {
 public:
  ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // The text of each web document in the process's window with that title,
  // in the window's order (for the program: the main pane, then the lower
  // one). Nothing when the process or the window is not on the bus (yet).
  std::optional<std::vector<std::string>> Documents(int pid, const std::string& title) const;
  // All text of the process's alert (a message box, which the bus names by
  // its kind, "Error", not by its title): the names of its parts and the
  // text they hold, one per line.
  std::optional<std::string> AlertText(int pid) const;
  // Presses the button with that name in the process's alert, as a screen
  // reader's user does, on any display; returns whether it was pressed.
  bool PressAlertButton(int pid, const std::string& name) const;
  // All text of the process's window with that title, as AlertText reads
  // a box's.
  std::optional<std::string> WindowText(int pid, const std::string& title) const;
  // The middle of the button with that name in the process's alert, in
  // root coordinates, for a real click to reach it.
  std::optional<std::pair<int, int>> AlertButtonCentre(int pid, const std::string& name) const;
  // A push button of the process's window with that title (the pictures of
  // the program's window are such buttons), as a screen reader finds it:
  // its description and the names of its actions.
  struct Button {
    std::string description;
    std::vector<std::string> actions;
  };
  std::optional<Button> ButtonIn(int pid, const std::string& title, const std::string& name) const;
  // Does the button's action of that name; returns whether it was done.
  bool PressButton(int pid, const std::string& title, const std::string& name,
                   const std::string& action) const;
  // The progress bars of that name in the process's window with that
  // title, in the window's order: whether each is on the screen, and how
  // far it is filled (0 to 1). Nothing when the window is not on the bus.
  struct ProgressBar {
    bool showing = false;
    double value = 0;
  };
  std::optional<std::vector<ProgressBar>> ProgressBars(int pid, const std::string& title,
                                                       const std::string& name) const;
  // What a screen reader says of each part of the process's window with
  // that title, in the tree's order: its role ("push button", "progress
  // bar", "label"), its name, and whether it can be used.
  struct Part {
    std::string role;
    std::string name;
    bool enabled = false;
  };
  std::optional<std::vector<Part>> PartsOf(int pid, const std::string& title) const;
  // The titles of the process's windows the bus knows of.
  std::vector<std::string> WindowTitles(int pid) const;

 private:
  // A new reference to the process's first window that matches.
  AtspiAccessible* Window(int pid, const std::string& title, const std::string& role) const;
  std::optional<std::string> WindowText(int pid, const std::string& title,
                                        const std::string& role) const;
};

}  // namespace testing_support
