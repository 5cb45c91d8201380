// Reading of the block layout library's resource text files (hyphenation
// patterns and exceptions, the block list and the trigram models). They are
// UTF-8 text behind three lead bytes, which are skipped whatever they hold (a
// UTF-8 byte-order mark is written there), with one entry per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Resource paths are composed in buffers of this many wide characters, the
// terminating zero included: a longer path is refused, never cut.
constexpr size_t kVeskResourcePathCapacity = 1024;

// A resource file larger than this is refused (the largest the library
// reads, the German patterns, is about 260 KB).
constexpr size_t kVeskMaxResourceFileBytes = 16u * 1024 * 1024;

// The resource folder followed by a relative name. False when the folder is
// empty or the path would not fit kVeskResourcePathCapacity.
bool ComposeResourcePath(const std::wstring& folder, std::wstring_view name, std::wstring* path);

// Reads the file at a wide path: the path is converted to the locale's
// character set (UTF-8 under the C locale), the file read whole, its first
// three bytes dropped and the rest decoded from UTF-8. False when the path
// cannot be converted, the file cannot be opened or read, holds three bytes
// or fewer or more than kVeskMaxResourceFileBytes, or is not UTF-8. The text
// ends at the first zero byte of the file, if any.
bool ReadResourceText(const std::wstring& path, std::wstring* text);

// The lines of a resource text: a line ends at a carriage return or line
// feed, and a run of them ends one line; the last line needs no terminator.
// Empty lines and lines whose first character is one of commentStarts are
// left out. The views point into text.
std::vector<std::wstring_view> SplitResourceLines(std::wstring_view text,
                                                  std::wstring_view commentStarts);
