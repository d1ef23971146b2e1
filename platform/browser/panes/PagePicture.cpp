#include "platform/browser/panes/PagePicture.h"

#include "platform/glib/CallbackGuard.h"

namespace platform {

PagePicture::PagePicture(WebKitWebView* view) : view_(view), handlers_(view) {
  handlers_.Connect("unmap", G_CALLBACK(&PagePicture::OnUnmap), this);
  handlers_.Connect("map", G_CALLBACK(&PagePicture::OnMap), this);
  handlers_.Connect("draw", G_CALLBACK(&PagePicture::OnDraw), this);
}

PagePicture::~PagePicture() { TakeBackQuestion(); }

void PagePicture::OnUnmap(GtkWidget*, gpointer self) {
  Guarded([&] { static_cast<PagePicture*>(self)->Keep(); });
}

void PagePicture::OnMap(GtkWidget*, gpointer self) {
  Guarded([&] { static_cast<PagePicture*>(self)->ShowUntilPainted(); });
}

void PagePicture::Keep() {
  GtkWidget* widget = GTK_WIDGET(view_);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  if (width <= 1 || height <= 1 || showing_) {
    return;  // Never laid out, or still showing what it kept before.
  }
  // Before its first page the engine paints nothing of the view, and the
  // question that ends the picture could not be asked: a picture is kept
  // only of a page the view's web process shows.
  if (!hasPage_) {
    return;
  }
  kept_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
  cairo_surface_set_device_scale(kept_.get(), scale, scale);
  const CPtr<cairo_t, cairo_destroy> cr(cairo_create(kept_.get()));
  // Just unmapped, the view is no longer drawable for gtk_widget_draw(),
  // but the engine still paints its copy of the page when asked to draw.
  keeping_ = true;
  gboolean handled = FALSE;
  g_signal_emit_by_name(view_, "draw", cr.get(), &handled);
  keeping_ = false;
}

void PagePicture::ShowUntilPainted() {
  showing_ = kept_ != nullptr;
  // Back again before the answer came: that answer serves as well.
  if (!showing_ || asked_) {
    return;
  }
  // Asked only of a web process that runs (a picture is kept only of a page
  // it committed). The engine holds what is asked of a web process still
  // starting until the start ends; a view closed before that (a signal soon
  // after the window appears) gives the start up, and the question is never
  // answered (WebKitGTK 2.50, AuxiliaryProcessProxy::shutDownProcess).
  // Cancelling does not end its task, which holds the view; the view holds
  // its page, the page that process: none of them goes, nor the session's
  // context and data store, and the engine's network process outlives the
  // session.
  asked_ = AdoptGObject(g_cancellable_new());
  // The cheapest question the web process answers on the thread that
  // paints its pages: answered, it can paint again. The answer itself is
  // not needed.
  webkit_web_view_can_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY, asked_.get(),
                                              &PagePicture::OnAnswered, this);
}

void PagePicture::OnAnswered(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A failed answer (the web process ended) tells as much; a question the
  // picture's end took back finds nothing to answer to.
  const ErrorPtr failure(error);
  if (g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return;
  }
  Guarded([&] { static_cast<PagePicture*>(self)->Drop(); });
}

void PagePicture::PageCommitted() {
  hasPage_ = true;
  Drop();
}

void PagePicture::PageEnded() {
  // The view shows the next page only once a new web process commits it.
  hasPage_ = false;
  Drop();
}

void PagePicture::TakeBackQuestion() {
  // At most one question is out, this one: once it is cancelled, its answer
  // finds nothing to answer to, whenever it comes.
  if (asked_) {
    g_cancellable_cancel(asked_.get());
    asked_.reset();
  }
}

void PagePicture::Drop() {
  TakeBackQuestion();
  kept_.reset();
  if (showing_) {
    showing_ = false;
    gtk_widget_queue_draw(GTK_WIDGET(view_));
  }
}

gboolean PagePicture::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* picture = static_cast<PagePicture*>(self);
  if (!picture->showing_ || picture->keeping_) {
    return FALSE;  // The engine draws.
  }
  // Not the engine: asked to draw a page it has no copy of, it waits up to
  // half a second for a web process that cannot answer, at every frame.
  cairo_set_source_surface(cr, picture->kept_.get(), 0, 0);
  cairo_paint(cr);
  return TRUE;
}

}  // namespace platform
