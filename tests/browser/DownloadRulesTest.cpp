// Who asks decides what is saved: the site's documents save a file on the
// user's action, and the top frame's own navigation saves one; a frame of
// another site, and every document it makes, saves nothing, however it
// tries. A second file without a new action is asked for once per page.
#include "FormFixture.h"
#include "FramedPages.h"
#include "PageSignals.h"
#include "ProgramWindows.h"
#include "RuleDecisions.h"
#include "ScreenPlaces.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/capture/CaptureBox.h"
#include "platform/browser/site/ProgramAsks.h"
#include "platform/downloads/DownloadWindow.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <tuple>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

enum class How { LinkToFile, DownloadLink, BlobLink, FrameToFile, TopToFile, RedirectToSiteFile };
enum class When { OnClick, WithoutClick };

// The script that asks for the file; SITE and OWN stand for the site's
// origin and that of the document that asks.
std::string ScriptOf(How how) {
  switch (how) {
    case How::LinkToFile:
      return "";
    case How::DownloadLink:
      return "const a = document.createElement('a'); a.href = 'SITE/files/report.bin'; "
             "a.download = 'report.bin'; document.body.append(a); a.click()";
    case How::BlobLink:
      // window.URL: in a handler of the page's markup, URL is the document's.
      return "const a = document.createElement('a'); a.download = 'report.bin'; "
             "a.href = window.URL.createObjectURL(new Blob(['saved'])); a.click()";
    case How::FrameToFile:
      return "location.href = 'SITE/files/report.bin'";
    case How::TopToFile:
      return "top.location.href = 'SITE/files/report.bin'";
    case How::RedirectToSiteFile:
      return "location.href = 'OWN/to-file'";
  }
  return "";
}

const char* NameOf(How how) {
  switch (how) {
    case How::LinkToFile:
      return "LinkToFile";
    case How::DownloadLink:
      return "DownloadLink";
    case How::BlobLink:
      return "BlobLink";
    case How::FrameToFile:
      return "FrameToFile";
    case How::TopToFile:
      return "TopToFile";
    case How::RedirectToSiteFile:
      return "RedirectToSiteFile";
  }
  return "";
}

class DownloadRulesTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    fs::create_directories(UserDirs().parent_path());
    std::ofstream(UserDirs()) << "XDG_DOWNLOAD_DIR=\"" << folder_.Path().string() << "\"\n";
    g_reload_user_special_dirs_cache();
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    for (const char* name : {"report.bin", "one.bin", "two.bin", "three.bin", "four.bin"}) {
      site_.Handle(std::string("/files/") + name, [name](const TestSite::Request&) {
        TestSite::Response response;
        response.contentType = "application/octet-stream";
        response.headers.emplace_back("Content-Disposition",
                                      std::string("attachment; filename=") + name);
        response.body = std::string("\0\1\2\3", 4);
        return response;
      });
    }
    for (TestSite* origin : {&site_, &foreign_}) {
      origin->Handle("/to-file", [this](const TestSite::Request&) {
        TestSite::Response response;
        response.status = 302;
        response.headers.emplace_back("Location", site_.Url("/files/report.bin"));
        return response;
      });
    }
  }

  static fs::path UserDirs() { return fs::path(g_get_user_config_dir()) / "user-dirs.dirs"; }

  std::string Expand(const std::string& text, const TestSite& own) const {
    const std::string site = std::regex_replace(text, std::regex("SITE/"), site_.Url("/"));
    return std::regex_replace(site, std::regex("OWN/"), own.Url("/"));
  }

  // The page of the document that asks: a link over all of it, or a button
  // over all of it that runs the script, or the script run as it loads.
  std::string AskingPage(How how, When when, const TestSite& own) const {
    if (how == How::LinkToFile) {
      return "<body style='margin:0'><a href='" + site_.Url("/files/report.bin") +
             "' style='display:block;" + kFillsThePane + "'>Report</a></body>";
    }
    const std::string script = Expand(ScriptOf(how), own);
    if (when == When::WithoutClick) {
      return "<body><script>" + script + "</script></body>";
    }
    return "<body style='margin:0'><button style='" + std::string(kFillsThePane) + "' onclick=\"" +
           script + "\">Go</button></body>";
  }

  // The home page, drawn where a click is to go into it.
  void ShowHome(Who who, How how, When when) {
    const bool site = who == Who::SiteTop || who == Who::SiteFrame;
    const std::string body =
        HomeBodyShowing(who, AskingPage(how, when, site ? site_ : foreign_), site_, foreign_);
    site_.Page("/obm/", HomePage(body));
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    if (when == When::OnClick) {
      ASSERT_TRUE(PageSignals::WaitFor(site_, kHomeDrawn, 1, 10s)) << "the home page was not drawn";
    }
  }

  // The files in the download folder, in order of name.
  std::vector<std::string> Saved() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether the files are saved and shown, each in a row that says so, and
  // nothing else.
  bool ShowsSaved(std::vector<std::string> names) const {
    std::sort(names.begin(), names.end());
    const platform::DownloadWindow* window = Window();
    std::size_t saved = 0;
    if (window != nullptr) {
      for (const auto& row : window->Rows()) {
        saved += row->Result().starts_with("Saved to ") ? 1 : 0;
      }
    }
    return Saved() == names && saved == names.size() && RowsShown() == names.size();
  }

  static platform::DownloadWindow* Window() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (auto* downloads = dynamic_cast<platform::DownloadWindow*>(window)) {
        return downloads;
      }
    }
    return nullptr;
  }

  static std::size_t RowsShown() { return Window() != nullptr ? Window()->Rows().size() : 0; }

  // Once the rule refused the file (by its address's part), as the engine
  // asked to navigate to it or to save it: nothing was saved.
  void ExpectNothingSaved(const std::string& file) const {
    ASSERT_TRUE(decisions_.WaitFor({file, ": Refuse"}, 10s))
        << "the rule did not refuse " << file << "; it decided "
        << testing::PrintToString(decisions_.All());
    EXPECT_TRUE(Saved().empty() && RowsShown() == 0)
        << "saved " << (Saved().empty() ? std::string("nothing") : Saved().front()) << ", "
        << RowsShown() << " shown";
  }

  RuleDecisions decisions_;
  TestSite site_;
  TestSite foreign_{0};
  TempFolder folder_;
};

class WhoSavesTest : public DownloadRulesTest,
                     public ::testing::WithParamInterface<std::tuple<Who, How, When>> {};

// The site's documents save on a click; without one only the top frame's
// own navigation does. The other site's documents never save.
bool IsSaved(Who who, How how, When when) {
  if (who == Who::OtherFrame || who == Who::OtherFramesChild) {
    return false;
  }
  const bool topFrameNavigation =
      how == How::TopToFile ||
      (who == Who::SiteTop && (how == How::FrameToFile || how == How::RedirectToSiteFile));
  return when == When::OnClick || topFrameNavigation;
}

TEST_P(WhoSavesTest, OnlyTheSitesDocumentsSaveAndOnlyWhenTheRuleSays) {
  const auto [who, how, when] = GetParam();
  ShowHome(who, how, when);
  if (when == When::OnClick) {
    ClickOn(*Form1->CppWebBrowser1);
  }
  if (IsSaved(who, how, when)) {
    EXPECT_TRUE(WaitUntil([&] { return ShowsSaved({"report.bin"}); }, 10s))
        << Saved().size() << " saved, " << RowsShown() << " shown";
  } else {
    ExpectNothingSaved(how == How::BlobLink ? "blob:" : "/files/report.bin");
  }
  EXPECT_TRUE(WindowsOfKind<platform::CaptureBox>().empty()) << "asked about a first file";
}

std::vector<std::tuple<Who, How, When>> Cases() {
  std::vector<std::tuple<Who, How, When>> cases;
  for (Who who : {Who::SiteTop, Who::SiteFrame, Who::OtherFrame, Who::OtherFramesChild}) {
    cases.emplace_back(who, How::LinkToFile, When::OnClick);
    for (How how : {How::DownloadLink, How::BlobLink, How::FrameToFile, How::TopToFile,
                    How::RedirectToSiteFile}) {
      if (who == Who::SiteTop && how == How::TopToFile) {
        continue;  // The same as its FrameToFile.
      }
      cases.emplace_back(who, how, When::OnClick);
      cases.emplace_back(who, how, When::WithoutClick);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, WhoSavesTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param)) +
         "_" + (std::get<2>(info.param) == When::OnClick ? "OnClick" : "WithoutClick");
});

// Saves each file of the list with a link that has a download attribute,
// one after another: the engine takes such a link as a navigation of its
// frame, so one clicked before the last one's download has started
// replaces it.
std::string SaveScript(const std::vector<std::string>& names) {
  std::string script = "[";
  for (const std::string& name : names) {
    script += "'" + name + "',";
  }
  return script +
         "].forEach((name, i) => setTimeout(() => { const a = document.createElement('a'); "
         "a.href = '/files/' + name; a.download = name; document.body.append(a); a.click() }, "
         "i * 400))";
}

TEST_F(DownloadRulesTest, AScriptThatSavesFilesWithoutAClickSavesNoneAndAsksNothing) {
  const std::vector<std::string> files = {"one.bin", "two.bin", "three.bin", "four.bin",
                                          "report.bin"};
  site_.Page("/obm/", "<body><script>" + SaveScript(files) + "</script></body>");
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  // Asked for, every one: the engine asks about each download as it starts,
  // which may be before its request has left.
  for (const std::string& file : files) {
    ExpectNothingSaved("/files/" + file);
  }
  EXPECT_TRUE(WindowsOfKind<platform::CaptureBox>().empty());
}

TEST_F(DownloadRulesTest, TheTopFramesOwnNavigationSavesAnAttachmentOfATypeItCouldShow) {
  // The engine saves such a response by itself, not asking the view to.
  site_.Handle("/files/rates.csv", [](const TestSite::Request&) {
    TestSite::Response response;
    response.contentType = "text/csv";
    response.headers.emplace_back("Content-Disposition", "attachment; filename=rates.csv");
    response.body = "pair,rate\n";
    return response;
  });
  site_.Page("/obm/", "<script>location.href = '/files/rates.csv'</script>");
  ShowForm();
  EXPECT_TRUE(WaitUntil([&] { return ShowsSaved({"rates.csv"}); }, 10s))
      << Saved().size() << " saved, " << RowsShown() << " shown";
}

enum class Answer { Allow, Block };

class MoreFilesTest : public DownloadRulesTest, public ::testing::WithParamInterface<Answer> {
 protected:
  // The site's page: a click saves three files.
  void ShowHome() {
    site_.Page("/obm/", "<body style='margin:0'><button style='" + std::string(kFillsThePane) +
                            "' onclick=\"" + SaveScript({"one.bin", "two.bin", "three.bin"}) +
                            "\">Save</button></body>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  }

  // The box that asks, once it is up and the only one.
  platform::CaptureBox* Asked() const {
    platform::CaptureBox* box = nullptr;
    if (!WaitUntil([&] { return (box = ShownBox<platform::CaptureBox>()) != nullptr; }, 10s) ||
        !WaitUntilSettled(*box)) {
      return nullptr;
    }
    return box;
  }

  void Choose(platform::CaptureBox& box, Answer answer) {
    Gtk::Widget* button = box.get_widget_for_response(
        answer == Answer::Allow ? Gtk::RESPONSE_ACCEPT : Gtk::RESPONSE_REJECT);
    ASSERT_NE(button, nullptr);
    const auto [x, y] = ScreenCentreOf(GTK_WIDGET(button->gobj()));
    input_.Click(x, y);
    ASSERT_TRUE(WaitUntil([&] { return !box.get_mapped(); }, 5s));
  }
};

TEST_P(MoreFilesTest, TheSecondFileOfAnActionIsAskedForOnceAndTheAnswerHoldsForThePage) {
  const bool allow = GetParam() == Answer::Allow;
  ShowHome();
  ClickOn(*Form1->CppWebBrowser1);
  platform::CaptureBox* box = Asked();
  ASSERT_NE(box, nullptr) << "not asked about the second file";
  EXPECT_EQ(box->get_title(), "Downloads from 127.0.0.1");
  EXPECT_EQ(box->property_text().get_value(), "The page wants to save more files");
  EXPECT_EQ(box->get_transient_for(), Form1);
  EXPECT_TRUE(ShowsSaved({"one.bin"})) << "the first file waits for the answer";
  Choose(*box, GetParam());
  const std::vector<std::string> clicked =
      allow ? std::vector<std::string>{"one.bin", "two.bin", "three.bin"}
            : std::vector<std::string>{"one.bin"};
  EXPECT_TRUE(WaitUntil([&] { return ShowsSaved(clicked); }, 10s)) << Saved().size() << " saved";

  // Later, with no click, the page's answer holds, unasked: the rule asks
  // the user, and the page's answer is given.
  Evaluate(MainView(), SaveScript({"four.bin"}) + "; 0", 5s);
  ASSERT_TRUE(decisions_.WaitFor({"/files/four.bin: AskUser"}, 10s))
      << testing::PrintToString(decisions_.All());
  if (allow) {
    EXPECT_TRUE(WaitUntil(
        [&] {
          return ShowsSaved({"one.bin", "two.bin", "three.bin", "four.bin"});
        },
        10s))
        << Saved().size() << " saved";
  } else {
    EXPECT_TRUE(ShowsSaved(clicked)) << "a blocked file came";
  }
  const auto boxes = WindowsOfKind<platform::CaptureBox>();
  EXPECT_TRUE(std::all_of(boxes.begin(), boxes.end(), [&](auto* shown) { return shown == box; }))
      << "asked again in the same page";

  // A new page forgets the answer: its click saves one file and asks again.
  platform::program_asks::Reload(MainView());
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  ClickOn(*Form1->CppWebBrowser1);
  box = Asked();
  ASSERT_NE(box, nullptr) << "the new page was not asked";
  Choose(*box, Answer::Block);
}

INSTANTIATE_TEST_SUITE_P(Answers, MoreFilesTest, ::testing::Values(Answer::Allow, Answer::Block),
                         [](const auto& info) {
                           return std::string(info.param == Answer::Allow ? "Allow" : "Block");
                         });

}  // namespace
}  // namespace testing_support
