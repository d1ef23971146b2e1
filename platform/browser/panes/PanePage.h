#pragma once

#include "platform/browser/view/ViewServices.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace platform {

class FirstPageGate;
class KeptZoom;
class PopupOwner;
class ViewPolicy;

// What a pane shows, made before the pane's place in the window exists: a
// view of the session with all that answers its page (the policy, the
// popups it opens, its kept zoom, the first-page gate), so that the first
// page can be asked for before the window is built. Over a network the
// page's web process, its connection and its first round trips take far
// longer than the window; started first, they no longer wait for it.
class PanePage {
 public:
  // name: the pane's, under which its zoom is kept across runs.
  PanePage(const ViewServices& services, std::string name);
  PanePage(const PanePage&) = delete;
  PanePage& operator=(const PanePage&) = delete;
  ~PanePage();

  void Navigate(const std::string& address);
  WebKitWebView* View() const { return view_.get(); }
  PopupOwner& Popups() const { return *popups_; }

 private:
  void LoadChanged(WebKitLoadEvent event);

  GObjectPtr<WebKitWebView> view_;
  std::unique_ptr<PopupOwner> popups_;
  std::unique_ptr<FirstPageGate> firstPage_;
  std::unique_ptr<ViewPolicy> policy_;
  std::unique_ptr<KeptZoom> zoom_;
};

}  // namespace platform
