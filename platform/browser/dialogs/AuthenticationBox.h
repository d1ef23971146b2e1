#pragma once

#include "platform/base/OwnWindowGroup.h"
#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

namespace platform {

// The user name and password a site asks for (HTTP authentication), in a
// dialog box of the toolkit above the page's window. The engine's own box
// is drawn inside the pane and does not fit the short lower pane. What the
// user gives counts for this session only. Cancelled, the page shows what
// the site shows to those who do not sign in; destroyed unanswered, the
// request is withdrawn. Like the page's other boxes, it holds only its own
// window: the program's window can be closed while it is up.
class AuthenticationBox : public Gtk::Dialog {
 public:
  // retriedUser: the name the user gave when the site refused the last try.
  AuthenticationBox(Gtk::Window& parent, WebKitAuthenticationRequest* request,
                    const std::string& retriedUser);
  AuthenticationBox(const AuthenticationBox&) = delete;
  AuthenticationBox& operator=(const AuthenticationBox&) = delete;
  ~AuthenticationBox() override;

  bool IsAnswered() const { return answered_; }
  std::string UserName() const { return user_.get_text(); }
  // What the box says it is for: the site that asks.
  std::string Heading() const { return heading_.get_text(); }
  // The kinds of request the box asks for: a user name and a password.
  static bool Handles(WebKitAuthenticationRequest* request);

 protected:
  void on_response(int response) override;

 private:
  static void OnCancelled(WebKitAuthenticationRequest*, gpointer self);
  void Layout(const std::string& retriedUser);
  // Who asks: scheme and host, and the port where it is not the scheme's
  // own, so that another port of the same host does not pass for it.
  static std::string Asker(WebKitAuthenticationRequest* request);
  void Answer(bool signIn);

  GObjectPtr<WebKitAuthenticationRequest> request_;
  OwnWindowGroup group_;
  SignalHandlers handlers_;
  bool answered_ = false;
  Gtk::Grid grid_;
  Gtk::Label heading_;
  Gtk::Label realm_;
  Gtk::Label refused_;
  Gtk::Label userLabel_;
  Gtk::Entry user_;
  Gtk::Label passwordLabel_;
  Gtk::Entry password_;
};

}  // namespace platform
