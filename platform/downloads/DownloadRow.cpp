#include "platform/downloads/DownloadRow.h"

#include "platform/base/Exception.h"
#include "platform/base/UserTexts.h"
#include "platform/desktop/DefaultProgram.h"
#include "platform/glib/GLibPtr.h"

#include <filesystem>

namespace platform {

DownloadRow::DownloadRow(Download& download)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      download_(download),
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
  name_.set_halign(Gtk::ALIGN_START);
  // A long name is cut in the middle, where it differs least from others;
  // the whole of it is the tooltip.
  name_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  name_.set_max_width_chars(1);
  name_.set_hexpand(true);
  name_.set_xalign(0);
  progress_.set_valign(Gtk::ALIGN_CENTER);
  progress_.set_show_text(true);
  bar_.pack_start(progress_, Gtk::PACK_EXPAND_WIDGET);
  bar_.pack_start(cancel_, Gtk::PACK_SHRINK);
  // One line, like the name: wrapped text in a list that scrolls asks for
  // the height it needs at its narrowest.
  result_.set_halign(Gtk::ALIGN_START);
  result_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  result_.set_max_width_chars(1);
  result_.set_hexpand(true);
  result_.set_xalign(0);
  result_.set_selectable(true);  // So that the saved file's path can be copied.
  saved_.pack_start(open_, Gtk::PACK_SHRINK);
  saved_.pack_start(folder_, Gtk::PACK_SHRINK);
  pack_start(name_, Gtk::PACK_SHRINK);
  pack_start(bar_, Gtk::PACK_SHRINK);
  pack_start(result_, Gtk::PACK_SHRINK);
  pack_start(saved_, Gtk::PACK_SHRINK);
  show_all_children();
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
  const CharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
  if (!uri) {
    throw Exception("Cannot open " + target.string() + ": not a path of this machine");
  }
  // Reported as a click's failure is: in the error box.
  default_program::Open(uri.get(), [target](const std::string& why) {
    throw Exception("Cannot open " + target.string() + ": " + why);
  });
}

}  // namespace platform
