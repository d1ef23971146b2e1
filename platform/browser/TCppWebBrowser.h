#pragma once

#include "platform/browser/FirstPageGate.h"
#include "platform/browser/PopupWindows.h"
#include "platform/browser/ViewPolicy.h"
#include "platform/browser/WebSession.h"
#include "platform/glib/GLibPtr.h"

#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace platform {

// A web-browser pane: the place its window description reserves, filled
// with a view of the shared session. Each pane has its own web process and
// its own history. Operations return at once; loading happens in the engine,
// and an operation with nothing to act on is silently dropped. What its page
// asks for beyond being shown is answered by its ViewPolicy.
class TCppWebBrowser : public Gtk::Box {
 public:
  TCppWebBrowser(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                 const WebSession& session);
  TCppWebBrowser(const TCppWebBrowser&) = delete;
  TCppWebBrowser& operator=(const TCppWebBrowser&) = delete;
  ~TCppWebBrowser() override;

  void Navigate(const std::string& address);
  void GoBack();
  void GoForward();
  void Refresh();
  // In steps of the usual browser zoom levels.
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();
  bool HasFocus() const;
  // The size of the windows its pages open when they ask for none.
  void SetPopupSize(int width, int height) { popups_.SetDefaultSize(width, height); }
  // The program's window went into the tray, or came back: the popups of
  // its pages go and come with it.
  void TuckAwayPopups() { popups_.TuckAway(); }
  void BringBackPopups() { popups_.BringBack(); }

  WebKitWebView* View() const { return view_.get(); }

 private:
  static GObjectPtr<WebKitSettings> CreateSettings();
  static void RepaintWhenLoaded(WebKitWebView* view);

  GObjectPtr<WebKitWebView> view_;
  PopupWindows popups_;
  std::unique_ptr<ViewPolicy> policy_;
  std::unique_ptr<FirstPageGate> firstPage_;
};

}  // namespace platform
