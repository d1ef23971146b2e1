// A response the panes cannot show is saved in the user's download folder,
// under a new name when the name is taken, with a small window that shows
// it coming in; what does not arrive whole leaves nothing behind.
#include "FormFixture.h"
#include "ProgramFixture.h"
#include "ScreenPlaces.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "TextContrast.h"
#include "TitleBar.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/downloads/DownloadFolder.h"
#include "platform/downloads/DownloadWindow.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// One response from the site and the names its file should get: savedName for the first download,
// secondName for a repeat while the first file is still there. An empty disposition means that no
// Content-Disposition header is sent, so the name has to come from the address, as
// /files/report.bin gives report.bin.
struct ArrivalCase {
  const char* name;
  const char* path;
  const char* contentType;
  const char* disposition;
  const char* savedName;
  const char* secondName;
};

// Bytes of every value, so that nothing is lost or changed on the way.
std::string FileContent() {
  // 307200 bytes in all. The term i / 251 shifts the pattern by one after each 251 bytes: byte 250
  // is 1750 % 256 = 214 and byte 251 is 1758 % 256 = 222. Bytes 256 apart therefore differ, and a
  // block of that size left out or written twice would show in the comparison.
  std::string content(std::size_t{300} * 1024, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    content[i] = static_cast<char>((i * 7 + i / 251) % 256);
  }
  return content;
}

// Reads in binary mode, so that zero bytes and line ends come through unchanged. A file that
// cannot be opened gives an empty string, just as an empty file does.
std::string ContentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Lists whatever lies in the folder, partial files under temporary names included, which is how
// the tests notice leftovers. A folder that does not exist counts as empty.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  if (fs::exists(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
  }
  // The order in which a directory is read is unspecified; sorting lets callers compare with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

class DownloadTest : public FormFixture {
 protected:
  // The pages and the download folder are set up before ShowForm, so they are in place when the
  // panes load. A fatal failure here keeps the test body from running.
  void SetUp() override {
    FormFixture::SetUp();
    site_.emplace();
    // A click anywhere on the page goes to the address the test puts there:
    // the user's action that a download of the page needs.
    site_->Page("/obm/",
                "<body style='margin:0;height:100vh' onclick='location.href = next'>"
                "<p>Exchange</p></body>");
    site_->Page("/obm/1.htm", "<p>Lower</p>");
    UseXdgFolder();
    ShowForm();
    // StartDownload runs script in the main pane's page and then clicks it, so that page must have
    // loaded first.
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  static fs::path UserDirs() { return fs::path(g_get_user_config_dir()) / "user-dirs.dirs"; }

  // GLib reads the folder from the XDG settings file; once read, it keeps a
  // folder even when the file loses it, so this process sets one and keeps
  // it. The fallback without one is seen in a process of its own.
  void UseXdgFolder() {
    // The output stream below creates the file but not the folders above it.
    fs::create_directories(UserDirs().parent_path());
    // The stream is a temporary, closed at the end of this statement, so the line is on disk
    // before GLib is told to read the file again.
    std::ofstream(UserDirs()) << "XDG_DOWNLOAD_DIR=\"" << xdgFolder_.Path().string() << "\"\n";
    downloads_ = xdgFolder_.Path();
    g_reload_user_special_dirs_cache();
  }

  // The script only stores the address; the click then makes the page's onclick handler go there.
  // The address is put between single quotes as it is, so it must not contain one. The pane keeps
  // its page when the response becomes a download, which lets a test call this again and again.
  void StartDownload(const std::string& url) {
    Evaluate(MainView(), "window.next = '" + url + "'; 0", 5s);
    ClickOn(*Form1->CppWebBrowser1);
  }

  // Finds the window by its type among this process's toplevels, afresh at each call. It gives
  // null as long as no such window exists, and a window that is found need not be mapped yet.
  platform::DownloadWindow* Window() const {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (auto* downloads = dynamic_cast<platform::DownloadWindow*>(window)) {
        return downloads;
      }
    }
    return nullptr;
  }

  // The row of the nth download, once the window shows it.
  platform::DownloadRow* Row(std::size_t index) const {
    platform::DownloadWindow* window = Window();
    // Before the first download there may be no window at all, so waiting code can call this early
    // and get null. An index holds only until rows are cleared: the rows after a removed one move
    // up, and a pointer got earlier must not be used for a removed row.
    if (window == nullptr || window->Rows().size() <= index) {
      return nullptr;
    }
    return window->Rows()[index].get();
  }

  // Waits for the exact text. Row is asked anew at each look, since the row may not exist when the
  // wait begins.
  bool WaitForStatus(std::size_t index, const std::string& status) const {
    return WaitUntil([&] { return Row(index) != nullptr && Row(index)->Result() == status; }, 10s);
  }

  // For results whose ending the test does not fix, such as what follows "Failed: ".
  bool WaitForStatusStart(std::size_t index, const std::string& start) const {
    return WaitUntil(
        [&] { return Row(index) != nullptr && Row(index)->Result().starts_with(start); }, 10s);
  }

  // Made in SetUp; a test may give its port to a site of its own.
  std::optional<TestSite> site_;
  TempFolder xdgFolder_;
  // Empty until UseXdgFolder sets it; the expected paths in the tests are built from it.
  fs::path downloads_;
};

class DownloadArrivalTest : public DownloadTest,
                            public ::testing::WithParamInterface<ArrivalCase> {};

// Downloads the same address twice, so that the second file meets the name of the first, and
// checks after the second that both files hold the full content.
TEST_P(DownloadArrivalTest, TheFileArrivesWholeAndASecondOneOfTheSameNameGetsANewName) {
  const ArrivalCase& arrival = GetParam();
  const std::string content = FileContent();
  // The handler refers to the test's locals, so it may be called only while this test body runs.
  site_->Handle(arrival.path, [&](const TestSite::Request&) {
    TestSite::Response response;
    response.contentType = arrival.contentType;
    response.body = content;
    if (*arrival.disposition != '\0') {
      response.headers.emplace_back("Content-Disposition", arrival.disposition);
    }
    return response;
  });

  StartDownload(site_->Url(arrival.path));
  const fs::path first = downloads_ / arrival.savedName;
  // The status names the full path, so this wait checks the folder and the chosen name together
  // with the end of the download.
  ASSERT_TRUE(WaitForStatus(0, "Saved to " + first.string()))
      << (Row(0) != nullptr ? Row(0)->Result() : "no download shown");
  EXPECT_EQ(FilesIn(downloads_), std::vector<std::string>{arrival.savedName});
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 300 KB strings on a failure.
  EXPECT_TRUE(ContentOf(first) == content) << "the saved file differs from what was sent";
  EXPECT_EQ(Row(0)->FileName(), arrival.savedName);
  EXPECT_DOUBLE_EQ(Row(0)->Fraction(), 1.0);
  EXPECT_TRUE(Window()->get_mapped());
  EXPECT_FALSE(Window()->get_modal());
  EXPECT_EQ(UriOf(MainView()), HomeUrl) << "the pane left its page for the download";

  // The first row is kept, so this download is row 1.
  StartDownload(site_->Url(arrival.path));
  const fs::path second = downloads_ / arrival.secondName;
  ASSERT_TRUE(WaitForStatus(1, "Saved to " + second.string()));
  std::vector<std::string> both{arrival.savedName, arrival.secondName};
  // FilesIn sorts its names, so the expected pair is sorted too: "report (1).bin" comes before
  // "report.bin", because a space sorts before a dot.
  std::sort(both.begin(), both.end());
  EXPECT_EQ(FilesIn(downloads_), both);
  EXPECT_TRUE(ContentOf(second) == content);
  EXPECT_TRUE(ContentOf(first) == content) << "the first file was overwritten";
}

INSTANTIATE_TEST_SUITE_P(
    Responses, DownloadArrivalTest,
    ::testing::Values(ArrivalCase{"TypeThePaneCannotShow", "/files/report.bin",
                                  "application/octet-stream", "", "report.bin", "report (1).bin"},
                      ArrivalCase{"AttachmentOfATypeItCouldShow", "/files/export", "text/csv",
                                  "attachment; filename=\"rates q3.csv\"", "rates q3.csv",
                                  "rates q3 (1).csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the program as a process of its own, with a home folder in which no download folder has
// been configured, since GLib in the test process keeps the one it has read.
class DownloadProgramTest : public ProgramFixture {};

TEST_F(DownloadProgramTest, WithoutAnXdgFolderTheProgramSavesIntoDownloadsInTheHomeFolder) {
  TestSite site;
  const std::string content = FileContent();
  site.Page("/obm/", "<p>Exchange</p>");
  // The lower pane's page leads on to a file that cannot be shown.
  site.Page("/obm/1.htm", "<script>location.href = '/files/report.bin';</script>");
  site.Handle("/files/report.bin", [&](const TestSite::Request&) {
    TestSite::Response response;
    response.contentType = "application/octet-stream";
    response.body = content;
    return response;
  });
  Start();
  const fs::path saved = home_.Path() / "Downloads" / "report.bin";
  // Waits for the content as well as the file's existence, so that a file that is there but not
  // complete does not end the wait.
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(saved) && ContentOf(saved) == content; }, 15s))
      << Program().StandardError();
  EXPECT_TRUE(WaitForWindowOf(Program(), "Downloads", 5s).has_value());
  // The Downloads window is still open here: closing the program's window must end the process all
  // the same, with exit status 0.
  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
}

// ConnectionClosed is played with a response that breaks off by itself, CancelledByTheUser with
// one that stalls until the test clicks Cancel.
enum class Interruption { ConnectionClosed, CancelledByTheUser };

struct InterruptionCase {
  const char* name;
  Interruption interruption;
  const char* statusStart;
};

class DownloadInterruptionTest : public DownloadTest,
                                 public ::testing::WithParamInterface<InterruptionCase> {};

// Both cases share the checks at the end: no file in the folder, and a row with neither a bar nor
// buttons to cancel or open.
TEST_P(DownloadInterruptionTest, ADownloadThatDoesNotArriveWholeLeavesNothing) {
  const InterruptionCase& interruption = GetParam();
  const bool cancel = interruption.interruption == Interruption::CancelledByTheUser;
  // A stalled response keeps the download running for as long as the test needs to look at the
  // partial file and reach the Cancel button.
  site_->ServeUnfinishedFile("/files/rates.bin",
                             cancel ? TestSite::Fault::Stalled : TestSite::Fault::Interrupted);
  StartDownload(site_->Url("/files/rates.bin"));
  if (cancel) {
    // Under way: part of the file is in, under a name that is not its own.
    ASSERT_TRUE(WaitUntil([&] { return Row(0) != nullptr && Row(0)->Fraction() > 0.05; }, 10s));
    EXPECT_EQ(Row(0)->FileName(), "rates.bin");
    const auto partial = FilesIn(downloads_);
    EXPECT_FALSE(partial.empty());
    EXPECT_EQ(std::count(partial.begin(), partial.end(), "rates.bin"), 0) << "under its own name";
    // The button's place on the screen is fixed only once the window is mapped and has settled; a
    // click sent earlier could land beside it.
    ASSERT_TRUE(WaitUntil([&] { return Window()->get_mapped(); }, 5s));
    ASSERT_TRUE(WaitUntilSettled(*Window()));
    const auto [x, y] = ScreenCentreOf(GTK_WIDGET(Row(0)->CancelButton().gobj()));
    input_.Click(x, y);
  }
  ASSERT_TRUE(WaitForStatusStart(0, interruption.statusStart))
      << (Row(0) != nullptr ? Row(0)->Result() : "no row");
  // What came of it is removed after the row says so.
  EXPECT_TRUE(WaitUntil([&] { return FilesIn(downloads_).empty(); }, 5s));
  // Looks once more with EXPECT_EQ, so that a failure prints the names of the files left behind.
  EXPECT_EQ(FilesIn(downloads_), std::vector<std::string>{});
  EXPECT_FALSE(Row(0)->CancelButton().get_visible());
  EXPECT_DOUBLE_EQ(Row(0)->Fraction(), 0.0) << "the bar is stuck where the download stopped";
  EXPECT_FALSE(Row(0)->Bar().get_mapped());
  EXPECT_FALSE(Row(0)->OpenButton().get_mapped()) << "nothing arrived to be opened";
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, DownloadInterruptionTest,
    ::testing::Values(
        InterruptionCase{"ConnectionClosed", Interruption::ConnectionClosed, "Failed: "},
        InterruptionCase{"CancelledByTheUser", Interruption::CancelledByTheUser, "Cancelled"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every file the site offers is a small one of its own name.
void ServeFiles(TestSite& site, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The name is captured by copy: callers pass a braced list that is gone when the call returns,
    // while the handler answers requests that come later.
    site.Handle("/files/" + name, [name](const TestSite::Request&) {
      TestSite::Response response;
      response.contentType = "application/octet-stream";
      response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
      // Bytes that are no text, so the desktop takes it for what its name says.
      response.body = std::string("\0\1\2\3", 4) + name;
      return response;
    });
  }
}

// Whether the widget is wholly inside the part of the list the user sees.
bool InView(Gtk::Widget& widget, Gtk::ScrolledWindow& list) {
  // The position is taken relative to the scrolled window, so it changes as the list scrolls. Only
  // the height counts: in a list 300 pixels high, a row of 60 is in view at y = 240 and not at
  // 241. A widget that is above the top has a negative y.
  int x = 0, y = 0;
  widget.translate_coordinates(list, 0, 0, x, y);
  return y >= 0 && y + widget.get_allocated_height() <= list.get_allocated_height();
}

TEST_F(DownloadTest, ThirtyDownloadsStayOnTheScreenAndEveryRowCanBeScrolledTo) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    names.push_back("statement-" + std::to_string(i) + ".bin");
  }
  // 154 bytes, too wide for the row but below the 200 bytes at which a file name is cut, so it is
  // saved whole.
  const std::string longName = std::string(150, 'q') + ".bin";
  names[7] = longName;
  ServeFiles(*site_, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    StartDownload(site_->Url("/files/" + names[i]));
    // Each download is waited for before the next starts, so row i belongs to names[i]; the checks
    // on row 7 below depend on that.
    ASSERT_TRUE(WaitForStatus(i, "Saved to " + (downloads_ / names[i]).string())) << names[i];
  }
  platform::DownloadWindow* window = Window();
  ASSERT_TRUE(WaitUntilSettled(*window));
  const auto id = windows_.ClientTitled(getpid(), "Downloads");
  ASSERT_TRUE(id.has_value());
  // The frame includes what the window manager draws around the window, so the title bar has to be
  // on the screen too.
  const auto frame = windows_.Frame(*id);
  const auto screen = window->get_screen();
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.x + frame.width, screen->get_width());
  EXPECT_LE(frame.y + frame.height, screen->get_height());
  EXPECT_LE(window->get_width(), platform::DownloadWindow::kWidth) << "a long name widened it";
  EXPECT_TRUE(window->get_resizable());
  EXPECT_EQ(window->get_transient_for(), nullptr) << "kept above the main window";
  int mainX = 0, mainY = 0;
  Form1->get_window()->get_origin(mainX, mainY);
  // Wholly to the right of the main window or wholly to its left; anything between would overlap
  // it sideways.
  EXPECT_TRUE(frame.x >= mainX + Form1->get_width() || frame.x + frame.width <= mainX)
      << "placed over the main window";

  const auto& longRow = *window->Rows()[7];
  EXPECT_TRUE(longRow.NameLabel().get_layout()->is_ellipsized());
  EXPECT_EQ(longRow.NameLabel().get_tooltip_text(), longName);

  // Down the list with the mouse wheel, as a user scrolls: every row comes
  // into view, the last one whole, with its buttons.
  Gtk::ScrolledWindow& list = window->List();
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(list.gobj()));
  // Wheel events go to the widget under the pointer, so the pointer must rest over the list.
  input_.MoveTo(x, y);
  const auto adjustment = list.get_vadjustment();
  // An adjustment's value stops at upper minus page size: with 1800 pixels of rows and 400 in
  // view, the end is at 1400.
  const auto atTheEnd = [&] {
    return adjustment->get_value() >= adjustment->get_upper() - adjustment->get_page_size();
  };
  std::size_t seen = 0;
  // seen counts the rows found in view from the top, in order. One turn may bring several, hence
  // the inner loop, but a row that a turn jumps over would hold seen at its index. The limit of
  // 200 turns ends the loop in that case, and the check below names the row.
  for (int turn = 0; turn < 200 && seen < names.size(); ++turn) {
    while (seen < names.size() && InView(*window->Rows()[seen], list)) {
      ++seen;
    }
    const double before = adjustment->get_value();
    // Button 5 is the wheel turned down in X11.
    input_.Press(5);
    input_.Release(5);
    // The list has moved on (the toolkit may glide there), or is at its end.
    ASSERT_TRUE(WaitUntil([&] { return adjustment->get_value() > before || atTheEnd(); }, 5s))
        << "the wheel did not move the list";
  }
  EXPECT_EQ(seen, names.size()) << "row " << seen << " cannot be scrolled to";
  EXPECT_TRUE(InView(window->Rows().back()->OpenButton(), list));
}

TEST_F(DownloadTest, ClearingTakesAwayTheRowsOfFinishedDownloadsOnly) {
  ServeFiles(*site_, {"first.bin"});
  StartDownload(site_->Url("/files/first.bin"));
  ASSERT_TRUE(WaitForStatusStart(0, "Saved to "));
  // The stalled download stays unfinished, so one row of each kind is there when the button is
  // clicked.
  site_->ServeUnfinishedFile("/files/held.bin", TestSite::Fault::Stalled);
  StartDownload(site_->Url("/files/held.bin"));
  ASSERT_TRUE(WaitUntil([&] { return Row(1) != nullptr && Row(1)->Fraction() > 0.01; }, 10s));
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(Window()->ClearButton().gobj()));
  input_.Click(x, y);
  ASSERT_TRUE(WaitUntil([&] { return Window()->Rows().size() == 1; }, 5s));
  // With the finished row gone, the running download has moved from index 1 to 0.
  EXPECT_EQ(Row(0)->FileName(), "held.bin");
  EXPECT_TRUE(fs::exists(downloads_ / "first.bin")) << "clearing a row removed its file";
}

TEST_F(DownloadTest, ThreeRowsShowWholeWithTheNameEachIsSavedUnderItsSizeAndProgress) {
  site_->ServeUnfinishedFile("/files/big.bin", TestSite::Fault::Stalled);
  ServeFiles(*site_, {"report.pdf"});
  // The same address twice, with neither download finished: the second must be given the name "big
  // (1).bin" although no complete big.bin exists yet.
  for (std::size_t running = 0; running < 2; ++running) {
    StartDownload(site_->Url("/files/big.bin"));
    ASSERT_TRUE(
        WaitUntil([&] { return Row(running) != nullptr && Row(running)->Fraction() > 0.01; }, 10s));
  }
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  EXPECT_FALSE(Window()->ClearButton().is_sensitive()) << "nothing has ended to be cleared";
  StartDownload(site_->Url("/files/report.pdf"));
  ASSERT_TRUE(WaitForStatus(2, "Saved to " + (downloads_ / "report.pdf").string()));
  EXPECT_TRUE(Window()->ClearButton().is_sensitive());

  // Two downloads of one name read apart, each as it is saved.
  EXPECT_EQ(Row(0)->FileName(), "big.bin");
  EXPECT_EQ(Row(1)->FileName(), "big (1).bin");
  EXPECT_EQ(Row(2)->FileName(), "report.pdf");
  // GLib keeps a number and its unit together with a no-break space.
  const std::regex underWay("[0-9.]+\u00a0kB of 1\\.0\u00a0MB, [0-9]+ (s|min|h) left");
  for (std::size_t running = 0; running < 2; ++running) {
    SCOPED_TRACE(Row(running)->FileName());
    EXPECT_EQ(Row(running)->SizeLabel().get_text(), "1.0\u00a0MB");
    // regex_match needs the whole text to fit the pattern, for example "210.5 kB of 1.0 MB, 3 s
    // left". The figures vary with timing, so only their form is checked.
    EXPECT_TRUE(std::regex_match(Row(running)->Result(), underWay)) << Row(running)->Result();
  }
  // ServeFiles sends four bytes followed by the name: 4 + 10 for report.pdf.
  EXPECT_EQ(Row(2)->SizeLabel().get_text(), "14 bytes");

  // Nothing of the three is cut off, nor faint, once the window has laid
  // out the last row's buttons.
  Gtk::ScrolledWindow& list = Window()->List();
  // Gives the first row or button that is not wholly in view, or an empty string when there is
  // none. The name goes into the failure message.
  const auto cutOff = [&]() -> std::string {
    for (const auto& row : Window()->Rows()) {
      if (!InView(*row, list)) {
        return "the row of " + row->FileName();
      }
      for (Gtk::Button* button : {&row->CancelButton(), &row->OpenButton(), &row->FolderButton()}) {
        // Buttons that do not apply to the row's state are not mapped and have no place to check.
        if (button->get_mapped() && !InView(*button, list)) {
          return button->get_label() + " of " + row->FileName();
        }
      }
    }
    return "";
  };
  std::string cut;
  // Each look stores its answer in cut, so that after a timeout the message names what was still
  // cut off.
  EXPECT_TRUE(WaitUntil([&] { return (cut = cutOff()).empty(); }, 5s)) << cut << " is cut off";
  for (const auto& row : Window()->Rows()) {
    SCOPED_TRACE(row->FileName());
    const bool ended = row->Shown().HasEnded();
    EXPECT_EQ(row->CancelButton().get_mapped(), !ended);
    EXPECT_EQ(row->OpenButton().get_mapped(), ended);
  }
  ExpectTextReadable(*Window());

  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(Window()->ClearButton().gobj()));
  input_.Click(x, y);
  // The finished report goes and the two stalled downloads stay, which leaves nothing to clear, so
  // the button must turn insensitive again.
  ASSERT_TRUE(WaitUntil([&] { return Window()->Rows().size() == 2; }, 5s));
  EXPECT_FALSE(Window()->ClearButton().is_sensitive());
}

struct RowTextCase {
  const char* name;
  std::string fileName;
  // Whether the name fits the row whole.
  bool nameFits;
};

class DownloadRowTextTest : public DownloadTest,
                            public ::testing::WithParamInterface<RowTextCase> {};

// How wide the label's whole text is, in its font.
int TextWidth(const Gtk::Label& label) {
  // A new layout in the label's own context uses the same font but has no width limit, so it
  // measures the text as if nothing were shortened.
  const auto layout = Pango::Layout::create(label.get_layout()->get_context());
  layout->set_text(label.get_text());
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  return width;
}

TEST_P(DownloadRowTextTest, TheRowShowsTheNameAndTheResultInTheSpaceItHas) {
  const RowTextCase& row = GetParam();
  ServeFiles(*site_, {row.fileName});
  StartDownload(site_->Url("/files/" + row.fileName));
  // Both names are below the 200-byte cut, the long one with 120 + 4 = 124 bytes, so the file is
  // saved under exactly the name served.
  const std::string result = "Saved to " + (downloads_ / row.fileName).string();
  ASSERT_TRUE(WaitForStatus(0, result));
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  const platform::DownloadRow& shown = *Row(0);
  for (const Gtk::Label* label : {&shown.NameLabel(), &shown.ResultLabel()}) {
    SCOPED_TRACE(label->get_text());
    // The label may get its final width some time after the window has settled, so this is waited
    // for before the ellipsis is judged.
    EXPECT_TRUE(
        WaitUntil([&] { return label->get_allocated_width() > Window()->get_width() / 2; }, 5s))
        << "the label does not take the row's width";
    EXPECT_TRUE(label->get_mapped());
    // Cut only where the whole text is wider than the row gives it.
    EXPECT_EQ(label->get_layout()->is_ellipsized(),
              TextWidth(*label) > label->get_allocated_width())
        << TextWidth(*label) << " pixels of text in " << label->get_allocated_width();
  }
  EXPECT_EQ(shown.NameLabel().get_layout()->is_ellipsized(), !row.nameFits);
  EXPECT_EQ(shown.NameLabel().get_tooltip_text(), row.fileName);
  // The tooltip must hold the full text whether or not the label shortens it.
  EXPECT_EQ(shown.ResultLabel().get_tooltip_text(), result);
  EXPECT_FALSE(Window()->EmptyNote().get_visible());
}

INSTANTIATE_TEST_SUITE_P(Names, DownloadRowTextTest,
                         ::testing::Values(RowTextCase{"Short", "rates.bin", true},
                                           RowTextCase{"Long", std::string(120, 'q') + ".bin",
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, AClickOnAResultLineLeavesNoCaretInIt) {
  ServeFiles(*site_, {"rates.bin"});
  StartDownload(site_->Url("/files/rates.bin"));
  ASSERT_TRUE(WaitForStatusStart(0, "Saved to "));
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  const Gtk::Label& result = Row(0)->ResultLabel();
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(result.gobj()));
  input_.Click(x, y);
  // The checks below expect that nothing happened, so they mean something only once the click has
  // been handled.
  ASSERT_TRUE(WaitUntilInputHandled());
  EXPECT_FALSE(result.has_focus()) << "the result line took the focus, with a caret";
  EXPECT_FALSE(result.get_selectable());
}

TEST_F(DownloadTest, AListClearedOfEveryRowSaysThereAreNoDownloads) {
  ServeFiles(*site_, {"first.bin", "second.bin"});
  StartDownload(site_->Url("/files/first.bin"));
  ASSERT_TRUE(WaitForStatusStart(0, "Saved to "));
  StartDownload(site_->Url("/files/second.bin"));
  ASSERT_TRUE(WaitForStatusStart(1, "Saved to "));
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  EXPECT_FALSE(Window()->EmptyNote().get_mapped());
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(Window()->ClearButton().gobj()));
  input_.Click(x, y);
  ASSERT_TRUE(WaitUntil([&] { return Window()->Rows().empty(); }, 5s));
  // The rows can be gone before the note has been laid out and mapped, hence a wait of its own.
  EXPECT_TRUE(WaitUntil([&] { return Window()->EmptyNote().get_mapped(); }, 5s));
  EXPECT_EQ(Window()->EmptyNote().get_text(), "No downloads");
}

struct OpenCase {
  const char* name;
  bool folder;
};

class DownloadOpenTest : public DownloadTest, public ::testing::WithParamInterface<OpenCase> {
 protected:
  // A stand-in for the desktop's file manager and file viewer: the default
  // application for files of this kind and for folders, which writes down
  // what it is given. Its entry reads the same in every case: GIO keeps the
  // entries it has read until a file monitor tells it of a change, and a
  // case that came before would otherwise still have its own record file
  // written to.
  void RegisterStandIn() {
    g_setenv("ZOLVAT_TEST_OPENED", opened_.c_str(), TRUE);
    const fs::path applications = fs::path(g_get_user_data_dir()) / "applications";
    fs::create_directories(applications);
    // In the Exec line "opener" fills $0, so the target passed for %u arrives as $1 and is
    // appended to the record file as one line.
    std::ofstream(applications / "zolvat-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Opener\nTerminal=false\n"
        << "Exec=sh -c 'echo \"$1\" >> \"$ZOLVAT_TEST_OPENED\"' opener %u\n"
        << "MimeType=application/octet-stream;inode/directory;\n";
    std::ofstream(fs::path(g_get_user_config_dir()) / "mimeapps.list")
        << "[Default Applications]\napplication/octet-stream=zolvat-test-opener.desktop\n"
        << "inode/directory=zolvat-test-opener.desktop\n";
  }

  std::string Opened() const { return fs::exists(opened_) ? ContentOf(opened_) : ""; }

  TempFolder records_;
  // Built from records_, which must stay declared before it, as members are initialised in the
  // order of declaration.
  fs::path opened_ = records_.Path() / "opened";
};

TEST_P(DownloadOpenTest, AFinishedFileOpensInTheDefaultApplication) {
  const OpenCase& open = GetParam();
  RegisterStandIn();
  ServeFiles(*site_, {"rates.bin"});
  StartDownload(site_->Url("/files/rates.bin"));
  const fs::path saved = downloads_ / "rates.bin";
  ASSERT_TRUE(WaitForStatus(0, "Saved to " + saved.string()));
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  Gtk::Button& button = open.folder ? Row(0)->FolderButton() : Row(0)->OpenButton();
  ASSERT_TRUE(button.get_mapped());
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(button.gobj()));
  input_.Click(x, y);
  // The folder button must hand over the folder itself, not the file in it. The line break added
  // in the comparison comes from echo.
  const fs::path expected = open.folder ? downloads_ : saved;
  // GIO hands a local file to the application as its path.
  EXPECT_TRUE(WaitUntil([&] { return Opened() == expected.string() + "\n"; }, 10s)) << Opened();
}

INSTANTIATE_TEST_SUITE_P(Targets, DownloadOpenTest,
                         ::testing::Values(OpenCase{"TheFile", false}, OpenCase{"ItsFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, AFileThatCannotBeOpenedIsReportedOverTheDownloadsWindowByName) {
  ServeFiles(*site_, {"rates.bin"});
  StartDownload(site_->Url("/files/rates.bin"));
  const fs::path saved = downloads_ / "rates.bin";
  ASSERT_TRUE(WaitForStatus(0, "Saved to " + saved.string()));
  ASSERT_TRUE(WaitUntilSettled(*Window()));
  fs::remove(saved);  // Moved away by the user meanwhile.
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(Row(0)->OpenButton().gobj()));
  input_.Click(x, y);
  Gtk::MessageDialog* box = nullptr;
  // The condition also stores the dialog, so box is set for the checks that follow. It must be
  // mapped as well, since its size and position are read next.
  ASSERT_TRUE(WaitUntil(
      [&] { return (box = Window()->ErrorShown()) != nullptr && box->get_mapped(); }, 10s))
      << "no error box";
  ASSERT_TRUE(WaitUntilSettled(*box));
  EXPECT_EQ(box->get_title(), kCaption);
  EXPECT_GE(box->get_width(), OpenboxTitleWidth(*box)) << "the title bar cuts the title";
  const std::string text = box->property_text().get_value();
  EXPECT_TRUE(text.starts_with("Cannot open rates.bin: ")) << text;
  // The reason after the name is the system's own message for a missing file, in English.
  EXPECT_NE(text.find("No such file"), std::string::npos) << text;
  EXPECT_EQ(box->get_transient_for(), Window());
  int boxX = 0, boxY = 0, downloadsX = 0, downloadsY = 0;
  box->get_window()->get_origin(boxX, boxY);
  Window()->get_window()->get_origin(downloadsX, downloadsY);
  // Checked by the middle, so the box may be wider than the window below it: one at x = 300 and
  // 200 wide has its centre at 400, inside a window reaching from 100 to 600.
  const int centreX = boxX + box->get_width() / 2;
  EXPECT_TRUE(centreX > downloadsX && centreX < downloadsX + Window()->get_width())
      << "not over the Downloads window";
  const auto [okX, okY] =
      ScreenCentreOf(GTK_WIDGET(box->get_widget_for_response(Gtk::RESPONSE_OK)->gobj()));
  input_.Click(okX, okY);
  // The box is asked again after its OK button was clicked, so the dialog object must outlive the
  // click.
  EXPECT_TRUE(WaitUntil([&] { return !box->get_mapped(); }, 5s));
}

// Number 0 stands for the plain name, and a higher one is added in brackets. The struct holds bare
// pointers, so a name built at run time must live in a constant that outlasts the tests.
struct NameCase {
  const char* suggested;
  int number;
  const char* name;
};

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) {
    repeated += text;
  }
  return repeated;
}

// Cut to 200 bytes with the extension kept, never inside a character.
const std::string kLongName = Repeated("r", 300) + ".pdf";
// 196 bytes and the four of ".pdf" make exactly 200.
const std::string kLongNameCut = Repeated("r", 196) + ".pdf";
const std::string kLongUtf8Name = "ab" + Repeated("x", 75) + Repeated("\u00e9", 100) + ".csv";
// ".csv" leaves 196 bytes for the rest. "ab" and the 75 x take 77, which leaves 119, or 59 and a
// half characters of two bytes. The half is dropped, so the name ends up with 77 + 118 + 4 = 199
// bytes.
const std::string kLongUtf8NameCut = "ab" + Repeated("x", 75) + Repeated("\u00e9", 59) + ".csv";

class DownloadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DownloadNameTest, TheSuggestedNameIsMadeSafeAndNumbered) {
  // The name is cleaned first and numbered afterwards, so a number goes onto the cleaned name:
  // "..." becomes "download" and then "download (3)".
  const NameCase& name = GetParam();
  EXPECT_EQ(platform::DownloadFolder::Numbered(platform::DownloadFolder::SafeName(name.suggested),
                                               name.number),
            name.name);
}

// The number goes before the last extension only, as in "archive.tar (1).gz", and at the end when
// there is none. Folder parts and leading dots are dropped, so "../../.bashrc" gives "bashrc", and
// a line break becomes an underscore.
INSTANTIATE_TEST_SUITE_P(
    Names, DownloadNameTest,
    ::testing::Values(
        NameCase{"report.pdf", 0, "report.pdf"}, NameCase{"report.pdf", 2, "report (2).pdf"},
        NameCase{"archive.tar.gz", 1, "archive.tar (1).gz"}, NameCase{"README", 1, "README (1)"},
        NameCase{"../../.bashrc", 0, "bashrc"}, NameCase{".profile", 1, "profile (1)"},
        NameCase{"line\nbreak.txt", 0, "line_break.txt"}, NameCase{"", 0, "download"},
        NameCase{"...", 3, "download (3)"}, NameCase{kLongName.c_str(), 0, kLongNameCut.c_str()},
        NameCase{kLongUtf8Name.c_str(), 0, kLongUtf8NameCut.c_str()}));

}  // namespace
}  // namespace testing_support
