// The EPUB kit's entry points: a counted start and stop, the creation and
// release of a book, and the registration of a font file; with the kit-wide
// state that books read (the resource and working folders, the kit's own
// font manager and the kit-wide style tables and styles).
//
// Only the start that raises the count from 0 does work and only the stop
// that lowers it to 0 frees. The first start also starts the layout library
// (counted, over the kit's resource folder) and the last stop releases it,
// so a caller of the kit never starts the layout library for it. The start status of the last first start stays
// after a stop: after a failed start, books cannot be created until a later
// first start succeeds. The kit's state is guarded by one mutex, so starts,
// stops, book creation and font registration may come from any thread.
#pragma once

#include <cstdint>

#include "foundation/UnicodeString.h"

class IEPKBook;
class CFontManager;

// Result codes of the entry points.
enum : int {
    kEpubKitStarted = 0,
    kEpubKitStartFailed = 1,
    kEpubKitBadArgument = 5,
    kEpubKitNotStarted = 10,
    kEpubKitFontRefused = 52040152,
};

// Starts the kit (0 started, 1 failed). A null or empty resource folder
// becomes the current working directory with a trailing "/"; an empty
// working folder counts as none. A nested start ignores its arguments and
// answers the first start's status.
int EpubKitInitialize(const wchar_t* resourceFolder, const wchar_t* workingFolder);
// Stops the kit; the last stop frees the folders, the font manager and the
// kit-wide style state. 0; 10 (nothing counted) when the kit is not started.
int EpubKitTerminate();
// A new, unopened book for a copy of bookPath, or null when the last first
// start failed.
IEPKBook* EpubKitCreateBook(const wchar_t* bookPath);
// Destroys the book (null is ignored). Always null, for the caller to store
// back into its pointer.
IEPKBook* EpubKitReleaseBook(IEPKBook* book);
// Registers a font file under a name in the kit's font manager: 0, 10 when
// the kit is not started, 5 for a missing or empty argument, 52040152 when
// the manager refuses it. A name registered again replaces the earlier path.
int EpubKitRegisterFont(const wchar_t* fontName, const wchar_t* fontFilePath);

// ---- Kit-wide state for the kit's own objects ------------------------------

// The number of starts not yet matched by a stop.
int32_t EpubKitGetStartCount();
// The kit's font manager while the kit is started, else null.
CFontManager* EpubKitGetFontManager();
// Copies of the folders; empty when there is none.
CUnicodeString EpubKitGetResourceFolder();
CUnicodeString EpubKitGetWorkingFolder();

// Sets destination to an unchanged copy of folder when folder is given and
// not empty; otherwise to the process's current working directory (converted
// from the system's multibyte encoding) with a trailing "/", or to nothing
// when that cannot be had. True when destination holds a folder.
bool SetKitFolder(CUnicodeString& destination, const wchar_t* folder);
