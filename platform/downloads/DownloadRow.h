#pragma once

#include "platform/downloads/Download.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <sigc++/connection.h>

#include <functional>
#include <string>

namespace platform {

// How one download is doing: the name it is saved under and its size; while
// it runs, what has come and the time left, with a progress bar and a button
// that cancels it; at the end where it was saved, with buttons that open the
// file and its folder, or why it did not arrive. For a screen reader the bar
// and the buttons name the file.
class DownloadRow : public Gtk::Box {
 public:
  // What could not be done, for the user to read.
  using Report = std::function<void(const std::string& message)>;

  DownloadRow(Download& download, Report report);
  DownloadRow(const DownloadRow&) = delete;
  DownloadRow& operator=(const DownloadRow&) = delete;
  ~DownloadRow() override;

  const Download& Shown() const { return download_; }
  Gtk::Button& CancelButton() { return cancel_; }
  Gtk::Button& OpenButton() { return open_; }
  Gtk::Button& FolderButton() { return folder_; }
  const Gtk::Label& NameLabel() const { return name_; }
  const Gtk::Label& SizeLabel() const { return size_; }
  const Gtk::Label& ResultLabel() const { return result_; }
  const Gtk::ProgressBar& Bar() const { return progress_; }
  std::string FileName() const { return name_.get_text(); }
  double Fraction() const { return progress_.get_fraction(); }
  std::string Result() const { return result_.get_text(); }

 private:
  void Layout();
  static void ShowOnOneLine(Gtk::Label& label);
  void Update();
  void NameTheControls(const std::string& name);
  void KeepTheTimeLeftCurrent();
  std::string SizeText() const;
  std::string ResultText() const;
  // The saved file, or the folder it is in, in the desktop's default
  // application for it; what fails is reported, naming the file.
  void OpenSaved(bool folder) const;

  Download& download_;
  Report report_;
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label name_;
  Gtk::Label size_;
  Gtk::Label result_;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::ProgressBar progress_;
  Gtk::Button cancel_;
  Gtk::Box saved_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Button open_;
  Gtk::Button folder_;
  // While it runs: the time left changes also when nothing comes.
  sigc::connection ticking_;
};

}  // namespace platform
