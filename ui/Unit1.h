#pragma once

#include "ProgramInfo.h"
#include "platform/base/WindowVisibility.h"
#include "platform/browser/panes/TCppWebBrowser.h"
#include "platform/form/TForm.h"
#include "platform/form/TImage.h"
#include "platform/form/TLabel.h"
#include "platform/tray/TTrayIcon.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Downloads;
class Resources;
class WebSession;
enum class PageCommand;
}  // namespace platform

// The service's exchange page, where the main pane opens and Home leads.
inline const std::string HomeUrl = std::string(program::SiteOrigin) + "/obm/";
// The second page of the site, shown in the lower pane.
inline const std::string LowerPaneUrl = std::string(program::SiteOrigin) + "/obm/1.htm";

// The program's one window: four picture buttons and the site's name along
// the top, the exchange page in the main pane and a second page below it.
class TForm1 : public platform::TForm {
 public:
  static constexpr const char* ClassName = "TForm1";
  static constexpr int Left = 364;
  static constexpr int Top = 129;

  // The session is the application's; the panes show its pages.
  TForm1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
         platform::WebSession& session);

  // What the window description holds beside widgets: the tray icon.
  static std::vector<GType> DescribedTypes();

  void FormCreate() override;
  // Closed while downloads run, the window asks first whether to cancel
  // them; asked to end by a signal, the program ends without asking.
  bool FormCloseQuery() override;
  void Image1Click();
  void Image2Click();
  void Image3Click();
  void Image4Click();
  // Keys go here before the page that has the focus sees them: the
  // pictures' shortcuts steer the main pane, the zoom, find and print keys
  // act on the focused pane.
  bool FormKeyDown(GdkEventKey* event);
  // A click on one of the site's desktop notifications: the window comes
  // back from the tray, as a double-click on the icon brings it.
  void NotificationClick();

  // Controls, owned by the window.
  platform::TCppWebBrowser* CppWebBrowser1 = nullptr;
  platform::TCppWebBrowser* CppWebBrowser2 = nullptr;
  platform::TImage* Image1 = nullptr;
  platform::TImage* Image2 = nullptr;
  platform::TImage* Image3 = nullptr;
  platform::TImage* Image4 = nullptr;
  platform::TLabel* Label1 = nullptr;
  // A component of the window that is no control.
  std::unique_ptr<platform::TTrayIcon> TrayIcon1;

 private:
  platform::TImage* CreatePicture(const char* name, const char* picture, void (TForm1::*handler)(),
                                  platform::PageCommand command);
  void ApplyStyle();
  void SizePopups();
  void TakeOtherWindowsAlong(platform::Downloads& downloads);
  void BringBackPopups();
  void PaintOnlyWhenSeen();
  static const platform::Resources& Stored();

  platform::TCppWebBrowser* FocusedPane() const;
  // A key's or the mouse's command: a picture's steers the main pane
  // through the picture's handler wherever it came from; the others act on
  // the pane it came from, if any.
  void RunCommand(platform::PageCommand command, platform::TCppWebBrowser* pane);
  // The picture whose handler runs the command; nullptr for one that acts
  // on the focused pane instead.
  static void (TForm1::*PictureHandler(platform::PageCommand command))();

  platform::Downloads& downloads_;
  std::unique_ptr<platform::WindowVisibility> visibility_;
};

extern TForm1* Form1;
