#include "TextContrast.h"

#include "Wait.h"

#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

double Luminance(const Gdk::RGBA& colour) {
  const auto linear = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.get_red()) + 0.7152 * linear(colour.get_green()) +
         0.0722 * linear(colour.get_blue());
}

// The colour the theme paints behind the widget: its own background or the
// nearest one of a widget it sits in.
Gdk::RGBA BackgroundBehind(GtkWidget* widget) {
  for (GtkWidget* at = widget; at != nullptr; at = gtk_widget_get_parent(at)) {
    GtkStyleContext* style = gtk_widget_get_style_context(at);
    GdkRGBA* colour = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour,
                          nullptr);
    const Gdk::RGBA found(colour, false);
    if (found.get_alpha() > 0) {
      return found;
    }
  }
  return Gdk::RGBA("white");
}

// How much of the widget's drawing shows: its own opacity and that of
// every widget it sits in, as the theme sets them.
double OpacityOf(GtkWidget* widget) {
  double opacity = 1;
  for (GtkWidget* at = widget; at != nullptr; at = gtk_widget_get_parent(at)) {
    GtkStyleContext* style = gtk_widget_get_style_context(at);
    double own = 1;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "opacity", &own, nullptr);
    opacity *= own * gtk_widget_get_opacity(at);
  }
  return opacity;
}

// The widget's text colour as it reaches the screen, over its background.
double ContrastOfText(Gtk::Widget& widget) {
  const auto style = widget.get_style_context();
  const Gdk::RGBA text = style->get_color(style->get_state());
  const Gdk::RGBA behind = BackgroundBehind(widget.gobj());
  const double shown = text.get_alpha() * OpacityOf(widget.gobj());
  Gdk::RGBA drawn;
  drawn.set_rgba(behind.get_red() + (text.get_red() - behind.get_red()) * shown,
                 behind.get_green() + (text.get_green() - behind.get_green()) * shown,
                 behind.get_blue() + (text.get_blue() - behind.get_blue()) * shown);
  return Contrast(drawn, behind);
}

void Collect(Gtk::Widget& widget, std::vector<std::pair<std::string, double>>& into) {
  // A control that cannot be used is drawn faint on purpose; the
  // guidelines ask no contrast of it.
  if (!widget.get_mapped() || !widget.is_sensitive()) {
    return;
  }
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && !label->get_text().empty()) {
    into.emplace_back(label->get_text(), ContrastOfText(*label));
  }
  if (auto* bar = dynamic_cast<Gtk::ProgressBar*>(&widget); bar && bar->get_show_text()) {
    into.emplace_back("the text of a progress bar", ContrastOfText(*bar));
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      Collect(*child, into);
    }
  }
}

}  // namespace

double Contrast(const Gdk::RGBA& a, const Gdk::RGBA& b) {
  const double first = Luminance(a);
  const double second = Luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

std::vector<std::pair<std::string, double>> TextContrasts(Gtk::Widget& widget) {
  std::vector<std::pair<std::string, double>> texts;
  Collect(widget, texts);
  return texts;
}

void ExpectTextReadable(Gtk::Widget& widget) {
  std::vector<std::pair<std::string, double>> texts;
  // The theme moves a control's colours to those of its new state over a
  // moment (Adwaita's transitions): read once they are there.
  (void)WaitUntil(
      [&] {
        texts = TextContrasts(widget);
        return std::all_of(texts.begin(), texts.end(),
                           [](const auto& text) { return text.second >= kReadableContrast; });
      },
      2s);
  EXPECT_FALSE(texts.empty()) << "no text read";
  for (const auto& [text, contrast] : texts) {
    EXPECT_GE(contrast, kReadableContrast) << "\"" << text << "\"";
  }
}

}  // namespace testing_support
