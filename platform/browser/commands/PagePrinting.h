#pragma once

#include "platform/base/ErrorBox.h"
#include "platform/base/Resources.h"
#include "platform/browser/dialogs/BoxWithWindow.h"
#include "platform/browser/site/ReportsBarrier.h"
#include "platform/browser/site/Site.h"
#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace platform {

// Printing the page of one view, through the toolkit's print dialog over
// the view's window: when the user asks (Ctrl+P), and when a document of
// the service asks (print(), or the editing command), which the engine
// answers with the same dialog over the same window. The rule (who_asks)
// says who may print, by the view's evidence: printing that no document of
// the service told of is refused, whichever way a page found to it, and
// only a page of the site is printed. A print that fails is told in an
// error box over the window.
class PagePrinting {
 public:
  // site: the one whose pages the user may print.
  PagePrinting(WebKitWebView* view, const Site& site, const Resources& stored);
  PagePrinting(const PagePrinting&) = delete;
  PagePrinting& operator=(const PagePrinting&) = delete;

  // The print dialog for the page as it is shown, when the view shows the
  // site; else nothing. Returns once the dialog is answered; the page is
  // printed after that.
  void Print();

 private:
  static gboolean OnPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  static void OnFailed(WebKitPrintOperation*, GError* error, gpointer self);
  // Whether the rule lets who asks print the view's page; byUser: the user
  // asks, with the program's key, else the page.
  bool MayPrint(bool byUser) const;
  // The print dialog for the operation over the view's window, if the rule
  // lets who asks print; byUser as for MayPrint. The program shows it for
  // the user's print, and for the page's whose report had not been read
  // when the engine asked.
  void ShowDialog(WebKitPrintOperation* operation, bool byUser);
  void Follow(WebKitPrintOperation* operation);
  void ShowFailure(const GError* error);

  WebKitWebView* view_;
  const Site& site_;
  const Resources& stored_;
  SignalHandlers viewHandlers_;
  // For a print the engine asked for before the page's report was read.
  ReportsBarrier barrier_;
  // The handler of the last print's failure; one print at a time, since its
  // dialog is modal.
  std::unique_ptr<SignalHandlers> printHandlers_;
  std::unique_ptr<ErrorBox> failure_;
  // After the box it keeps with its window, so as to go first.
  std::unique_ptr<BoxWithWindow> failureShown_;
  bool failureAnswered_ = false;
};

}  // namespace platform
