#include "ProgramInfo.h"
#include "Unit1.h"
#include "platform/form/TApplication.h"

#include <iostream>

// The command line is not read: arguments, toolkit options included, change
// nothing.
int main() {
  platform::TApplication application(program::Name, program::ResourcePrefix);
  try {
    application.Initialize();
  } catch (const platform::Exception& error) {
    // Without a display there is no error box to show it in.
    std::cerr << program::Name << ": " << error.Message() << "\n";
    return 1;
  }
  try {
    application.CreateForm(Form1);
    application.Run();
  } catch (...) {
    application.ShowException(platform::TApplication::MessageOfCurrentException());
    return 1;
  }
  return 0;
}
