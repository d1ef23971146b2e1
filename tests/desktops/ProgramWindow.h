#pragma once

#include "ProgramProcess.h"
#include "XWindows.h"

#include <optional>

namespace testing_support {

// The program's main window once it is mapped: its top-level window with
// the caption. Found among all of its windows, since some managers (weston)
// list no clients on the root window. Nothing when the program ends first
// or the time is up.
std::optional<XWindow> WaitForProgramWindow(const XWindows& windows, const ProgramProcess& program);

}  // namespace testing_support
