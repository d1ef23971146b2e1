#include "platform/browser/panes/TCppWebBrowser.h"

#include "platform/browser/panes/PopupOwner.h"
#include "platform/browser/view/FindBar.h"

#include <gtkmm/widget.h>

namespace platform {

TCppWebBrowser::TCppWebBrowser(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>&,
                               std::unique_ptr<PanePage> page)
    : Gtk::Box(object), page_(std::move(page)), findBar_(std::make_unique<FindBar>(page_->View())) {
  pack_start(findBar_->Widget(), Gtk::PACK_EXPAND_WIDGET);
}

TCppWebBrowser::~TCppWebBrowser() = default;

void TCppWebBrowser::Navigate(const std::string& address) { page_->Navigate(address); }

void TCppWebBrowser::SetPopupSize(int width, int height) {
  page_->Popups().SetDefaultSize(width, height);
}

void TCppWebBrowser::TuckAwayPopups() { page_->Popups().TuckAway(); }

void TCppWebBrowser::BringBackPopups() { page_->Popups().BringBack(); }

void TCppWebBrowser::GoBack() { webkit_web_view_go_back(View()); }

void TCppWebBrowser::GoForward() { webkit_web_view_go_forward(View()); }

void TCppWebBrowser::Refresh() { webkit_web_view_reload(View()); }

void TCppWebBrowser::Run(PageCommand command) {
  if (command == PageCommand::Find) {
    findBar_->Open();
    return;
  }
  page_commands::Run(View(), command);
}

bool TCppWebBrowser::HasFocus() const { return gtk_widget_has_focus(GTK_WIDGET(View())); }

}  // namespace platform
