#pragma once

// What the program's web process extension tells a view about its frames,
// as the names of its messages (WebKitUserMessage).
namespace platform::frames {

// The user pressed a key or a button in a document of the view. Parameter:
// a boolean, whether that document is the site's. Sent as the event reaches
// the document, before any of the document's own handlers run, so that the
// view has it before anything the action brings about.
inline constexpr const char* kUserAction = "zolvat-user-action";

}  // namespace platform::frames
