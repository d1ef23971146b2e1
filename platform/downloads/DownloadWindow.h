#pragma once

#include "platform/base/ErrorBox.h"
#include "platform/base/Resources.h"
#include "platform/downloads/Download.h"
#include "platform/downloads/DownloadRow.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A window of its own beside the program's window, with a row for each
// download in a list that scrolls: shown when one starts or ends, closed by
// the user, and tucked away and brought back with the program's window.
class DownloadWindow : public Gtk::Window {
 public:
  // stored: the program's stored files, for its error box's icon.
  explicit DownloadWindow(const Resources& stored);
  DownloadWindow(const DownloadWindow&) = delete;
  DownloadWindow& operator=(const DownloadWindow&) = delete;
  ~DownloadWindow() override;

  void Add(Download& download);
  void Remove(const Download& download);
  // Shows the window without taking the keyboard from the page; while the
  // program is tucked away, once it is back.
  void ShowQuietly();
  // The program's window, beside which this one opens each time it is shown.
  void KeepBeside(Gtk::Window& main) { main_ = &main; }
  // The program's window went into the tray, or came back from it.
  void TuckAway();
  void BringBack();

  const std::vector<std::unique_ptr<DownloadRow>>& Rows() const { return rows_; }
  // The error box of the last thing a row could not do, if any.
  Gtk::MessageDialog* ErrorShown() const { return error_.get(); }
  Gtk::ScrolledWindow& List() { return scroller_; }
  // "No downloads", shown while the list is empty.
  const Gtk::Label& EmptyNote() const { return empty_; }
  Gtk::Button& ClearButton() { return clear_; }

  static constexpr int kWidth = 380;
  static constexpr int kHeight = 360;

 private:
  void ShowError(const std::string& message);
  // Clear Finished only when a download has ended.
  void ShowWhetherThereIsAnythingToClear();
  void Appear();
  void PlaceBesideMain();

  const Resources& stored_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Label empty_;
  Gtk::Box actions_{Gtk::ORIENTATION_HORIZONTAL, 0};
  Gtk::Button clear_;
  std::vector<std::unique_ptr<DownloadRow>> rows_;
  std::unique_ptr<ErrorBox> error_;
  Gtk::Window* main_ = nullptr;
  sigc::connection mainMapped_;
  bool tucked_ = false;
  // To be shown once the program's window is back.
  bool wanted_ = false;
};

}  // namespace platform
