#pragma once

// What the program's web process extension tells a view about its frames,
// as the names of its messages (WebKitUserMessage).
namespace platform::frames {

// The user pressed a key or a button in a document of the view. Parameter:
// a boolean, whether that document is the site's. Sent as the event reaches
// the document, before any of the document's own handlers run, so that the
// view has it before anything the action brings about.
inline constexpr const char* kUserAction = "zolvat-user-action";

// A document of the site submits a form to the top frame: the one
// navigation off the site that the view lets through unasked. Parameter: an
// array of strings, the addresses the form may go to (its action and its
// buttons' own), as the document resolves them. Sent as the submission
// becomes certain: after the engine has asked the view about its
// navigation, before the form's request leaves (which waits for the view's
// answer to the engine's "submit-form", on the same connection).
inline constexpr const char* kSiteFormToTop = "zolvat-site-form-to-top";

// A document of the site (the top frame's, or a frame's of the site) sends
// the top frame to another page: by its script, a link or a form, the
// user's or not, but no step through the history. Parameter: a string and
// a boolean, the page's address and whether a form sends it there. Sent
// before the engine asks the view about that navigation, on the same
// connection.
inline constexpr const char* kSiteNavigatesTop = "zolvat-site-navigates-top";

}  // namespace platform::frames
