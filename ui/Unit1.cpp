#include "Unit1.h"

#include "platform/form/Exception.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <iterator>

TForm1* Form1 = nullptr;

namespace {

struct Shortcut {
  guint key;
  GdkModifierType modifiers;
  void (TForm1::*command)();
  void (platform::TCppWebBrowser::*paneCommand)();
};

// Shift is not looked at: on most layouts "+" is a shifted key.
constexpr Shortcut kShortcuts[] = {
    {GDK_KEY_Left, GDK_MOD1_MASK, &TForm1::Image1Click, nullptr},
    {GDK_KEY_Right, GDK_MOD1_MASK, &TForm1::Image2Click, nullptr},
    {GDK_KEY_Home, GDK_MOD1_MASK, &TForm1::Image3Click, nullptr},
    {GDK_KEY_F5, GdkModifierType(0), &TForm1::Image4Click, nullptr},
    {GDK_KEY_r, GDK_CONTROL_MASK, &TForm1::Image4Click, nullptr},
    {GDK_KEY_plus, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ZoomIn},
    {GDK_KEY_equal, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ZoomIn},
    {GDK_KEY_KP_Add, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ZoomIn},
    {GDK_KEY_minus, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ZoomOut},
    {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ZoomOut},
    {GDK_KEY_0, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ResetZoom},
    {GDK_KEY_KP_0, GDK_CONTROL_MASK, nullptr, &platform::TCppWebBrowser::ResetZoom},
};

constexpr auto kShortcutModifiers =
    GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK);

}  // namespace

TForm1::TForm1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
               platform::WebSession& session)
    : platform::TForm(object, builder, ClassName) {
  ApplyStyle();
  PlaceAt(Left, Top);
  // In the order of the window description.
  Image1 = CreatePicture("Image1", "back.jpg", &TForm1::Image1Click);
  Image2 = CreatePicture("Image2", "forward.jpg", &TForm1::Image2Click);
  Image3 = CreatePicture("Image3", "home.jpg", &TForm1::Image3Click);
  Image4 = CreatePicture("Image4", "refresh.jpg", &TForm1::Image4Click);
  Label1 = DerivedControl<platform::TLabel>("Label1");
  CppWebBrowser1 = DerivedControl<platform::TCppWebBrowser>("CppWebBrowser1", session);
  CppWebBrowser2 = DerivedControl<platform::TCppWebBrowser>("CppWebBrowser2", session);
  TrayIcon1 = DescribedComponent<platform::TTrayIcon>("TrayIcon1");
  signal_key_press_event().connect(sigc::mem_fun(*this, &TForm1::FormKeyDown), false);
  KeepDownloadsBeside(session.SessionDownloads());
}

void TForm1::KeepDownloadsBeside(platform::Downloads& downloads) {
  downloads.KeepBeside(*this);
  // The window leaves for the tray by hiding and comes back by showing;
  // the Downloads window goes and comes with it.
  signal_hide().connect([&downloads] { downloads.TuckAway(); });
  signal_show().connect([&downloads] { downloads.BringBack(); });
}

std::vector<GType> TForm1::DescribedTypes() { return {platform::TTrayIcon::DescriptionType()}; }

const platform::Resources& TForm1::Stored() {
  static const platform::Resources stored(program::ResourcePrefix);
  return stored;
}

platform::TImage* TForm1::CreatePicture(const char* name, const char* picture,
                                        void (TForm1::*handler)()) {
  auto* image = DerivedControl<platform::TImage>(name);
  image->LoadPicture(Stored(), std::string("images/") + picture);
  image->signal_click().connect(sigc::mem_fun(*this, handler));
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

void TForm1::Image1Click() { CppWebBrowser1->GoBack(); }

void TForm1::Image2Click() { CppWebBrowser1->GoForward(); }

void TForm1::Image3Click() { CppWebBrowser1->Navigate(HomeUrl); }

void TForm1::Image4Click() { CppWebBrowser1->Refresh(); }

bool TForm1::FormKeyDown(GdkEventKey* event) {
  const guint key = gdk_keyval_to_lower(event->keyval);
  const auto modifiers = GdkModifierType(event->state & kShortcutModifiers);
  const auto shortcut = std::find_if(std::begin(kShortcuts), std::end(kShortcuts), [&](auto& s) {
    return s.key == key && s.modifiers == modifiers;
  });
  if (shortcut == std::end(kShortcuts)) {
    return false;
  }
  if (shortcut->command != nullptr) {
    (this->*shortcut->command)();
  } else if (platform::TCppWebBrowser* pane = FocusedPane()) {
    (pane->*shortcut->paneCommand)();
  }
  return true;
}

platform::TCppWebBrowser* TForm1::FocusedPane() const {
  for (platform::TCppWebBrowser* pane : {CppWebBrowser1, CppWebBrowser2}) {
    if (pane->HasFocus()) {
      return pane;
    }
  }
  return nullptr;
}
