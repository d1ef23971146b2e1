#include "Unit1.h"

#include "platform/Exception.h"

#include <gtkmm/cssprovider.h>

TForm1* Form1 = nullptr;

TForm1::TForm1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder)
    : platform::TForm(object, builder, ClassName),
      session_(program::Name),
      downloads_(session_, *this) {
  ApplyStyle();
  PlaceAt(Left, Top);
  // In the order of the window description.
  Image1 = CreatePicture("Image1", "back.jpg", &TForm1::Image1Click);
  Image2 = CreatePicture("Image2", "forward.jpg", &TForm1::Image2Click);
  Image3 = CreatePicture("Image3", "home.jpg", &TForm1::Image3Click);
  Image4 = CreatePicture("Image4", "refresh.jpg", &TForm1::Image4Click);
  Label1 = DerivedControl<platform::TLabel>("Label1");
  CppWebBrowser1 = DerivedControl<platform::TCppWebBrowser>("CppWebBrowser1", session_);
  CppWebBrowser2 = DerivedControl<platform::TCppWebBrowser>("CppWebBrowser2", session_);
  TrayIcon1 = DescribedComponent<platform::TTrayIcon>("TrayIcon1");
}

platform::TImage* TForm1::CreatePicture(const char* name, const char* picture,
                                        void (TForm1::*handler)()) {
  auto* image = DerivedControl<platform::TImage>(name);
  image->LoadPicture(std::string(program::ResourcePrefix) + "/images/" + picture);
  image->signal_click().connect(sigc::mem_fun(*this, handler));
  return image;
}

void TForm1::ApplyStyle() {
  const std::string path = std::string(program::ResourcePrefix) + "/" + ClassName + ".css";
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_resource(path);
  } catch (const Glib::Error& error) {
    throw platform::Exception("Cannot load the style sheet " + path + ": " + error.what());
  }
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
