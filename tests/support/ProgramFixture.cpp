/*
 * Drives the built program from outside and checks it through the requests that reach the test
 * site, its windows on the X server and its text on the accessibility bus. Start and Run both put
 * the copy in program_, but only Start sets window_, from which At works out where to click. Pages
 * report each showing by a request, so a check reads ShownCount before an action and then waits
 * for it to grow.
 */
#include "ProgramFixture.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace testing_support {

namespace {

// The strings go into the markup and the script unescaped, so they must hold no quotes or HTML
// characters. An empty link leaves the page without an anchor.
std::string PageHtml(const std::string& name, const std::string& title, const std::string& text,
                     const std::string& link, const std::string& end, const std::string& pane,
                     int tickMs) {
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                     "</title></head><body style=\"margin:0\">";
  if (!link.empty()) {
    html += "<a href=\"" + link + "\" style=\"display:block;height:100vh;color:#123\">";
  }
  html += "<p>" + text + "</p>";
  // Enough body that half of the page is a page cut short in the middle.
  for (int row = 0; row < 40; ++row) {
    html += "<span>USD/EUR 0.9184 0.9211 +0.12% </span>";
  }
  html += "<p>" + end + "</p>";
  if (!link.empty()) {
    html += "</a>";
  }
  // The load event would not fire again for a page restored from the page cache; pageshow does.
  html += "<script>addEventListener('pageshow', () => fetch('/obm/shown?page=" + name + "'));";
  // An interval of 0 would send requests as fast as the engine allows, so 0 means no ticks.
  if (tickMs > 0) {
    html +=
        "setInterval(() => fetch('/obm/tick?pane=" + pane + "'), " + std::to_string(tickMs) + ");";
  }
  return html + "</script></body></html>";
}

// The whole query must match: "page=home" does not count a request with "page=home&x=1".
int CountWithQuery(const TestSite& site, const std::string& path, const std::string& query) {
  const auto requests = site.Requests();
  return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
    return r.path == path && r.query == query;
  }));
}

}  // namespace

void ExchangePages::ServeOn(TestSite& site, int tickMs) {
  // The links are relative: "rates.htm" on /obm/ leads to /obm/rates.htm, and "./" there leads
  // back to /obm/. Both pages tick as "main", so that count goes on across the link.
  site.Page(kHome, PageHtml("home", "Exchange", kHomeText, "rates.htm", kHomeEnd, "main", tickMs));
  site.Page(kRates,
            PageHtml("rates", "Rates", kRatesText, "./", "End of the rates", "main", tickMs));
  site.Page(kNews, PageHtml("news", "News", kNewsText, "", "End of the news", "lower", tickMs));
}

int ExchangePages::ShownCount(const TestSite& site, const std::string& page) {
  return CountWithQuery(site, kShown, "page=" + page);
}

int ExchangePages::TickCount(const TestSite& site, const std::string& pane) {
  return CountWithQuery(site, kTick, "pane=" + pane);
}

ProgramFixture::ProgramFixture(Tray tray) {
  if (tray == Tray::XEmbed) {
    tray_.emplace(TrayHost::Kind::XEmbed);
  }
}

void ProgramFixture::Start(const std::map<std::string, std::string>& environment,
                           const std::vector<std::string>& wrapper) {
  Start(Launch{.environment = environment, .wrapper = wrapper});
}

// A missing window throws instead of recording a failure, because the test could not go on with
// window_ unset.
void ProgramFixture::Start(const Launch& launch) {
  Run(launch);
  const auto window = WaitForWindowOf(*program_);
  if (!window) {
    throw std::runtime_error("The program's window did not appear (" + program_->Ending() +
                             "): " + program_->StandardError());
  }
  window_ = *window;
}

// On a second call the new copy starts before the old one is destroyed, as the assignment comes
// last.
void ProgramFixture::Run(const Launch& launch) { program_ = StartCopy(launch); }

std::unique_ptr<ProgramProcess> ProgramFixture::StartCopy() const { return StartCopy(Launch{}); }

std::unique_ptr<ProgramProcess> ProgramFixture::StartCopy(const Launch& launch) const {
  if (launch.wrapper.empty()) {
    return std::make_unique<ProgramProcess>(home_.Path(), launch.environment, launch.arguments,
                                            launch.executable);
  }
  // The wrapper's first word becomes the executable. For example, {"bash", "s.sh"} with the
  // argument "-x" runs bash with s.sh, the program's path and -x, in that order.
  std::vector<std::string> arguments(launch.wrapper.begin() + 1, launch.wrapper.end());
  arguments.push_back(launch.executable);
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  return std::make_unique<ProgramProcess>(home_.Path(), launch.environment, arguments,
                                          launch.wrapper.front());
}

std::optional<XWindow> ProgramFixture::WaitForWindowOf(const ProgramProcess& copy,
                                                       const std::string& title,
                                                       std::chrono::milliseconds timeout) const {
  // The timeout limits only the search for the window; settling is waited for on top of it.
  const auto window = windows_.WaitForClient(copy.Pid(), title, timeout);
  // The frame and the window's place settle after the first map.
  if (!window || !windows_.WaitUntilSettled(*window)) {
    return std::nullopt;
  }
  return window;
}

// The area is read afresh on each call, so the point stays right after the window has moved.
std::pair<int, int> ProgramFixture::At(int x, int y) const {
  const auto area = windows_.ClientArea(window_);
  return {area.x + x, area.y + y};
}

std::pair<int, int> ProgramFixture::CentreOf(Picture picture) const {
  // Home, picture 2, gives x = 2 * 29 + 14 = 72 and y = 14 in the client area.
  return At(static_cast<int>(picture) * kPictureWidth + kPictureWidth / 2, kPictureHeight / 2);
}

void ProgramFixture::Click(Picture picture) {
  const auto [x, y] = CentreOf(picture);
  input_.Click(x, y);
}

void ProgramFixture::PressPicture(Picture picture, Press how) {
  if (how == Press::Click) {
    Click(picture);
    return;
  }
  EXPECT_TRUE(reader_.PressButton(Pid(), kCaption, AccessibleNameOf(picture), "click"))
      << "a screen reader cannot press " << AccessibleNameOf(picture);
}

std::string ProgramFixture::AccessibleNameOf(Picture picture) {
  // The order must follow the values of Picture, which index this array.
  constexpr const char* kNames[] = {"Back", "Forward", "Home", "Refresh"};
  return kNames[static_cast<int>(picture)];
}

ProgramFixture::Clock::time_point ProgramFixture::TimedClick(Picture picture) {
  const auto [x, y] = CentreOf(picture);
  input_.MoveTo(x, y);
  input_.Press(1);
  // The time is taken after the move and the press but before the release, so a delay measured
  // from it includes sending the release.
  const auto sent = Clock::now();
  input_.Release(1);
  return sent;
}

void ProgramFixture::ClickMainPane() {
  const auto [x, y] = At(kMainPaneWidth / 2, kMainPaneTop + kMainPaneHeight / 2);
  input_.Click(x, y);
}

std::string ProgramFixture::PaneText(Pane pane) const {
  const auto documents = reader_.Documents(Pid(), kCaption);
  const auto index = static_cast<std::size_t>(pane);
  // Documents are matched to panes by position, main first. A list with one entry therefore gives
  // an empty text for the lower pane.
  return documents && documents->size() > index ? (*documents)[index] : "";
}

bool ProgramFixture::WaitWhileRunning(const std::function<bool()>& condition,
                                      std::chrono::milliseconds timeout) const {
  bool ended = false;
  const bool held =
      WaitUntil([&] { return condition() || (ended = program_->HasExited()); }, timeout);
  if (ended) {
    ADD_FAILURE() << "The program ended (" << program_->Ending()
                  << ") while the test waited for it: " << program_->StandardError();
    return false;
  }
  return held;
}

bool ProgramFixture::WaitForPaneText(Pane pane, const std::string& part,
                                     std::chrono::milliseconds timeout) const {
  return WaitWhileRunning([&] { return PaneText(pane).find(part) != std::string::npos; }, timeout);
}

bool ProgramFixture::WaitForShown(const TestSite& site, const std::string& page, int before) const {
  return WaitWhileRunning([&] { return ExchangePages::ShownCount(site, page) > before; }, 10s);
}

void ProgramFixture::ExpectAllFourPicturesWork(const TestSite& site, const std::string& when,
                                               Press how) {
  const auto started = Clock::now();
  // The count is taken before the press; taken after it, a quick page could already be included
  // and the wait would never see it grow.
  const int home = ExchangePages::ShownCount(site, "home");
  PressPicture(Picture::Home, how);
  ASSERT_TRUE(WaitForShown(site, "home", home)) << "Home did not load the exchange page";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  std::cout << when << ", Home showed the exchange page in " << took.count() << " ms\n";
  EXPECT_TRUE(WaitForPaneText(Pane::Main, ExchangePages::kHomeEnd, 5s)) << PaneText(Pane::Main);

  int rates = ExchangePages::ShownCount(site, "rates");
  ClickMainPane();
  ASSERT_TRUE(WaitForShown(site, "rates", rates)) << "the link in the page was not followed";
  Pump(300ms);
  PressPicture(Picture::Back, how);
  // The Home press has already raised the count to home + 1, so Back must exceed that. Starting
  // from 1, Home makes it 2 and Back has to make it 3.
  EXPECT_TRUE(WaitForShown(site, "home", home + 1)) << "Back did nothing";
  // The link has raised this count since it was last read; with the old value, Forward would pass
  // without doing anything.
  rates = ExchangePages::ShownCount(site, "rates");
  PressPicture(Picture::Forward, how);
  EXPECT_TRUE(WaitForShown(site, "rates", rates)) << "Forward did nothing";
  rates = ExchangePages::ShownCount(site, "rates");
  // Being shown does not prove a reload, so Refresh must also cause a new request for the page
  // itself.
  const int asked = site.CountOf(ExchangePages::kRates);
  PressPicture(Picture::Refresh, how);
  EXPECT_TRUE(WaitForShown(site, "rates", rates)) << "Refresh did nothing";
  EXPECT_GT(site.CountOf(ExchangePages::kRates), asked) << "Refresh did not ask the service";
  EXPECT_TRUE(WaitForPaneText(Pane::Main, ExchangePages::kRatesText, 5s));
}

void ProgramFixture::ExpectErrorBoxThenStatusOne(const std::string& title,
                                                 const std::string& caseName,
                                                 const std::vector<std::string>& says) {
  const auto box = WaitForWindowOf(Program(), title);
  ASSERT_TRUE(box.has_value()) << "no error box; " << Program().StandardError();
  std::string text;
  // The text can lag behind the window, so it is polled; the lambda leaves the last reading in
  // text for the checks below.
  EXPECT_TRUE(
      WaitUntil([&] { return !(text = reader_.AlertText(Pid()).value_or("")).empty(); }, 5s))
      << "the box shows no text";
  // Only the printed copy has its line breaks replaced, so the parts are still sought in the text
  // as read.
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '\n', '|');
  std::cout << caseName << ": the box says \"" << shown << "\"\n";
  for (const auto& part : says) {
    EXPECT_NE(text.find(part), std::string::npos) << "the box does not say \"" << part << "\"";
  }
  EXPECT_FALSE(windows_.ClientTitled(Pid(), kCaption).has_value())
      << "the window was shown after the error";

  ASSERT_TRUE(WaitUntil([&] { return windows_.ActiveWindow() == box; }, 5s));
  // Return reaches the box only because it was seen to be active just before.
  input_.Key("Return");
  EXPECT_EQ(Program().WaitForExit(5s), 1) << Program().StandardError();
  EXPECT_FALSE(Program().TermSignal().has_value()) << "the program crashed";
}

bool ProgramFixture::ShowsOnlyItsWindow() const {
  const auto clients = windows_.ClientsOf(Pid());
  // The size is compared first, so front() is not called on an empty list. window_ is set by
  // Start, so after Run alone this cannot hold.
  return clients.size() == 1 && clients.front() == window_;
}

}  // namespace testing_support
