// What the reader's command-line programs take from the person who runs
// them, beside their arguments: the folder of the resource bundles, a book's
// password (never from the command line) and why a book file cannot be read.
#pragma once

#include <optional>
#include <string>

#include "core/Secret.h"

namespace app::cli {

// The folder that holds the resource bundles: LECTRA_RESOURCES when set,
// else the build tree's.
std::string ResourcesFolder();

// The first line of standard input (a book's password), without echo when
// it is a terminal, which is asked with "password: " on standard error. The
// line read is wiped. Nothing when standard input ends before a line begins
// (closed, empty, or a terminal given the end of input): no password is at
// hand, which is not the empty password of an empty line.
std::optional<plat::Secret> ReadPassword();
// A book's password as a reader gives it: the environment variable
// LECTRA_PASSWORD when it is set, else ReadPassword.
std::optional<plat::Secret> GivenPassword();

// Why the book file at the path cannot be read, "" when it can: "is not a
// file" (missing, a folder, a device) or "is unreadable (" and the system's
// reason, such as a permission refused, ")".
std::string UnreadableBook(const std::string& path);

}  // namespace app::cli
