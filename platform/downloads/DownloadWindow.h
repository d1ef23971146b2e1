#pragma once

#include "platform/downloads/Download.h"
#include "platform/downloads/DownloadRow.h"

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <memory>
#include <vector>

namespace platform {

// A small window beside the program's window, not modal, with a row for
// each download: shown when one starts or ends, closed by the user.
class DownloadWindow : public Gtk::Window {
 public:
  DownloadWindow();
  DownloadWindow(const DownloadWindow&) = delete;
  DownloadWindow& operator=(const DownloadWindow&) = delete;

  void Add(Download& download);
  void Remove(const Download& download);
  // Shows the window without taking the keyboard from the page.
  void ShowQuietly();

  const std::vector<std::unique_ptr<DownloadRow>>& Rows() const { return rows_; }

  static constexpr int kWidth = 440;

 private:
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 0};
  std::vector<std::unique_ptr<DownloadRow>> rows_;
};

}  // namespace platform
