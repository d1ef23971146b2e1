/*
 * Finds a process on the AT-SPI desktop by its pid, picks one of its windows by title or role, and
 * walks that window's tree to gather text, parts or values or to run an action. Each public query
 * starts again at ApplicationOf, directly or through Window, and no node is kept between calls.
 * Nodes are held by reference-counting pointers for the length of a call. Where a query returns an
 * optional, nothing means that its target was not found, while an empty text or list means that it
 * was found with nothing in it.
 */
#include "ScreenReader.h"

#include "platform/glib/GLibPtr.h"

#include <atspi/atspi.h>

#include <functional>
#include <memory>

namespace testing_support {

namespace {

using Accessible = platform::GObjectPtr<AtspiAccessible>;

// Keeps a reply's string as std::string; a failed call (the process busy
// or gone) reads as empty.
std::string Take(gchar* text, GError* error) {
  // Both arguments are owned from here on, so a caller that only wants to dispose of an error
  // passes a null text.
  const platform::ErrorPtr failure(error);
  const platform::CharPtr owned(text);
  return owned ? owned.get() : "";
}

std::string NameOf(AtspiAccessible* node) {
  GError* error = nullptr;
  gchar* name = atspi_accessible_get_name(node, &error);
  return Take(name, error);
}

std::string RoleOf(AtspiAccessible* node) {
  GError* error = nullptr;
  gchar* role = atspi_accessible_get_role_name(node, &error);
  return Take(role, error);
}

// The node's own text, without the marks that stand for embedded children.
std::string TextOf(AtspiAccessible* node) {
  const platform::GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(node));
  if (!text) {
    return "";
  }
  GError* error = nullptr;
  const gint count = atspi_text_get_character_count(text.get(), &error);
  // Empty text is not fetched at all; the error, if there is one, is still released.
  if (error != nullptr || count <= 0) {
    Take(nullptr, error);
    return "";
  }
  std::string content = Take(atspi_text_get_text(text.get(), 0, count, &error), error);
  const std::string objectMark = "\xEF\xBF\xBC";  // U+FFFC
  // Each pass removes one mark, all three of its bytes, and searches again: "a", mark, "b" becomes
  // "ab".
  for (auto at = content.find(objectMark); at != std::string::npos; at = content.find(objectMark)) {
    content.erase(at, objectMark.size());
  }
  return content;
}

// Visits the direct children only; the recursive walks call it again for each level. The child's
// reference is dropped after the visit, so a visitor that keeps the node must take its own. There
// is no early stop: a visitor that wants one child has to ignore the others itself.
void ForEachChild(AtspiAccessible* node, const std::function<void(AtspiAccessible*)>& visit) {
  const gint count = atspi_accessible_get_child_count(node, nullptr);
  for (gint i = 0; i < count; ++i) {
    Accessible child(atspi_accessible_get_child_at_index(node, i, nullptr));
    // The count was read before the loop, so a child that has gone since may come back null.
    if (child) {
      visit(child.get());
    }
  }
}

// Far below any real page or window; a bound for a broken tree.
constexpr int kDeepest = 40;

// Appends the node's name, then its text, then its children's, one part per line. A part equal to
// the last line is dropped, as when a label's name and text are both "Save"; but "Save", "Cancel",
// "Save" keeps all three lines.
void CollectText(AtspiAccessible* node, int depth, std::string& into) {
  for (const std::string& part : {NameOf(node), TextOf(node)}) {
    // Without a newline rfind gives npos, and adding 1 wraps to 0, so the whole string is
    // compared.
    if (!part.empty() && (into.empty() || into.substr(into.rfind('\n') + 1) != part)) {
      into += (into.empty() ? "" : "\n") + part;
    }
  }
  if (depth < kDeepest) {
    ForEachChild(node, [&](AtspiAccessible* child) { CollectText(child, depth + 1, into); });
  }
}

// Does not look for further documents inside one it has found: a nested document's text becomes
// part of the outer one's. A document without text still adds an empty string, so the positions of
// the others hold.
void CollectDocuments(AtspiAccessible* node, int depth, std::vector<std::string>& into) {
  if (RoleOf(node) == "document web") {
    std::string text;
    // The depth carries on from the window: a document at depth 10 is read down to depth 40, 30
    // levels below it. Its own name is left out, as the walk begins at its children.
    ForEachChild(node, [&](AtspiAccessible* child) { CollectText(child, depth + 1, text); });
    into.push_back(text);
    return;
  }
  if (depth < 20) {
    ForEachChild(node, [&](AtspiAccessible* child) { CollectDocuments(child, depth + 1, into); });
  }
}

bool HasState(AtspiAccessible* node, AtspiStateType state) {
  const platform::GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
  return states && atspi_state_set_contains(states.get(), state) != FALSE;
}

// Lists a node before its children, so the window itself is the first part.
void CollectParts(AtspiAccessible* node, int depth, std::vector<ScreenReader::Part>& into) {
  into.push_back({RoleOf(node), NameOf(node), HasState(node, ATSPI_STATE_ENABLED)});
  if (depth < kDeepest) {
    ForEachChild(node, [&](AtspiAccessible* child) { CollectParts(child, depth + 1, into); });
  }
}

// The first node below, in the tree's order, with that role and name.
Accessible Find(AtspiAccessible* node, const std::string& role, const std::string& name,
                int depth) {
  // The starting node is tested too, and role and name must match exactly. The result has its own
  // reference, because ForEachChild releases the child it passed.
  if (RoleOf(node) == role && NameOf(node) == name) {
    return Accessible(static_cast<AtspiAccessible*>(g_object_ref(node)));
  }
  Accessible found;
  if (depth < 20) {
    ForEachChild(node, [&](AtspiAccessible* child) {
      // Once a match is held, the remaining siblings are passed over without a search, which keeps
      // the first in tree order.
      if (!found) {
        found = Find(child, role, name, depth + 1);
      }
    });
  }
  return found;
}

// Every node below, in the tree's order, with that role and name.
void FindAll(AtspiAccessible* node, const std::string& role, const std::string& name, int depth,
             std::vector<Accessible>& into) {
  if (RoleOf(node) == role && NameOf(node) == name) {
    into.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(node)));
  }
  // The search goes on below a match as well, so matches inside one another are all listed.
  if (depth < 20) {
    ForEachChild(node,
                 [&](AtspiAccessible* child) { FindAll(child, role, name, depth + 1, into); });
  }
}

double ValueOf(AtspiAccessible* node) {
  const platform::GObjectPtr<AtspiValue> value(atspi_accessible_get_value_iface(node));
  if (!value) {
    // Marks a node without a value interface; it lies outside the 0 to 1 of a progress bar.
    return -1;
  }
  GError* error = nullptr;
  const double current = atspi_value_get_current_value(value.get(), &error);
  Take(nullptr, error);
  return current;
}

// The index of the node's action of that name; the first for no name.
std::optional<gint> ActionIndex(AtspiAction* action, const std::string& name) {
  const gint count = atspi_action_get_n_actions(action, nullptr);
  for (gint i = 0; i < count; ++i) {
    GError* error = nullptr;
    // An empty name takes action 0 without asking for its name; a node with no actions gives
    // nothing either way.
    if (name.empty() || Take(atspi_action_get_action_name(action, i, &error), error) == name) {
      return i;
    }
  }
  return std::nullopt;
}

// Accepts a null node and returns false for it, so the callers can pass on the result of Find
// unchecked.
bool DoAction(AtspiAccessible* node, const std::string& name) {
  const platform::GObjectPtr<AtspiAction> action(
      node != nullptr ? atspi_accessible_get_action_iface(node) : nullptr);
  const auto index = action ? ActionIndex(action.get(), name) : std::nullopt;
  if (!index.has_value()) {
    return false;
  }
  GError* error = nullptr;
  const bool done = atspi_action_do_action(action.get(), *index, &error) != FALSE;
  Take(nullptr, error);
  return done;
}

Accessible ApplicationOf(int pid) {
  Accessible desktop(atspi_get_desktop(0));
  Accessible found;
  ForEachChild(desktop.get(), [&](AtspiAccessible* application) {
    // The first application with this pid wins; it is referenced here to outlast the visit.
    if (!found &&
        atspi_accessible_get_process_id(application, nullptr) == static_cast<guint>(pid)) {
      found.reset(static_cast<AtspiAccessible*>(g_object_ref(application)));
    }
  });
  if (found) {
    // What the bus cached may be from before the last change on the screen.
    atspi_accessible_clear_cache(found.get());
  }
  return found;
}

}  // namespace

// The library has to be initialized before any of the calls above.
ScreenReader::ScreenReader() { atspi_init(); }

// An empty title or role matches any window, and only the application's direct children are
// considered. The caller owns the returned reference and must adopt it, as the methods below do
// with Accessible.
AtspiAccessible* ScreenReader::Window(int pid, const std::string& title,
                                      const std::string& role) const {
  Accessible application = ApplicationOf(pid);
  if (!application) {
    return nullptr;
  }
  AtspiAccessible* window = nullptr;
  ForEachChild(application.get(), [&](AtspiAccessible* candidate) {
    if (window == nullptr && (title.empty() || NameOf(candidate) == title) &&
        (role.empty() || RoleOf(candidate) == role)) {
      window = static_cast<AtspiAccessible*>(g_object_ref(candidate));
    }
  });
  return window;
}

std::optional<std::vector<std::string>> ScreenReader::Documents(int pid,
                                                                const std::string& title) const {
  Accessible window(Window(pid, title, ""));
  if (!window) {
    return std::nullopt;
  }
  std::vector<std::string> documents;
  CollectDocuments(window.get(), 0, documents);
  return documents;
}

std::optional<std::string> ScreenReader::AlertText(int pid) const {
  return WindowText(pid, "", "alert");
}

std::optional<std::string> ScreenReader::WindowText(int pid, const std::string& title) const {
  return WindowText(pid, title, "");
}

std::optional<std::string> ScreenReader::WindowText(int pid, const std::string& title,
                                                    const std::string& role) const {
  Accessible window(Window(pid, title, role));
  if (!window) {
    return std::nullopt;
  }
  std::string text;
  CollectText(window.get(), 0, text);
  return text;
}

bool ScreenReader::PressAlertButton(int pid, const std::string& name) const {
  Accessible window(Window(pid, "", "alert"));
  if (!window) {
    return false;
  }
  // The button found is a temporary that lives until the end of this statement, so it is still
  // held while its action runs. The empty name asks for its first action.
  return DoAction(Find(window.get(), "push button", name, 0).get(), "");
}

std::optional<ScreenReader::Button> ScreenReader::ButtonIn(int pid, const std::string& title,
                                                           const std::string& name) const {
  Accessible window(Window(pid, title, ""));
  Accessible button = window ? Find(window.get(), "push button", name, 0) : Accessible();
  if (!button) {
    return std::nullopt;
  }
  Button found;
  GError* error = nullptr;
  found.description = Take(atspi_accessible_get_description(button.get(), &error), error);
  const platform::GObjectPtr<AtspiAction> action(atspi_accessible_get_action_iface(button.get()));
  // A button without an action interface is still returned, with an empty list of actions.
  const gint count = action ? atspi_action_get_n_actions(action.get(), nullptr) : 0;
  for (gint i = 0; i < count; ++i) {
    found.actions.push_back(Take(atspi_action_get_action_name(action.get(), i, &error), error));
  }
  return found;
}

bool ScreenReader::PressButton(int pid, const std::string& title, const std::string& name,
                               const std::string& action) const {
  Accessible window(Window(pid, title, ""));
  return window && DoAction(Find(window.get(), "push button", name, 0).get(), action);
}

std::optional<std::pair<int, int>> ScreenReader::AlertButtonCentre(int pid,
                                                                   const std::string& name) const {
  Accessible window(Window(pid, "", "alert"));
  Accessible button = window ? Find(window.get(), "push button", name, 0) : Accessible();
  const platform::GObjectPtr<AtspiComponent> component(
      button ? atspi_accessible_get_component_iface(button.get()) : nullptr);
  // One check covers a missing alert, a missing button and a button without a position, since each
  // leaves the component null.
  if (!component) {
    return std::nullopt;
  }
  GError* error = nullptr;
  AtspiRect* extents =
      atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, &error);
  Take(nullptr, error);
  if (extents == nullptr) {
    return std::nullopt;
  }
  // Halves round down: a left edge of 100 and a width of 45 give 100 + 22 = 122.
  const std::pair<int, int> centre{extents->x + extents->width / 2,
                                   extents->y + extents->height / 2};
  g_free(extents);
  return centre;
}

std::optional<std::vector<ScreenReader::ProgressBar>> ScreenReader::ProgressBars(
    int pid, const std::string& title, const std::string& name) const {
  Accessible window(Window(pid, title, ""));
  if (!window) {
    return std::nullopt;
  }
  std::vector<Accessible> nodes;
  FindAll(window.get(), "progress bar", name, 0, nodes);
  std::vector<ProgressBar> bars;
  for (const Accessible& node : nodes) {
    // Bars that are not showing are listed too, so a caller has to look at the flag.
    bars.push_back({HasState(node.get(), ATSPI_STATE_SHOWING), ValueOf(node.get())});
  }
  return bars;
}

std::optional<std::vector<ScreenReader::Part>> ScreenReader::PartsOf(
    int pid, const std::string& title) const {
  Accessible window(Window(pid, title, ""));
  if (!window) {
    return std::nullopt;
  }
  std::vector<Part> parts;
  CollectParts(window.get(), 0, parts);
  return parts;
}

// A process not on the bus gives an empty list, the same as one without windows.
std::vector<std::string> ScreenReader::WindowTitles(int pid) const {
  std::vector<std::string> titles;
  if (Accessible application = ApplicationOf(pid)) {
    ForEachChild(application.get(),
                 [&](AtspiAccessible* window) { titles.push_back(NameOf(window)); });
  }
  return titles;
}

}  // namespace testing_support
