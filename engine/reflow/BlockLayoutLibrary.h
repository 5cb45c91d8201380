// The entry points of the text block layout library: its start and stop,
// which the DRUX and EPUB kits call at their own start and stop, and the
// creation and destruction of its three block processors.
//
// The library counts its starts. The first start stores the resource folder
// (ending in "/") and loads the language-guessing data from it; the last
// stop frees both. Starts and stops may come from any thread: one lock
// guards the count, the folder and the data. Processors need the started
// library only for language guessing; without it every paragraph counts as
// Chinese.
#pragma once

#include "reflow/BlockLayout.h"

// Counts one start: 1, or 0 (the count stays 0) when no resource folder can
// be determined. A null or empty folder means the process's current
// directory. A folder stored before (by an earlier start that was not
// stopped yet) stays.
int InitBlockLayoutLibrary(const wchar_t* resourceFolder);
// Drops one start: 1, or 0 (the count stays 0) when the library was not
// started. The last stop frees the folder and the language data.
int ReleaseBlockLayoutLibrary();
// The number of starts not yet matched by a release.
int GetBlockLayoutLibraryStarts();

// A simple processor for a box's extents. engine: the caller's font engine,
// started and kept alive by the caller; null for the library's own FreeType
// engine in the unit (kVeskUnit...) and resolution given, which the
// processor owns. Null when the own engine cannot start.
ISimpleBlockProcessor* CreateSimpleBlockProcessor(const __MP_BOX& box, int32_t unit,
                                                  int32_t resolution, IMPFontEngine* engine);
// Releases the processor's fonts and destroys it: 1, or 0 for null.
int DestroySimpleBlockProcessor(ISimpleBlockProcessor* processor);

// Processors that pull their content from a callback; engine as above.
IStreamBlockProcessor* CreateStreamBlockProcessor(const __MP_BOX& box, int32_t unit,
                                                  int32_t resolution, void* userData,
                                                  ContentCallback callback, IMPFontEngine* engine);
int DestroyStreamBlockProcessor(IStreamBlockProcessor* processor);
IHTMLBlockProcessor* CreateHTMLBlockProcessor(const __MP_BOX& box, int32_t unit,
                                              int32_t resolution, void* userData,
                                              ContentCallback callback, IMPFontEngine* engine);
int DestroyHTMLBlockProcessor(IHTMLBlockProcessor* processor);
