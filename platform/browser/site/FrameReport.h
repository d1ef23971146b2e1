#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace platform {

// What the program's web process extension tells a view of its documents:
// the one message both sides speak, its shape written here once. The
// extension sends each report before anything the report is about reaches
// the view (the engine's question about a navigation, a window, a box),
// over the same connection, so the view has the fact when it is asked.
struct FrameReport {
  enum class Kind : guint8 {
    // The user pressed a key or a button in the document.
    Action,
    // The document sends the top frame to the address: by its script, a
    // link, a form or a refresh, but no step through the history.
    TopNavigation,
    // The top frame's load goes to the address now: it starts there, or a
    // redirect sends it there. Whoever asked for it.
    TopLoad,
    // The document asks for a step through the history.
    HistoryStep,
    // The document asks for a new window for the address.
    Window,
    // The document asks for an alert, confirm or prompt box.
    Box,
    // The document asks for printing.
    Print,
  };

  // The message's name (WebKitUserMessage).
  static constexpr const char* kMessageName = "zolvat-frame-report";
  // The view's message to its page that the page answers at once, by the
  // reports' way: its answer comes after every report sent before it.
  static constexpr const char* kBarrierName = "zolvat-reports-barrier";

  Kind kind = Kind::Action;
  // Whether the document speaks for the service: it is of the site, and so
  // is every frame above it up to the top frame.
  bool speaks = false;
  std::string address;
  // For a TopNavigation: whether a form sends the top frame there.
  bool form = false;

  // The message's parameters; a floating reference.
  GVariant* Encode() const;
  // Nothing for parameters of another shape.
  static std::optional<FrameReport> Decode(GVariant* parameters);
};

}  // namespace platform
