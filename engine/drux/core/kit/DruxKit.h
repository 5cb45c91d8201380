// The DRUX kit's entry points: start and stop the kit, create and release
// package file objects, register fonts with the kit's font manager, and
// create and release the kit's two service objects, the HTML helper of the
// structure's HTML export and the text renderer of plain text.
//
// The kit keeps a little process-wide state: how often it was started, the
// resource, working and third folders given at the first start (each ending
// in "/") and its font manager. Every other object of the kit is made from a
// started kit. The state is kept under one mutex, so the entry points may be
// called from any thread; a caller still must not release a kit that
// another thread is using.
//
// A text renderer has its own document context and font engine and serves
// one thread at a time; a page-break run beside the reading view makes its
// own renderer. Its drawing calls and SetDefaultFont take its font engine's
// lock; a layout through its processor while another thread may set default
// fonts through it runs under CXEKTextRendererLayoutLock
// ("drux/core/kit/XEKTextRenderer.h"). Whoever lays out through a layout
// font engine over a shared document font engine holds that engine's lock
// around the layout.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

class CFontManager;
class IXEKDoc;
class IXEKDRUXFile;
class IXEKHTMLHelper;
class IXEKTextRenderer;

// Result codes of the entry points.
enum : int {
    kDruxKitOK = 0,
    kDruxKitBadArgument = 5,
    kDruxKitCannotMake = 8,  // the font manager or a file object could not be made
    kDruxKitNotStarted = 10,
    kDruxKitNoResourceFolder = 9990183,
    kDruxKitXMLInitFailed = 9990237,
    kDruxKitFontRefused = 9990406,
};

extern "C" {

// Starts the kit, or only counts the start when it is started already (the
// arguments are then ignored). Each folder may be null or empty: the
// resource folder then is the process's working directory, the third
// folder the working folder.
int DruxKitInitialize(const wchar_t* resourceFolder, const wchar_t* workingFolder,
                      const wchar_t* thirdFolder);
// Counts one stop; the last matching stop frees the kit's state. 10 when the
// kit was not started.
int DruxKitTerminate();
// A new, empty package file object: 10 when the kit is not started.
int DruxKitCreateFile(IXEKDRUXFile** file);
// Destroys a package file object, closing what it holds open: 5 for null.
// Works whether or not the kit is still started.
int DruxKitReleaseFile(IXEKDRUXFile* file);
// Registers a font file under a name: 10 when the kit is not started, 5 for
// a null or empty name or path, 9990406 when the font manager refuses it.
int DruxKitRegisterFont(const wchar_t* fontName, const wchar_t* fontPath);
// A new HTML helper for the document's export, with no open tags: 10 when
// the kit is not started, 5 for a null document or out argument.
int DruxKitCreateHTMLHelper(IXEKDoc* document, IXEKHTMLHelper** helper);
// Destroys a helper: 5 for null.
int DruxKitReleaseHTMLHelper(IXEKHTMLHelper* helper);
// A new text renderer over the kit's resource folder: 10 when the kit is
// not started, 5 for a null out argument. Also 0 when no block processor
// could be made; the renderer then lays out and draws nothing
// (GetBlockProcessor answers null, BeginRender 20100169).
int DruxKitCreateTextRenderer(IXEKTextRenderer** renderer);
// Destroys a renderer, ending a drawing left open: 5 for null.
int DruxKitReleaseTextRenderer(IXEKTextRenderer* renderer);

}  // extern "C"

// ---- For the objects of the kit -------------------------------------------------

// The folders stored at the first start; an absent folder is empty.
struct DruxKitFolders {
    CUnicodeString Resource;
    CUnicodeString Working;
    CUnicodeString Third;
};

// Copies the folders: false (the record emptied) when the kit is not started.
bool DruxKitGetFolders(DruxKitFolders& folders);
// The kit's font manager; null when the kit is not started.
CFontManager* DruxKitGetFontManager();
// The number of starts not yet matched by a stop.
int32_t DruxKitGetStartCount();
