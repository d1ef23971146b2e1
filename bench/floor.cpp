// The engine's floor: one window with one web view of the default context
// and default settings, showing the page named on the command line. The
// benchmark compares the program with this, so it stays as plain as a
// first WebKitGTK program would be.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

// The program's window: the two then paint pages of the same area.
constexpr int kWidth = 513;
constexpr int kHeight = 649;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  // The 4.1 API leaves the web-process sandbox off by default; the program
  // runs with it on, so the floor does too, or the two would not compare.
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
