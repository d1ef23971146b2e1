#include "platform/downloads/DownloadRow.h"

#include "platform/base/UserTexts.h"
#include "platform/desktop/DefaultProgram.h"
#include "platform/glib/GLibPtr.h"

#include <glibmm/main.h>

#include <cmath>
#include <filesystem>

namespace platform {

namespace {

std::string Size(guint64 bytes) {
  const CharPtr text(g_format_size(bytes));
  return text.get();
}

// Whole seconds under a minute, whole minutes under an hour, else hours;
// rounded up, so that the last seconds do not read "0 s".
std::string TimeLeft(double seconds) {
  constexpr double kMinute = 60;
  constexpr double kHour = 60 * kMinute;
  const auto up = [](double value) { return std::to_string(static_cast<long>(std::ceil(value))); };
  if (seconds < kMinute) {
    return up(seconds) + texts::kSecondsLeft;
  }
  if (seconds < kHour) {
    return up(seconds / kMinute) + texts::kMinutesLeft;
  }
  return up(seconds / kHour) + texts::kHoursLeft;
}

// "1.2 MB of 5.0 MB, 8 s left"; without what is not known.
std::string ProgressText(guint64 received, std::optional<guint64> total,
                         std::optional<double> secondsLeft) {
  std::string text = Size(received);
  if (total.has_value()) {
    text += texts::kOf + Size(*total);
  }
  if (secondsLeft.has_value()) {
    text += texts::kTimeLeftStart + TimeLeft(*secondsLeft);
  }
  return text;
}

}  // namespace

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

DownloadRow::~DownloadRow() { ticking_.disconnect(); }

void DownloadRow::Layout() {
  set_border_width(8);
  ShowOnOneLine(name_);
  top_.pack_start(name_, Gtk::PACK_EXPAND_WIDGET);
  top_.pack_start(size_, Gtk::PACK_SHRINK);
  ShowOnOneLine(result_);
  progress_.set_valign(Gtk::ALIGN_CENTER);
  // The bar's own text is drawn faint and small by the theme (Adwaita's
  // progressbar colour is its text colour at 40%); the line above says it.
  progress_.set_show_text(false);
  bar_.pack_start(progress_, Gtk::PACK_EXPAND_WIDGET);
  bar_.pack_start(cancel_, Gtk::PACK_SHRINK);
  saved_.pack_start(open_, Gtk::PACK_SHRINK);
  saved_.pack_start(folder_, Gtk::PACK_SHRINK);
  pack_start(top_, Gtk::PACK_SHRINK);
  pack_start(result_, Gtk::PACK_SHRINK);
  pack_start(bar_, Gtk::PACK_SHRINK);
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
  const std::string& name = download_.Name();
  name_.set_text(name);
  name_.set_tooltip_text(name);
  NameTheControls(name);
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
  bar_.set_visible(!download_.HasEnded());
  cancel_.set_visible(!download_.HasEnded());
  saved_.set_visible(arrived);
  size_.set_text(SizeText());
  result_.set_text(ResultText());
  result_.set_tooltip_text(result_.get_text());
  result_.set_visible(!result_.get_text().empty());
  KeepTheTimeLeftCurrent();
}

void DownloadRow::NameTheControls(const std::string& name) {
  progress_.get_accessible()->set_name(name);
  cancel_.get_accessible()->set_name(std::string(texts::kCancel) + " " + name);
  open_.get_accessible()->set_name(std::string(texts::kOpenFile) + " " + name);
  folder_.get_accessible()->set_name(texts::kShowNamedStart + name + texts::kShowNamedEnd);
}

void DownloadRow::KeepTheTimeLeftCurrent() {
  if (download_.GetState() != Download::State::Running) {
    ticking_.disconnect();
  } else if (!ticking_.connected()) {
    ticking_ = Glib::signal_timeout().connect_seconds(
        [this] {
          result_.set_text(ResultText());
          return true;
        },
        1);
  }
}

std::string DownloadRow::SizeText() const {
  switch (download_.GetState()) {
    case Download::State::Starting:
    case Download::State::Running: {
      const auto total = download_.TotalBytes();
      return total.has_value() ? Size(*total) : "";
    }
    case Download::State::Saved:
      return Size(download_.ReceivedBytes());
    case Download::State::Failed:
    case Download::State::Cancelled:
      return "";
  }
  return "";
}

std::string DownloadRow::ResultText() const {
  switch (download_.GetState()) {
    case Download::State::Starting:
      return texts::kDownloadStarting;
    case Download::State::Running:
      return ProgressText(download_.ReceivedBytes(), download_.TotalBytes(),
                          download_.SecondsLeft());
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
