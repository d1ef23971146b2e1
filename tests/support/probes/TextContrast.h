#pragma once

#include <gdkmm/rgba.h>
#include <gtkmm/widget.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// How readable the text of the program's own windows is, measured as the
// accessibility guidelines measure it: the least contrast of text against
// its background that is readable, and the contrast of two colours (1 to 21).
constexpr double kReadableContrast = 4.5;
double Contrast(const Gdk::RGBA& a, const Gdk::RGBA& b);

// Each text drawn inside the widget and on the screen (the labels, and the
// progress bars that draw a text of their own) of a control that can be used, with its contrast
// against what the theme paints behind it: the transparency of its colour and the opacity of it and
// of what it sits in (the theme's dim-label) taken in.
std::vector<std::pair<std::string, double>> TextContrasts(Gtk::Widget& widget);
// Expects some text, and each of it readable.
void ExpectTextReadable(Gtk::Widget& widget);

}  // namespace testing_support
