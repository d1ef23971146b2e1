#pragma once

#include "platform/downloads/Download.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

namespace platform {

// How one download is doing: its file name, a progress bar with a button
// that cancels it, and at the end where it was saved or why it failed.
class DownloadRow : public Gtk::Box {
 public:
  explicit DownloadRow(Download& download);
  DownloadRow(const DownloadRow&) = delete;
  DownloadRow& operator=(const DownloadRow&) = delete;

  const Download& Shown() const { return download_; }
  Gtk::Button& CancelButton() { return cancel_; }
  std::string FileName() const { return name_.get_text(); }
  double Fraction() const { return progress_.get_fraction(); }
  std::string Status() const { return status_.get_text(); }

 private:
  void Update();
  std::string StatusText() const;

  Download& download_;
  Gtk::Label name_;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::ProgressBar progress_;
  Gtk::Button cancel_;
  Gtk::Label status_;
};

}  // namespace platform
