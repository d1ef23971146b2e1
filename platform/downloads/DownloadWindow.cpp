#include "platform/downloads/DownloadWindow.h"

#include "platform/base/ErrorBox.h"
#include "platform/base/UserTexts.h"

#include <gdkmm/monitor.h>

#include <algorithm>

namespace platform {

namespace {

// Between the program's window and this one.
constexpr int kGap = 8;
// Narrower than this, names and buttons no longer fit.
constexpr int kMinWidth = 260;

struct Side {
  int x;
  int width;
};

// Where a window of that outer width goes beside the frame within the work
// area: to the right where it fits, else to the left, else narrowed on the
// roomier side, else against that side's edge of the screen.
Side BesideFrame(const Gdk::Rectangle& frame, const Gdk::Rectangle& area, int width,
                 int decoration) {
  const int right = area.get_x() + area.get_width() - (frame.get_x() + frame.get_width()) - kGap;
  const int left = frame.get_x() - area.get_x() - kGap;
  if (right >= width) {
    return {frame.get_x() + frame.get_width() + kGap, width};
  }
  if (left >= width) {
    return {frame.get_x() - kGap - width, width};
  }
  const bool toRight = right >= left;
  const int room = std::max(toRight ? right : left, kMinWidth + decoration);
  const int narrowed = std::min(width, room);
  return toRight ? Side{std::min(frame.get_x() + frame.get_width() + kGap,
                                 area.get_x() + area.get_width() - narrowed),
                        narrowed}
                 : Side{std::max(area.get_x(), frame.get_x() - kGap - narrowed), narrowed};
}

}  // namespace

DownloadWindow::DownloadWindow(const Resources& stored)
    : stored_(stored), empty_(texts::kNoDownloads), clear_(texts::kClearFinished) {
  set_title(texts::kDownloadsTitle);
  set_default_size(kWidth, kHeight);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Said where the rows go, so that a window cleared of them is not blank;
  // in the text's own colour: the theme's dim-label is too faint to read
  // (Adwaita's, at 55%, has less than 4.5:1 on its background).
  empty_.set_margin_top(kGap * 3);
  list_.pack_start(empty_, Gtk::PACK_SHRINK);
  scroller_.add(list_);
  actions_.set_border_width(6);
  actions_.pack_end(clear_, Gtk::PACK_SHRINK);
  content_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(actions_, Gtk::PACK_SHRINK);
  add(content_);
  content_.show_all();
  ShowWhetherThereIsAnythingToClear();
}

void DownloadWindow::Add(Download& download) {
  rows_.push_back(std::make_unique<DownloadRow>(
      download, [this](const std::string& message) { ShowError(message); }));
  list_.pack_start(*rows_.back(), Gtk::PACK_SHRINK);
  rows_.back()->show();
  empty_.hide();
  download.signal_changed().connect(
      sigc::mem_fun(*this, &DownloadWindow::ShowWhetherThereIsAnythingToClear));
  ShowWhetherThereIsAnythingToClear();
}

void DownloadWindow::Remove(const Download& download) {
  std::erase_if(rows_, [&](const auto& row) { return &row->Shown() == &download; });
  empty_.set_visible(rows_.empty());
  ShowWhetherThereIsAnythingToClear();
}

void DownloadWindow::ShowWhetherThereIsAnythingToClear() {
  clear_.set_sensitive(std::any_of(rows_.begin(), rows_.end(),
                                   [](const auto& row) { return row->Shown().HasEnded(); }));
}

void DownloadWindow::ShowError(const std::string& message) {
  // Titled as the program's window is, with the program's name; over this
  // window, whose button it answers.
  const std::string title = main_ != nullptr ? main_->get_title() : get_title();
  error_ = std::make_unique<ErrorBox>(stored_, title, message, false);
  error_->set_transient_for(*this);
  error_->signal_response().connect([this](int) { error_->hide(); });
  error_->present();
}

void DownloadWindow::ShowQuietly() {
  if (tucked_) {
    wanted_ = true;
    return;
  }
  Appear();
}

void DownloadWindow::TuckAway() {
  if (tucked_) {
    return;
  }
  tucked_ = true;
  wanted_ = get_visible();
  hide();
}

void DownloadWindow::BringBack() {
  if (!tucked_) {
    return;
  }
  tucked_ = false;
  if (wanted_) {
    Appear();
  }
  wanted_ = false;
}

DownloadWindow::~DownloadWindow() { mainMapped_.disconnect(); }

void DownloadWindow::Appear() {
  // GTK still counts a minimized window visible, and keeps its minimized
  // state through hide(): shown again without deiconify() first, it would
  // be mapped minimized.
  deiconify();
  if (get_visible()) {
    get_window()->raise();
    return;
  }
  if (main_ != nullptr && !main_->get_mapped()) {
    // Coming back from the tray with the main window, which is being shown:
    // where it is, and so where this one goes, is known once it is mapped.
    mainMapped_.disconnect();
    mainMapped_ = main_->signal_map_event().connect([this](GdkEventAny*) {
      mainMapped_.disconnect();
      Appear();
      return false;
    });
    return;
  }
  // Placed each time it is shown: shown again after being hidden (closed,
  // or in the tray), it would go wherever the window manager puts it.
  PlaceBesideMain();
  set_focus_on_map(false);
  show();
}

void DownloadWindow::PlaceBesideMain() {
  auto mainWindow = main_ != nullptr ? main_->get_window() : Glib::RefPtr<Gdk::Window>();
  if (!mainWindow || !main_->get_mapped()) {
    return;  // Nothing to go beside: the window manager places it.
  }
  Gdk::Rectangle frame;
  mainWindow->get_frame_extents(frame);
  Gdk::Rectangle area;
  get_display()->get_monitor_at_window(mainWindow)->get_workarea(area);
  // This window gets a frame like the main window's.
  const int decorationWidth = frame.get_width() - main_->get_width();
  const int decorationHeight = frame.get_height() - main_->get_height();
  const Side side = BesideFrame(frame, area, kWidth + decorationWidth, decorationWidth);
  const int height = std::min(kHeight + decorationHeight, area.get_height());
  const int y = std::clamp(frame.get_y(), area.get_y(), area.get_y() + area.get_height() - height);
  resize(side.width - decorationWidth, height - decorationHeight);
  move(side.x, y);
}

}  // namespace platform
