// A straightforward two-pane program, for reference: one window with two web
// views of one context, each in a web process of its own, at the program's
// sizes, with the engine's default settings. It shows what the engine gives
// for two pages before any of the program's own choices.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

constexpr int kWidth = 513;
constexpr int kMainHeight = 481;
constexpr int kLowerHeight = 137;

static GtkWidget* AddView(GtkWidget* box, WebKitWebContext* context, int height,
                          const char* address) {
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_widget_set_size_request(view, kWidth, height);
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
  return view;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MAIN-URL LOWER-URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  // As in the floor: the 4.1 API leaves the sandbox off unless asked.
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_sandbox_enabled(context, TRUE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  AddView(box, context, kMainHeight, argv[1]);
  AddView(box, context, kLowerHeight, argv[2]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
