#pragma once

#include "platform/browser/commands/PageCommands.h"
#include "platform/browser/view/ViewServices.h"
#include "platform/glib/GLibPtr.h"

#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <webkit2/webkit2.h>

#include <memory>

#include <string>

namespace platform {

class FindBar;
class FirstPageGate;
class KeptZoom;
class LoadProgress;
class MouseCommands;
class PagePicture;
class SeenView;
class PagePrinting;
class OffSiteStrip;
class PopupOwner;
class UserSettings;
class ViewPolicy;

// A web-browser pane: the place its window description reserves, filled
// with a view of the shared session. Each pane has its own web process and
// its own history. Operations return at once; loading happens in the engine,
// and an operation with nothing to act on is silently dropped. What its page
// asks for beyond being shown is answered by its ViewPolicy. Its zoom is
// kept across runs under the name its window gives it.
class TCppWebBrowser : public Gtk::Box {
 public:
  TCppWebBrowser(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                 const ViewServices& services);
  TCppWebBrowser(const TCppWebBrowser&) = delete;
  TCppWebBrowser& operator=(const TCppWebBrowser&) = delete;
  ~TCppWebBrowser() override;

  void Navigate(const std::string& address);
  void GoBack();
  void GoForward();
  void Refresh();
  bool HasFocus() const;
  // A key's command on this pane's page, its find bar and printing included.
  void Run(PageCommand command);
  // The size of the windows its pages open when they ask for none.
  void SetPopupSize(int width, int height);
  // Keeps its zoom across runs under that name in the user's settings
  // ("main-pane"), from now on; what an earlier version kept under the
  // pane's name in the window description is read too.
  void KeepZoomAs(const std::string& name);
  // The program's window went into the tray, or came back: the popups of
  // its pages go and come with it.
  void TuckAwayPopups();
  void BringBackPopups();
  // Whether any of the window shows: a window that others cover all of
  // stops painting its page and slows its timers, as in the tray.
  void SetSeen(bool seen);

  WebKitWebView* View() const { return view_.get(); }
  // What the user asked of the pane with the mouse (its back and forward
  // buttons, Ctrl with the wheel), for the window to run as it runs keys.
  sigc::signal<void(PageCommand)>& signal_mouse_command() { return mouseCommand_; }

 private:
  void LoadChanged(WebKitLoadEvent event);

  GObjectPtr<WebKitWebView> view_;
  // Behind pointers, so that the window's users need not see what a pane
  // is made of.
  std::unique_ptr<PopupOwner> popups_;
  std::unique_ptr<FirstPageGate> firstPage_;
  std::unique_ptr<PagePicture> picture_;
  std::unique_ptr<SeenView> seen_;
  std::unique_ptr<ViewPolicy> policy_;
  UserSettings& settings_;
  std::string describedName_;
  std::unique_ptr<KeptZoom> zoom_;
  std::unique_ptr<FindBar> findBar_;
  std::unique_ptr<PagePrinting> printing_;
  std::unique_ptr<OffSiteStrip> strip_;
  std::unique_ptr<LoadProgress> progress_;
  std::unique_ptr<MouseCommands> mouse_;
  sigc::signal<void(PageCommand)> mouseCommand_;
  // The first address it was given: where its strip leads back to.
  std::string home_;
};

}  // namespace platform
