#include "platform/downloads/DownloadRow.h"

#include "platform/base/UserTexts.h"
#include "platform/desktop/DefaultProgram.h"
#include "platform/glib/GLibPtr.h"

#include <filesystem>

namespace platform {

DownloadRow::DownloadRow(Download& download, Report report)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      download_(download),
      report_(std::move(report)),
      cancel_(texts::kCancel),
      open_(texts::kOpenFile),
      folder_(texts::kShowFolder) {
  Layout();
  cancel_.signal_clicked().connect([this] { download_.Cancel(); });
  open_.signal_clicked().connect([this] { OpenSaved(false); });
  folder_.signal_clicked().connect([this] { OpenSaved(true); });
  download_.signal_changed().connect(sigc::mem_fun(*this, &DownloadRow::Update));
  Update();
}

void DownloadRow::Layout() {
  set_border_width(8);
  ShowOnOneLine(name_);
  progress_.set_valign(Gtk::ALIGN_CENTER);
  progress_.set_show_text(true);
  bar_.pack_start(progress_, Gtk::PACK_EXPAND_WIDGET);
  bar_.pack_start(cancel_, Gtk::PACK_SHRINK);
  ShowOnOneLine(result_);
  saved_.pack_start(open_, Gtk::PACK_SHRINK);
  saved_.pack_start(folder_, Gtk::PACK_SHRINK);
  pack_start(name_, Gtk::PACK_SHRINK);
  pack_start(bar_, Gtk::PACK_SHRINK);
  pack_start(result_, Gtk::PACK_SHRINK);
  pack_start(saved_, Gtk::PACK_SHRINK);
  show_all_children();
}

void DownloadRow::ShowOnOneLine(Gtk::Label& label) {
  // The label takes the row's width and is cut in the middle, where names
  // differ least, only when its text is wider; the whole text is its
  // tooltip. Wrapped instead, a label in a list that scrolls asks for the
  // height it needs at its narrowest. Aligned to the start, it would get
  // its natural width, which an ellipsized label gives as one character.
  label.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  label.set_max_width_chars(1);
  label.set_hexpand(true);
  label.set_xalign(0);
  // Not selectable: a selectable label takes the focus with a caret. The
  // saved file's folder opens from its button.
  label.set_selectable(false);
}

void DownloadRow::Update() {
  name_.set_text(download_.Name());
  name_.set_tooltip_text(download_.Name());
  const Download::State state = download_.GetState();
  const bool arrived = state == Download::State::Saved;
  const auto progress = download_.Progress();
  if (download_.HasEnded() && !arrived) {
    // What came in before it stopped is gone: no bar stuck part-way.
    progress_.set_fraction(0);
  } else if (progress.has_value()) {
    progress_.set_fraction(*progress);
  } else if (!download_.HasEnded()) {
    progress_.pulse();
  }
  bar_.set_visible(!download_.HasEnded() || arrived);
  cancel_.set_visible(!download_.HasEnded());
  saved_.set_visible(arrived);
  result_.set_text(ResultText());
  result_.set_tooltip_text(result_.get_text());
  result_.set_visible(!result_.get_text().empty());
}

std::string DownloadRow::ResultText() const {
  switch (download_.GetState()) {
    case Download::State::Starting:
      return texts::kDownloadStarting;
    case Download::State::Running:
      return "";
    case Download::State::Saved:
      return texts::kDownloadSavedTo + download_.Outcome();
    case Download::State::Failed:
      return texts::kDownloadFailed + download_.Outcome();
    case Download::State::Cancelled:
      return texts::kDownloadCancelled;
  }
  return "";
}

void DownloadRow::OpenSaved(bool folder) const {
  const std::filesystem::path saved = download_.Outcome();
  const std::filesystem::path target = folder ? saved.parent_path() : saved;
  const std::string failed =
      (folder ? texts::kCannotShowFolderOf : texts::kCannotOpen) + download_.Name() + ": ";
  const CharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
  if (!uri) {
    report_(failed + target.string() + " is not a path of this machine");
    return;
  }
  // Most often a failure is that the desktop has no application for files
  // of its kind. The row may be cleared by then; the report stays.
  default_program::Open(
      uri.get(), [report = report_, failed](const std::string& why) { report(failed + why); });
}

}  // namespace platform
