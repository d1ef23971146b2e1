/*
 * Puts a site's sign-in request to the user and sends back the name and password typed, or a
 * refusal. The constructor keeps its own reference to the request, listens for its withdrawal and
 * lays out the fields. After that a response, a withdrawal or the destructor ends the matter;
 * answered_ is the state they share, and on_response and the destructor test it so that a settled
 * request is not answered again.
 */
#include "platform/browser/dialogs/AuthenticationBox.h"

#include "platform/base/UserTexts.h"
#include "platform/base/WholeTitle.h"
#include "platform/glib/CallbackGuard.h"

#include <memory>

namespace platform {

namespace {

using CredentialPtr = CPtr<WebKitCredential, webkit_credential_free>;

}  // namespace

// The request is answered long after the signal that brought it has returned, so the box takes a
// reference of its own, which request_ gives back.
AuthenticationBox::AuthenticationBox(Gtk::Window& parent, WebKitAuthenticationRequest* request,
                                     const std::string& retriedUser)
    : Gtk::Dialog(texts::kSignIn, parent, true),
      request_(static_cast<WebKitAuthenticationRequest*>(g_object_ref(request))),
      group_(*this),
      handlers_(request) {
  handlers_.Connect("cancelled", G_CALLBACK(&AuthenticationBox::OnCancelled), this);
  add_button(texts::kCancel, Gtk::RESPONSE_CANCEL);
  add_button(texts::kSignIn, Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  set_resizable(false);
  WholeTitle::Fit(*this);
  Layout(retriedUser);
}

AuthenticationBox::~AuthenticationBox() {
  if (!answered_) {
    webkit_authentication_request_cancel(request_.get());
  }
}

bool AuthenticationBox::Handles(WebKitAuthenticationRequest* request) {
  // Client certificates and their PINs are the engine's to ask for.
  const WebKitAuthenticationScheme scheme = webkit_authentication_request_get_scheme(request);
  // Every other scheme passes. A false makes PageDialogs leave the request to the engine.
  return scheme != WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED &&
         scheme != WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED &&
         scheme != WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED;
}

std::string AuthenticationBox::Asker(WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  // With no origin to go by, the heading names the bare host, without scheme or port.
  if (origin == nullptr) {
    return webkit_authentication_request_get_host(request);
  }
  // The engine writes the origin with the port only where it is not the
  // scheme's default.
  const CPtr<WebKitSecurityOrigin, webkit_security_origin_unref> owned(origin);
  // For example, https on port 8443 is written with ":8443", on port 443 without a port.
  const CharPtr text(webkit_security_origin_to_string(owned.get()));
  return text != nullptr ? text.get() : webkit_authentication_request_get_host(request);
}

void AuthenticationBox::Layout(const std::string& retriedUser) {
  heading_.set_text(texts::kSignInTo + Asker(request_.get()));
  heading_.set_xalign(0);
  const char* realm = webkit_authentication_request_get_realm(request_.get());
  // The realm is the server's own wording, so it is introduced as what the site says. A missing or
  // empty one leaves the label empty, to be hidden below.
  realm_.set_text(realm != nullptr && *realm != '\0' ? texts::kSiteSays + std::string(realm) : "");
  realm_.set_xalign(0);
  realm_.set_line_wrap(true);
  refused_.set_text(webkit_authentication_request_is_retry(request_.get()) ? texts::kSignInRefused
                                                                           : "");
  refused_.set_xalign(0);
  userLabel_.set_text(texts::kUserName);
  passwordLabel_.set_text(texts::kPassword);
  userLabel_.set_xalign(0);
  passwordLabel_.set_xalign(0);
  password_.set_visibility(false);
  // Enter in either field gives the default response, which the constructor set to signing in.
  password_.set_activates_default(true);
  user_.set_activates_default(true);
  // The proposed credential is the caller's to free. Only its name is used; the password is left
  // for the user to type.
  if (WebKitCredential* proposed =
          webkit_authentication_request_get_proposed_credential(request_.get())) {
    const CredentialPtr owned(proposed);
    const char* name = webkit_credential_get_username(owned.get());
    user_.set_text(name != nullptr ? name : "");
  }
  // A proposed name wins over the one from the refused try.
  if (user_.get_text().empty()) {
    user_.set_text(retriedUser);
  }
  grid_.set_row_spacing(8);
  grid_.set_column_spacing(12);
  grid_.set_border_width(12);
  grid_.attach(heading_, 0, 0, 2, 1);
  grid_.attach(realm_, 0, 1, 2, 1);
  grid_.attach(refused_, 0, 2, 2, 1);
  grid_.attach(userLabel_, 0, 3, 1, 1);
  grid_.attach(user_, 1, 3, 1, 1);
  grid_.attach(passwordLabel_, 0, 4, 1, 1);
  grid_.attach(password_, 1, 4, 1, 1);
  get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
  // show_all() also shows the two optional labels, so the empty ones can be hidden only after it.
  grid_.show_all();
  realm_.set_visible(!realm_.get_text().empty());
  refused_.set_visible(!refused_.get_text().empty());
  (user_.get_text().empty() ? user_ : password_).grab_focus();
}

void AuthenticationBox::OnCancelled(WebKitAuthenticationRequest*, gpointer self) {
  Guarded([&] {
    auto* box = static_cast<AuthenticationBox*>(self);
    box->answered_ = true;  // Withdrawn: there is no one left to answer.
    box->hide();
  });
}

// Escape and closing the box arrive here as responses other than OK, and so count as not signing
// in. After a withdrawal there is only the hiding left to do.
void AuthenticationBox::on_response(int response) {
  if (!answered_) {
    Answer(response == Gtk::RESPONSE_OK);
  }
  hide();
}

void AuthenticationBox::Answer(bool signIn) {
  // Set for both outcomes, so that the destructor does not cancel a request already answered.
  answered_ = true;
  if (!signIn) {
    // Without a credential the page goes on to what the site shows those
    // who do not sign in, as browsers do.
    webkit_authentication_request_authenticate(request_.get(), nullptr);
    return;
  }
  const CredentialPtr credential(webkit_credential_new(user_.get_text().c_str(),
                                                       password_.get_text().c_str(),
                                                       WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION));
  webkit_authentication_request_authenticate(request_.get(), credential.get());
}

}  // namespace platform
