#include "Unit1.h"

#include "platform/base/Exception.h"
#include "platform/browser/commands/PageCommands.h"
#include "platform/browser/session/WebSession.h"
#include "platform/form/TApplication.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

TForm1* Form1 = nullptr;

namespace {

// The names the panes' zoom is kept under in the user's settings.
constexpr const char* kMainPaneZoom = "main-pane";
constexpr const char* kLowerPaneZoom = "lower-pane";

}  // namespace

TForm1::TForm1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
               platform::WebSession& session)
    : platform::TForm(object, builder, ClassName), downloads_(session.SessionDownloads()) {
  ApplyStyle();
  PlaceAt(Left, Top);
  // In the order of the window description.
  using platform::PageCommand;
  Image1 = CreatePicture("Image1", "back.jpg", &TForm1::Image1Click, PageCommand::Back);
  Image2 = CreatePicture("Image2", "forward.jpg", &TForm1::Image2Click, PageCommand::Forward);
  Image3 = CreatePicture("Image3", "home.jpg", &TForm1::Image3Click, PageCommand::Home);
  Image4 = CreatePicture("Image4", "refresh.jpg", &TForm1::Image4Click, PageCommand::Reload);
  Label1 = DerivedControl<platform::TLabel>("Label1");
  CppWebBrowser1 = DerivedControl<platform::TCppWebBrowser>("CppWebBrowser1", session.Services());
  CppWebBrowser2 = DerivedControl<platform::TCppWebBrowser>("CppWebBrowser2", session.Services());
  CppWebBrowser1->KeepZoomAs(kMainPaneZoom);
  CppWebBrowser2->KeepZoomAs(kLowerPaneZoom);
  TrayIcon1 = DescribedComponent<platform::TTrayIcon>("TrayIcon1");
  // On a screen too small for the window: the pictures steer the main pane
  // and come into view with it.
  ShowOnFocus(*CppWebBrowser1, true);
  ShowOnFocus(*CppWebBrowser2, false);
  SizePopups();
  signal_key_press_event().connect(sigc::mem_fun(*this, &TForm1::FormKeyDown), false);
  for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
    pane->signal_mouse_command().connect(
        [this, pane](platform::PageCommand command) { RunCommand(command, pane); });
  }
  // The session outlives the window; the connection goes with the window.
  session.Notifications().signal_clicked().connect(
      sigc::mem_fun(*this, &TForm1::NotificationClick));
  TakeOtherWindowsAlong(session.SessionDownloads());
  PaintOnlyWhenSeen();
}

void TForm1::SizePopups() {
  // A page's new window that asks for no size gets the main pane's: the
  // exchange's pages are made for it.
  int width = 0, height = 0;
  CppWebBrowser1->get_size_request(width, height);
  for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
    pane->SetPopupSize(width, height);
  }
}

void TForm1::TakeOtherWindowsAlong(platform::Downloads& downloads) {
  downloads.KeepBeside(*this);
  // The window leaves for the tray by hiding and comes back by showing;
  // the Downloads window and the pages' popups go and come with it.
  signal_hide().connect([this, &downloads] {
    downloads.TuckAway();
    for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
      pane->TuckAwayPopups();
    }
  });
  signal_show().connect([this, &downloads] {
    downloads.BringBack();
    // After the window is brought to the front: the popups mapped before
    // it came up behind it, and a small one was hidden whole.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TForm1::BringBackPopups));
  });
}

void TForm1::BringBackPopups() {
  for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
    pane->BringBackPopups();
  }
}

void TForm1::PaintOnlyWhenSeen() {
  visibility_ = std::make_unique<platform::WindowVisibility>(*this, [this](bool seen) {
    for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
      pane->SetSeen(seen);
    }
  });
}

std::vector<GType> TForm1::DescribedTypes() {
  return {platform::TImage::DescribedType(), platform::TTrayIcon::DescriptionType()};
}

const platform::Resources& TForm1::Stored() {
  static const platform::Resources stored(program::ResourcePrefix);
  return stored;
}

platform::TImage* TForm1::CreatePicture(const char* name, const char* picture,
                                        void (TForm1::*handler)(), platform::PageCommand command) {
  auto* image = DerivedControl<platform::TImage>(name);
  image->LoadPicture(Stored(), std::string("images/") + picture);
  image->signal_click().connect(sigc::mem_fun(*this, handler));
  // The key runs the same handler (FormKeyDown).
  image->DescribeKey(platform::page_commands::KeyOf(command));
  return image;
}

void TForm1::ApplyStyle() {
  auto provider = Gtk::CssProvider::create();
  Stored().Load("style sheet", std::string(ClassName) + ".css",
                [&](auto& path) { provider->load_from_resource(path); });
  get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TForm1::FormCreate() {
  // Both pages start loading before the window is first shown; neither
  // request waits for the other.
  CppWebBrowser1->Navigate(HomeUrl);
  CppWebBrowser2->Navigate(LowerPaneUrl);
}

bool TForm1::FormCloseQuery() {
  return downloads_.MayQuit(*this, [] { platform::Application->Terminate(); });
}

void TForm1::Image1Click() { CppWebBrowser1->GoBack(); }

void TForm1::Image2Click() { CppWebBrowser1->GoForward(); }

void TForm1::Image3Click() { CppWebBrowser1->Navigate(HomeUrl); }

void TForm1::Image4Click() { CppWebBrowser1->Refresh(); }

bool TForm1::FormKeyDown(GdkEventKey* event) {
  const auto command = platform::page_commands::CommandOf(event);
  if (!command.has_value()) {
    return false;
  }
  RunCommand(*command, FocusedPane());
  return true;
}

void TForm1::RunCommand(platform::PageCommand command, platform::TCppWebBrowser* pane) {
  if (auto handler = PictureHandler(command)) {
    (this->*handler)();
  } else if (pane != nullptr) {
    pane->Run(command);
  }
}

void (TForm1::*TForm1::PictureHandler(platform::PageCommand command))() {
  using platform::PageCommand;
  switch (command) {
    case PageCommand::Back:
      return &TForm1::Image1Click;
    case PageCommand::Forward:
      return &TForm1::Image2Click;
    case PageCommand::Home:
      return &TForm1::Image3Click;
    case PageCommand::Reload:
      return &TForm1::Image4Click;
    case PageCommand::ZoomIn:
    case PageCommand::ZoomOut:
    case PageCommand::ResetZoom:
    case PageCommand::Find:
    case PageCommand::Print:
      break;
  }
  return nullptr;
}

void TForm1::NotificationClick() { TrayIcon1->RestoreForm(GDK_CURRENT_TIME); }

platform::TCppWebBrowser* TForm1::FocusedPane() const {
  for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
    if (pane->HasFocus()) {
      return pane;
    }
  }
  return nullptr;
}
