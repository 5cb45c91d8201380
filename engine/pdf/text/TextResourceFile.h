// Finding and reading the PDF kit's text resources (CMap programs, CID-to-
// Unicode files, code tables) by a name that may come from a document: a
// CMap name of a usecmap operand or an Encoding entry, or the Registry and
// Ordering of a font's CIDSystemInfo. Such a name is used only when it is a
// plain file name, and the file found must lie inside the resource's own
// folder; any other name reads as a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Resource folders below the kit's resource folder.
inline constexpr const char* kCMapFolder = "Resource/CMap/";
inline constexpr const char* kCIDToUnicodeFolder = "Resource/CIDToUnicode/";
inline constexpr const char* kCodeConvertFolder = "Resource/CodeConvert/";

// The folder (ending with "/") holding the text resources, as UTF-8: the
// kit sets its working folder when it starts and clears it when it stops;
// the converter and the code tables made afterwards read from it.
void SetTextResourceFolder(const std::string& folder);
std::string GetTextResourceFolder();

// Longest name accepted, in bytes.
inline constexpr size_t kMaxResourceNameLength = 127;

// True for 1 to kMaxResourceNameLength bytes of ASCII letters, digits and
// ". _ + -" that do not contain "..".
bool IsSafeResourceName(std::string_view name);

// The path of resourceFolder + subfolder + name + suffix; false (and an
// empty path) for an unsafe name or an empty resource folder.
bool BuildResourcePath(std::string_view resourceFolder, std::string_view subfolder,
                       std::string_view name, std::string_view suffix, std::string& path);

// Reads the whole resource file into bytes, refusing a file larger than
// maxBytes and one whose real location (links followed) is outside the
// real location of resourceFolder + subfolder. False when the name is
// unsafe or the file missing, outside, too large or unreadable.
bool ReadResourceFile(std::string_view resourceFolder, std::string_view subfolder,
                      std::string_view name, std::string_view suffix, size_t maxBytes,
                      std::vector<uint8_t>& bytes);
