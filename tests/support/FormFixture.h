#pragma once

#include "TrayHost.h"
#include "Unit1.h"
#include "XInput.h"
#include "XWindows.h"
#include "platform/browser/session/WebSession.h"
#include "platform/form/TApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace testing_support {

// The program's window, created inside the test process exactly as the
// program creates it, and shown.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The form and its start-up requests, not yet shown.
  void CreateForm();
  void ShowForm();

  WebKitWebView* MainView() const { return Form1->CppWebBrowser1->View(); }
  WebKitWebView* LowerView() const { return Form1->CppWebBrowser2->View(); }
  // The middle of a control, in root coordinates.
  std::pair<int, int> CentreOf(Gtk::Widget& widget) const;
  void ClickOn(Gtk::Widget& widget, unsigned int button = 1);
  // Once the window manager has placed the window (see
  // XWindows::WaitUntilSettled).
  [[nodiscard]] bool WaitUntilSettled(Gtk::Window& window) const;

  // A bare view of the session, without the panes' policy, shown alone in
  // the window, which owns it.
  WebKitWebView* ShowViewOfSession(Gtk::Window& window) const;

  // The desktop's tray, which the window needs for its icon.
  TrayHost tray_{TrayHost::Kind::XEmbed};
  // The session outlives the application's windows, as in the program.
  std::optional<platform::WebSession> session_;
  std::unique_ptr<platform::TApplication> application_;
  XInput input_;
  XWindows windows_;
};

}  // namespace testing_support
