// Ctrl+P prints the page of the pane that has the focus, or the popup's,
// through the toolkit's print dialog over that window: the dialog's file
// printer writes the page as it is shown into a PDF file. A print that
// fails says so in the program's error box over the window, and a page
// that is not the site's is not printed.
#include "FormFixture.h"
#include "ProgramWindows.h"
#include "ScreenPlaces.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/base/ErrorBox.h"
#include "platform/browser/commands/PagePrinting.h"
#include "platform/browser/panes/PopupWindow.h"
#include "platform/browser/site/ProgramAsks.h"

#include <X11/keysym.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace testing_support {
namespace {

constexpr const char* kStatement = "Statement of account 4471";
// No "fi" or "fl": the PDF would hold them as one ligature character.
constexpr const char* kConfirmation = "Deposit notice 5582";
constexpr const char* kReceipt = "Receipt of transfer 6693";
const std::string kReceiptPath = "/obm/receipt.htm";
// The name of the toolkit's file printer, in the tests' C locale.
constexpr const char* kFilePrinter = "Print to File";
// How long the dialog is left up for its printer and its button.
constexpr auto kDialogLimit = 10s;

// Answers the print dialog, as a user would, from the main loop that the
// dialog waits in: notes which window it is over, and either cancels it or
// chooses the file printer with an output file and clicks Print. Gives up
// and cancels after kDialogLimit, so that a test cannot hang in the
// dialog's loop.
class PrintDialogAnswer {
 public:
  // outputUri: the file to print to; empty to cancel.
  PrintDialogAnswer(XInput& input, std::string outputUri)
      : input_(input), outputUri_(std::move(outputUri)), source_(g_timeout_add(100, &Tick, this)) {}
  PrintDialogAnswer(const PrintDialogAnswer&) = delete;
  PrintDialogAnswer& operator=(const PrintDialogAnswer&) = delete;
  ~PrintDialogAnswer() { g_source_remove(source_); }

  bool Shown() const { return shown_; }
  GtkWindow* Over() const { return over_; }
  bool Printed() const { return pressed_ && !gaveUp_; }

 private:
  static gboolean Tick(gpointer self) {
    static_cast<PrintDialogAnswer*>(self)->Answer();
    return G_SOURCE_CONTINUE;
  }

  static GtkWidget* ShownDialog() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (GTK_IS_PRINT_UNIX_DIALOG(window->gobj()) && window->get_mapped()) {
        return GTK_WIDGET(window->gobj());
      }
    }
    return nullptr;
  }

  void Answer() {
    GtkWidget* dialog = ShownDialog();
    if (dialog == nullptr) {
      return;
    }
    if (!shown_) {
      shown_ = true;
      since_ = std::chrono::steady_clock::now();
      over_ = gtk_window_get_transient_for(GTK_WINDOW(dialog));
      if (!outputUri_.empty()) {
        ChooseFilePrinter(GTK_PRINT_UNIX_DIALOG(dialog));
      }
    }
    if (outputUri_.empty() || std::chrono::steady_clock::now() - since_ > kDialogLimit) {
      gaveUp_ = !outputUri_.empty();
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return;
    }
    GtkWidget* print = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
    const bool ready = !pressed_ && print != nullptr && gtk_widget_get_mapped(print) &&
                       gtk_widget_is_sensitive(print) && printer != nullptr &&
                       std::string(gtk_printer_get_name(printer)) == kFilePrinter;
    // Ready twice in a row: the window manager has placed the dialog.
    if (ready && readyBefore_) {
      const auto [x, y] = ScreenCentreOf(print);
      input_.Click(x, y);
      pressed_ = true;
    }
    readyBefore_ = ready;
  }

  // The printer and the file preset as a program restores the user's last
  // settings. The printer is chosen afresh, so that its options (the
  // output file) come from these settings and not from a choice the
  // dialog made before.
  void ChooseFilePrinter(GtkPrintUnixDialog* dialog) const {
    const platform::GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.get(), kFilePrinter);
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, outputUri_.c_str());
    GtkWidget* printers = FindTreeView(GTK_WIDGET(dialog));
    if (printers != nullptr) {
      gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(printers)));
    }
    gtk_print_unix_dialog_set_settings(dialog, settings.get());
  }

  // The dialog's list of printers: its first tree view.
  static GtkWidget* FindTreeView(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) {
      return widget;
    }
    if (!GTK_IS_CONTAINER(widget)) {
      return nullptr;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
      found = FindTreeView(GTK_WIDGET(child->data));
    }
    g_list_free(children);
    return found;
  }

  XInput& input_;
  std::string outputUri_;
  guint source_;
  bool shown_ = false;
  GtkWindow* over_ = nullptr;
  bool readyBefore_ = false;
  bool pressed_ = false;
  bool gaveUp_ = false;
  std::chrono::steady_clock::time_point since_;
};

// Whether the file is written to its end: a PDF document ends with its
// end-of-file mark. (A PDF tool run again and again while the file is
// printed was seen to keep the printing from ever writing it.)
bool WholePdf(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(stream), {}};
  constexpr std::string_view kEnd = "%%EOF";
  return content.starts_with("%PDF") &&
         content.find(kEnd, content.size() > 64 ? content.size() - 64 : 0) != std::string::npos;
}

// The text of a PDF file, as a PDF tool reads it.
std::string PdfText(const std::filesystem::path& file) {
  const std::string path = file.string();
  const char* argv[] = {"pdftotext", "-q", path.c_str(), "-", nullptr};
  gchar* out = nullptr;
  int status = 0;
  const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, &out, nullptr, &status, nullptr);
  const platform::CharPtr owned(out);
  return ran && g_spawn_check_wait_status(status, nullptr) && out != nullptr ? out : "";
}

std::string UriOfFile(const std::filesystem::path& file) {
  const platform::CharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  return uri.get();
}

class PrintTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", std::string("<title>Statement</title><body style='margin:0'>"
                                    "<p id='text'>") +
                            kStatement +
                            "</p><button id='open' onclick=\"window.open('receipt.htm', "
                            "'receipt', 'width=420,height=300')\" "
                            "style='display:block;padding:20px'>Receipt</button>"
                            "<button id='print' onclick='print()' "
                            "style='display:block;padding:20px'>Print</button></body>");
    site_.Page("/obm/1.htm", std::string("<p id='text'>") + kConfirmation + "</p>");
    site_.Page(kReceiptPath,
               std::string("<title>Receipt</title><p id='text'>") + kReceipt + "</p>");
    foreign_.Page("/page", "<p id='text'>Elsewhere</p>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  void ClickElement(WebKitWebView* view, const char* selector) {
    const auto place = ScreenCentreOfElement(view, selector);
    ASSERT_TRUE(place.has_value()) << selector;
    input_.Click(place->first, place->second);
  }

  // Gives the view the keyboard, by a click on its text.
  void Focus(WebKitWebView* view) {
    ClickElement(view, "#text");
    ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(view)); }, 2s))
        << "the page did not get the keyboard";
  }

  platform::PopupWindow* OpenReceipt() {
    ClickElement(MainView(), "#open");
    return WaitForPopupShowing(site_.Url(kReceiptPath));
  }

  TestSite site_;
  TestSite foreign_{0};
  TempFolder output_;
};

enum class Place { MainPane, LowerPane, Popup };

struct PrintCase {
  const char* name;
  Place place;
  const char* text;
};

class CtrlPTest : public PrintTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(CtrlPTest, PrintsThePageThroughThePrintDialogOverItsWindow) {
  const PrintCase& printCase = GetParam();
  WebKitWebView* view = MainView();
  Gtk::Window* window = Form1;
  if (printCase.place == Place::LowerPane) {
    view = LowerView();
  } else if (printCase.place == Place::Popup) {
    platform::PopupWindow* popup = OpenReceipt();
    ASSERT_NE(popup, nullptr) << "no popup came up";
    view = popup->View();
    window = popup;
  }
  Focus(view);
  const int width = Form1->get_width();
  const int height = Form1->get_height();
  const std::filesystem::path file = output_.Path() / "page.pdf";

  const PrintDialogAnswer answer(input_, UriOfFile(file));
  input_.Key("p", XK_Control_L);
  ASSERT_TRUE(WaitUntil([&] { return answer.Printed() && WholePdf(file); }, 20s))
      << (!answer.Shown()    ? "no print dialog came up"
          : answer.Printed() ? "nothing was printed to the file"
                             : "the dialog was not answered");
  const std::string text = PdfText(file);
  EXPECT_NE(text.find(printCase.text), std::string::npos) << "the file holds: " << text;
  EXPECT_EQ(answer.Over(), window->gobj()) << "the print dialog is not over the page's window";
  EXPECT_EQ(Form1->get_width(), width);
  EXPECT_EQ(Form1->get_height(), height);
}

INSTANTIATE_TEST_SUITE_P(Views, CtrlPTest,
                         ::testing::Values(PrintCase{"MainPane", Place::MainPane, kStatement},
                                           PrintCase{"LowerPane", Place::LowerPane, kConfirmation},
                                           PrintCase{"Popup", Place::Popup, kReceipt}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the print is asked for: the user's key, or the page's own print().
enum class Asker { Key, Page };

class PrintFailureTest : public PrintTest, public ::testing::WithParamInterface<Asker> {};

TEST_P(PrintFailureTest, APrintThatFailsIsToldInAnErrorBoxOverTheWindow) {
  // A folder that is not there: the printer cannot write the file.
  const std::filesystem::path file = output_.Path() / "missing" / "page.pdf";
  const PrintDialogAnswer answer(input_, UriOfFile(file));
  if (GetParam() == Asker::Key) {
    Focus(MainView());
    input_.Key("p", XK_Control_L);
  } else {
    ClickElement(MainView(), "#print");
  }
  platform::ErrorBox* box = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (box = ShownWindowOfKind<platform::ErrorBox>()) != nullptr; }, 20s))
      << (answer.Printed() ? "Print was pressed" : "the dialog was not answered");
  EXPECT_EQ(box->get_transient_for(), Form1);
  const std::string message = box->property_text().get_value();
  EXPECT_EQ(message.rfind("Cannot print the page: ", 0), 0U) << message;
  EXPECT_FALSE(std::filesystem::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Askers, PrintFailureTest, ::testing::Values(Asker::Key, Asker::Page),
                         [](const auto& info) {
                           return std::string(info.param == Asker::Key ? "CtrlP" : "PagesPrint");
                         });

struct ShownCase {
  const char* name;
  bool sites;
};

class WhosePageTest : public PrintTest, public ::testing::WithParamInterface<ShownCase> {};

// On a bare view of the session, which has no policy to keep it on the
// site.
TEST_P(WhosePageTest, OnlyThePagesOfTheSiteArePrinted) {
  Gtk::Window window;
  WebKitWebView* view = ShowViewOfSession(window);
  const std::string address = GetParam().sites ? site_.Url("/obm/1.htm") : foreign_.Url("/page");
  platform::program_asks::Load(view, address);
  ASSERT_TRUE(WaitForLoaded(view, address, 10s));
  platform::PagePrinting printing(view, session_->ServiceSite(), application_->Stored());
  const PrintDialogAnswer answer(input_, "");
  // Returns once the dialog, if any, is answered.
  printing.Print();
  EXPECT_EQ(answer.Shown(), GetParam().sites) << "the print dialog came up, or did not";
  if (answer.Shown()) {
    EXPECT_EQ(answer.Over(), window.gobj());
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, WhosePageTest,
                         ::testing::Values(ShownCase{"TheSites", true},
                                           ShownCase{"AnotherSites", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
