// The resource folder of the block layout library: the folder under which
// its hyphenation patterns and language-guessing data lie
// ("Resource/Hyphen/...", "Resource/GuessLanguage/..."). The library's start
// stores it (ending in "/") and its final stop empties it; the hyphenators
// and the language data read it.
#pragma once

#include <string>

// Stores the folder as given; an empty folder means none is set.
void VeskSetResourceFolder(const std::wstring& folder);

// A copy of the stored folder, empty when none is set. Safe to call from any
// thread: the folder is guarded by its own lock, which is never held while
// anything else is locked.
std::wstring VeskGetResourceFolder();
