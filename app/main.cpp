#include "ProgramInfo.h"
#include "Unit1.h"
#include "platform/browser/engine/EnginePreconditions.h"
#include "platform/browser/session/WebSession.h"
#include "platform/form/TApplication.h"

#include <sys/stat.h>

#include <iostream>
#include <optional>

// The command line is not read: arguments, toolkit options included, change
// nothing.
int main() {
  // The session's cookies, web storage and cache are the user's alone. The
  // engine writes them itself, in processes it starts later that inherit
  // this mask, so the mask is set before anything else.
  umask(S_IRWXG | S_IRWXO);
  // Made after the toolkit is up and destroyed after every window: declared
  // before the application, which destroys its windows first.
  std::optional<platform::WebSession> session;
  platform::TApplication application(program::Name, platform::Resources(program::ResourcePrefix),
                                     program::IconName);
  try {
    application.Initialize();
  } catch (const platform::Exception& error) {
    // Said on standard error too: without any display there is no box.
    std::cerr << program::Name << ": " << error.Message() << "\n";
    application.ShowStartupFailure(error.Message());
    return 1;
  }
  std::optional<platform::EnginePreconditions> engine;
  try {
    engine.emplace();
  } catch (const platform::Exception& error) {
    // The program's own check (the web sandbox), so its own box: captioned
    // as the window and the program's other boxes are, not with the
    // framework's title, the executable's name.
    application.ShowError(program::DisplayName, error.Message());
    return 1;
  }
  try {
    const platform::WebSession::Program identity{program::Name, program::DisplayName,
                                                 program::AppId};
    session.emplace(*engine, identity, application.Stored(), platform::Site(program::SiteOrigin));
    application.CreateForm(Form1, *session);
    application.Run();
  } catch (...) {
    application.ShowException(platform::TApplication::MessageOfCurrentException());
    return 1;
  }
  return 0;
}
