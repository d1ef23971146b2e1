#pragma once

#include "platform/base/WindowVisibility.h"
#include "platform/browser/commands/FindBar.h"
#include "platform/browser/commands/KeptZoom.h"
#include "platform/browser/commands/MouseCommands.h"
#include "platform/browser/commands/PagePrinting.h"
#include "platform/browser/panes/LoadProgress.h"
#include "platform/browser/panes/PagePicture.h"
#include "platform/browser/panes/SeenView.h"
#include "platform/browser/view/OffSiteStrip.h"
#include "platform/browser/view/PopupOpener.h"
#include "platform/browser/view/ViewPolicy.h"
#include "platform/browser/view/ViewServices.h"
#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

namespace platform {

// A plain window of the program for a page that asked for a new window. It
// shows just that page, in a view related to the one that asked: the same
// session and web process, so a login counts everywhere and the page's
// window.opener works. It opens near the window it came from, at the size
// the page asked for or else the popups' default size, on the screen; its
// caption follows its page, its host first, and the main window's keys
// for reloading, zooming, finding and printing work on its page; the
// popups share one zoom, kept across runs. It goes when the user closes it,
// when the page closes itself, or when what it was opened for turns out to
// be a download before it has shown any page: then it is hidden at once,
// and destroyed once the engine has handed the download over, since the
// engine drops a download whose view is gone before that.
class PopupWindow : public Gtk::Window {
 public:
  // popups: opens the windows that its own pages open. defaultSize: the
  // size of one whose page asks for none.
  PopupWindow(WebKitWebView* opener, const ViewServices& services, PopupOpener& popups,
              Gdk::Rectangle defaultSize);
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* View() const { return view_.get(); }
  // The site's page opened it for a page of another site.
  void OpenedForAnotherSite() { policy_.OpenedForAnotherSite(); }
  // It is closed, and hidden: whoever owns it may destroy it once the event
  // that closed it is over (the engine and the toolkit are still inside it).
  sigc::signal<void()>& signal_closed() { return closed_; }
  // The program's window goes into the tray: the popup goes too, if it is
  // on the screen, and one whose page becomes ready waits; BringBack()
  // shows them as the program's window comes back.
  void TuckAway();
  void BringBack();

 protected:
  bool on_delete_event(GdkEventAny* event) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  static GObjectPtr<WebKitWebView> CreateView(WebKitWebView* opener);
  static void OnReadyToShow(WebKitWebView*, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static void OnCaptionChanged(WebKitWebView*, GParamSpec*, gpointer self);
  static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  ViewPolicy::OwnerHandlers PolicyHandlers();
  // A key's or the mouse's command on its page; false for one it has not.
  bool RunCommand(PageCommand command);
  void LoadFailed(const GError* error);
  void Close();
  void EndAsDownload();
  bool GiveUpOnDownload();
  void ShowPage();
  void ShowCaption();
  void Place();
  // The size the page asked for; the default where it asked for none.
  Gdk::Rectangle Size() const;

  // Where the window of the view that opened this one was, when it did:
  // its frame, the size inside it and the screen's work area around it.
  struct Opener {
    bool known = false;
    Gdk::Rectangle frame;
    int width = 0;
    int height = 0;
    Gdk::Rectangle area;
  };
  static Opener WindowOf(WebKitWebView* opener);

  const Site& site_;
  Gdk::Rectangle defaultSize_;
  Opener opener_;
  GObjectPtr<WebKitWebView> view_;
  SignalHandlers handlers_;
  SignalHandlers contextHandlers_;
  ViewPolicy policy_;
  KeptZoom zoom_;
  FindBar findBar_;
  PagePrinting printing_;
  OffSiteStrip strip_;
  LoadProgress progress_;
  PagePicture picture_;
  MouseCommands mouse_;
  // Covered all over by other windows, its page is hidden as in the tray.
  SeenView seen_;
  WindowVisibility visibility_;
  bool shown_ = false;
  // Whether a page was ever committed: a popup that never showed one is
  // closed when its load ends as a download.
  bool showedPage_ = false;
  // Whether its load became a download before any page showed, and
  // whether the engine has reported that download.
  bool endedAsDownload_ = false;
  bool downloadStarted_ = false;
  sigc::signal<void()> closed_;
  // The program's window is in the tray; and whether this one is to come
  // back with it.
  bool away_ = false;
  bool tucked_ = false;
};

}  // namespace platform
