#include "platform/browser/panes/TCppWebBrowser.h"

#include "platform/browser/commands/FindBar.h"
#include "platform/browser/commands/KeptZoom.h"
#include "platform/browser/commands/MouseCommands.h"
#include "platform/browser/commands/PagePrinting.h"
#include "platform/browser/panes/LoadProgress.h"
#include "platform/browser/panes/PagePicture.h"
#include "platform/browser/panes/PopupOwner.h"
#include "platform/browser/panes/SeenView.h"
#include "platform/browser/site/ProgramAsks.h"
#include "platform/browser/view/FirstPageGate.h"
#include "platform/browser/view/OffSiteStrip.h"
#include "platform/browser/view/ViewPolicy.h"
#include "platform/browser/view/ViewSettings.h"

#include <gtkmm/widget.h>

namespace platform {

namespace {

GObjectPtr<WebKitWebView> CreateView(const ViewServices& services) {
  const auto settings = view_settings::Create();
  return RetainGObject(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", services.context, "settings", settings.get(), nullptr)));
}

}  // namespace

TCppWebBrowser::TCppWebBrowser(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>&,
                               const ViewServices& services)
    : Gtk::Box(object),
      view_(CreateView(services)),
      popups_(std::make_unique<PopupOwner>(services)),
      firstPage_(std::make_unique<FirstPageGate>(view_.get())),
      picture_(std::make_unique<PagePicture>(view_.get())),
      seen_(std::make_unique<SeenView>(view_.get())),
      settings_(services.settings),
      describedName_(gtk_buildable_get_name(GTK_BUILDABLE(object))) {
  const ViewPolicy::OwnerHandlers handlers{
      .loadChanged = [this](WebKitLoadEvent event) { LoadChanged(event); },
      .loadFailed = [this](const GError*) { firstPage_->Open(); },
      .processTerminated =
          [this] {
            firstPage_->Open();
            picture_->PageEnded();
          }};
  policy_ = std::make_unique<ViewPolicy>(view_.get(), services, *popups_, handlers);
  findBar_ = std::make_unique<FindBar>(view_.get());
  printing_ = std::make_unique<PagePrinting>(view_.get(), services.site, services.stored);
  strip_ = std::make_unique<OffSiteStrip>(view_.get(), services.site, findBar_->Widget(),
                                          [this] { Navigate(home_); });
  progress_ = std::make_unique<LoadProgress>(view_.get(), strip_->Widget(), services.stored);
  pack_start(progress_->Widget(), Gtk::PACK_EXPAND_WIDGET);
  mouse_ = std::make_unique<MouseCommands>(
      view_.get(), [this](PageCommand command) { mouseCommand_.emit(command); });
}

TCppWebBrowser::~TCppWebBrowser() {
  // The box may outlive the view's place in it; stop the engine's work for
  // this pane before the last reference goes.
  webkit_web_view_stop_loading(view_.get());
}

void TCppWebBrowser::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    firstPage_->Open();
    picture_->PageCommitted();
    strip_->PageCommitted();
    findBar_->PageChanged();
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    // The two panes share a pixel row, so a repaint of one also paints that
    // row of the other. When such a one-row paint comes as the engine hands
    // a pane its page, the pane's own repaint can be lost: on some starts a
    // pane stayed white, its page loaded, until the window was repainted as
    // a whole (seen most under XWayland, on plain X too). The first-page
    // gate keeps paints away until the page commits; a repaint of the whole
    // pane once the page is in covers the time after that: it asks the
    // engine for what it has and shows it.
    gtk_widget_queue_draw(GTK_WIDGET(view_.get()));
  }
}

void TCppWebBrowser::Navigate(const std::string& address) {
  if (home_.empty()) {
    home_ = address;
  }
  program_asks::Load(view_.get(), address);
}

void TCppWebBrowser::SetPopupSize(int width, int height) { popups_->SetDefaultSize(width, height); }

void TCppWebBrowser::KeepZoomAs(const std::string& name) {
  zoom_ = std::make_unique<KeptZoom>(view_.get(), settings_, name, describedName_);
}

void TCppWebBrowser::TuckAwayPopups() { popups_->TuckAway(); }

void TCppWebBrowser::BringBackPopups() { popups_->BringBack(); }

void TCppWebBrowser::SetSeen(bool seen) { seen_->Set(seen); }

void TCppWebBrowser::GoBack() { program_asks::Back(view_.get()); }

void TCppWebBrowser::GoForward() { program_asks::Forward(view_.get()); }

void TCppWebBrowser::Refresh() { program_asks::Reload(view_.get()); }

void TCppWebBrowser::Run(PageCommand command) {
  if (command == PageCommand::Find) {
    findBar_->Open();
    return;
  }
  if (command == PageCommand::Print) {
    printing_->Print();
    return;
  }
  page_commands::Run(view_.get(), command);
}

bool TCppWebBrowser::HasFocus() const { return gtk_widget_has_focus(GTK_WIDGET(view_.get())); }

}  // namespace platform
