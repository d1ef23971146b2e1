#include "platform/downloads/DownloadWindow.h"

#include "platform/form/UserTexts.h"

#include <algorithm>

namespace platform {

DownloadWindow::DownloadWindow() {
  set_title(texts::kDownloadsTitle);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_default_size(kWidth, -1);
  set_skip_taskbar_hint(true);
  set_resizable(false);
  add(list_);
  list_.show();
}

void DownloadWindow::Add(Download& download) {
  rows_.push_back(std::make_unique<DownloadRow>(download));
  list_.pack_start(*rows_.back(), Gtk::PACK_SHRINK);
  rows_.back()->show();
}

void DownloadWindow::Remove(const Download& download) {
  std::erase_if(rows_, [&](const auto& row) { return &row->Shown() == &download; });
}

void DownloadWindow::ShowQuietly() {
  if (get_visible()) {
    return;
  }
  set_focus_on_map(false);
  show();
}

}  // namespace platform
