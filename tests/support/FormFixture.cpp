/*
 * Builds the program's form inside the test process and aims clicks at its widgets. SetUp makes
 * the application and then the web session. ShowForm creates the form if there is none and waits
 * until it is placed, which CentreOf and ClickOn rely on.
 */
#include "FormFixture.h"

#include "ProgramInfo.h"
#include "Wait.h"

#include <gdk/gdkx.h>

namespace testing_support {

void FormFixture::SetUp() {
  application_ = std::make_unique<platform::TApplication>(
      program::Name, platform::Resources(program::ResourcePrefix), program::IconName);
  application_->Initialize();
  // The session is given what Stored() returns, so the application has to exist first.
  session_.emplace(platform::EnginePreconditions(), program::Name, program::AppId,
                   application_->Stored(), platform::Site(program::SiteOrigin));
}

void FormFixture::TearDown() {
  application_.reset();
  // Form1 is no member of the fixture and outlasts it: left set, it would make ShowForm skip
  // CreateForm in the next test.
  Form1 = nullptr;
  session_.reset();
  // Let the engine's processes see that their views are gone.
  Pump(100ms);
}

void FormFixture::CreateForm() { application_->CreateForm(Form1, *session_); }

void FormFixture::ShowForm() {
  if (Form1 == nullptr) {
    CreateForm();
  }
  Form1->show();
  // The window manager's frame and position settle after the map.
  ASSERT_TRUE(WaitUntilSettled(*Form1)) << "the window was not mapped and placed";
}

bool FormFixture::WaitUntilSettled(Gtk::Window& window) const {
  // The toolkit makes the X window as it maps the widget.
  if (!WaitUntil([&] { return static_cast<bool>(window.get_window()); },
                 XWindows::kSettleTimeout)) {
    return false;
  }
  return windows_.WaitUntilSettled(gdk_x11_window_get_xid(window.get_window()->gobj()));
}

std::pair<int, int> FormFixture::CentreOf(Gtk::Widget& widget) const {
  int x = 0, y = 0;
  // A 29 by 28 widget at (58, 0) in the form gives x = 58 + 14 = 72 and y = 14; with the form's
  // origin at (100, 50), the result is (172, 64).
  widget.translate_coordinates(*Form1, widget.get_allocated_width() / 2,
                               widget.get_allocated_height() / 2, x, y);
  int originX = 0, originY = 0;
  Form1->get_window()->get_origin(originX, originY);
  return {originX + x, originY + y};
}

WebKitWebView* FormFixture::ShowViewOfSession(Gtk::Window& window) const {
  // WebKitGTK accepts a view's context only during construction, so it cannot be set afterwards.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", session_->Context(), nullptr));
  gtk_container_add(GTK_CONTAINER(window.gobj()), GTK_WIDGET(view));
  window.set_default_size(400, 300);
  window.show_all();
  return view;
}

void FormFixture::ClickOn(Gtk::Widget& widget, unsigned int button) {
  const auto [x, y] = CentreOf(widget);
  input_.Click(x, y, button);
}

}  // namespace testing_support
