#include "platform/downloads/DownloadRow.h"

#include "platform/form/UserTexts.h"

namespace platform {

DownloadRow::DownloadRow(Download& download)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), download_(download), cancel_(texts::kCancel) {
  set_border_width(8);
  name_.set_halign(Gtk::ALIGN_START);
  name_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  progress_.set_valign(Gtk::ALIGN_CENTER);
  progress_.set_show_text(true);
  bar_.pack_start(progress_, Gtk::PACK_EXPAND_WIDGET);
  bar_.pack_start(cancel_, Gtk::PACK_SHRINK);
  status_.set_halign(Gtk::ALIGN_START);
  status_.set_line_wrap(true);
  status_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  status_.set_xalign(0);
  status_.set_selectable(true);  // So that the saved file's path can be copied.
  pack_start(name_, Gtk::PACK_SHRINK);
  pack_start(bar_, Gtk::PACK_SHRINK);
  pack_start(status_, Gtk::PACK_SHRINK);
  show_all_children();
  cancel_.signal_clicked().connect([this] { download_.Cancel(); });
  download_.signal_changed().connect(sigc::mem_fun(*this, &DownloadRow::Update));
  Update();
}

void DownloadRow::Update() {
  name_.set_text(download_.Name());
  const auto progress = download_.Progress();
  if (progress.has_value()) {
    progress_.set_fraction(*progress);
  } else if (!download_.HasEnded()) {
    progress_.pulse();
  }
  cancel_.set_visible(!download_.HasEnded());
  status_.set_text(StatusText());
  status_.set_visible(!status_.get_text().empty());
}

std::string DownloadRow::StatusText() const {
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

}  // namespace platform
