// The PDF kit's entry points: starting and stopping the kit (a start count,
// the system layer with the working folder, the font manager shared by
// every document), registering fonts, and creating and releasing documents.
// Strings are zero-terminated wide strings.
#pragma once

#include <cstdint>
#include <string>

class IDPKDoc;
class IFontManager;
class CDFESystemLayer;

// Results of the entry points.
enum : int32_t {
    kPdfKitOK = 0,
    kPdfKitInitFailed = 1,      // the system layer has no file-system service
    kPdfKitBadArgument = 2,     // PdfKitCreateDocument without a place for the document
    kPdfKitNotInitialized = 10, // PdfKitCreateDocument outside a started kit
};

// Starts the kit, or counts one more start: only the first call reads its
// arguments. The working folder (null: the one the system layer knows, else
// the process's current directory) is kept ending in "/", and the fonts
// under its "Resource/Font/" are registered; a font folder is kept ending in
// "/"; the resource folder defaults to the font folder.
extern "C" int32_t PdfKitInitialize(const wchar_t* workingFolder, const wchar_t* fontFolder,
                                    const wchar_t* resourceFolder);
// Counts one start less; the call that brings the count to 0 frees the kit's
// process-wide state. Documents must be released before it.
extern "C" int32_t PdfKitTerminate();
// Files a font under a name with the kit's font manager (nothing outside a
// started kit, or for an empty name or path).
extern "C" int32_t PdfKitRegisterFont(const wchar_t* name, const wchar_t* path);
// A new, unopened document; kPdfKitNotInitialized (the pointer untouched)
// outside a started kit.
extern "C" uint16_t PdfKitCreateDocument(IDPKDoc** document);
// Destroys the document and nulls the pointer; a null document is accepted.
extern "C" int32_t PdfKitReleaseDocument(IDPKDoc** document);

// What the rest of the kit reads of the started kit (empty or null while it
// is not started).
int32_t PdfKitGetStartCount();
IFontManager* PdfKitGetFontManager();
CDFESystemLayer* PdfKitGetSystemLayer();
std::wstring PdfKitGetWorkingFolder();
std::wstring PdfKitGetFontFolder();
std::wstring PdfKitGetResourceFolder();
