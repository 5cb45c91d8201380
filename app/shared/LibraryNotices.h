// The notices the library's page hears from the rest of the application,
// sent through the toolkit's message centre with the current application as
// sender (`LibraryNoticeSender`): `RefreshMessage` (no argument) when books
// came or went, on which the library refreshes and answers the page the
// whole list; `ProgressNoticeMessage` with a `ScriptCall` made by
// `ProgressNotice`, the reading progress of one book, which goes to the page
// as it is. The launch page subscribes to both while it lives.
//
// Main thread only.
#pragma once

#include <string>

#include "shared/ScriptReplyChannel.h"

namespace plat::tk {
class Application;
}

namespace app {

using LibraryNoticeSender = plat::tk::Application;

// The name of the refresh message.
std::string RefreshMessage();
inline constexpr char ProgressNoticeMessage[] = "LibraryProgressNotice";

// The page's progress answer (BuildCall16) for the book `name` (a file's
// name without extension) at `percent` (0 to 1).
ScriptCall ProgressNotice(const std::string& name, float percent);

// Send the notices with the current application as sender; false (nothing
// sent) when there is no application.
bool SendRefreshMessage();
bool SendProgressNotice(const ScriptCall& notice);

}  // namespace app
