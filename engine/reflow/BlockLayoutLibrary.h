// The start and stop of the text block layout library, which the DRUX kit
// calls at its own start and stop.
//
// The library counts its starts; what a start loads (the resource folder and
// the language-guessing data) comes with the library's block processors.
#pragma once

// Counts one start: 1.
int InitBlockLayoutLibrary(const wchar_t* resourceFolder);
// Drops one start: 1, or 0 (the count stays 0) when the library was not
// started.
int ReleaseBlockLayoutLibrary();
// The number of starts not yet matched by a release.
int GetBlockLayoutLibraryStarts();
