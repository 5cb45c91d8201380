// IXEKDoc: one document of an open DRUX package, as the kit hands it out,
// with the records its operations fill: the render request and output
// option of page rendering, a page section's description and a signature's
// certificate.
//
// The package file owns the document; a caller gives it back through the
// package file's CloseDoc, never through Release. Texts the document hands
// out point into its own strings and stay valid while it lives; a null text
// stands for an empty one. Pages handed out by LoadPage are lent: they stay
// valid until the caller gives them back (ReleasePage) or the document dies;
// rendering a page the caller holds leaves the caller's hold in place.
//
// What callers should know:
// - a page whose part failed to read stays unreadable for the life of the
//   document (LoadPage answers null, rendering 20421211);
// - every give-back trims the page cache when it lists more pages than the
//   limit, down to three quarters of the limit at once, never dropping a
//   page that is held;
// - a signature covers the document part, forms, structure, custom tags,
//   resource, extension data, template page and page parts, not the
//   package's main entry, the document information, the security part or
//   the signature parts;
// - VerifySignature checks the digest against the certificate the book
//   itself carries: a success proves the covered parts are unchanged since
//   that key signed them, not who signed.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLActions;
class CXPLColorSpace;
class CXPLForms;
class CXPLPage;
class CXPLResourceCollection;
class CXPLStructureRoot;
class CXPLTemplatePage;
class IXEKDocInfo;
class IXEKOutlines;
class IXEKResource;
struct XEK_READINGMODE;
struct XPL_FONTSPEC;
struct __DK_BITMAPBUFFER_DEV;

// A request to draw part of a page into a caller's bitmap. The field order
// and widths are those of the kit interface.
struct __DK_PAGERENDEROPTION {
    int32_t PageNumber = 0;        // 1 to the page count
    int32_t OutputKind = 0;        // 1: the DRUX-side output system
    __DK_BITMAPBUFFER_DEV* Target = nullptr;
    __DK_BOX Area = {0, 0, 0, 0};  // the part of the page to draw, in document units
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    double Rotation = 0.0;         // degrees
    __DK_POS Offset = {0, 0};      // device translation after the rotation
    uint64_t RenderFlags = 0;
    __DK_RENDERGAMMA Gamma;
    void* AnimationState = nullptr;  // null, or an XPLTimeLineState (drux/pages/XPLDrawState.h)
    uint64_t UnitFlags = 0;
};

// The output option of RenderPageEx, handed to the output system as it
// stands. The document's default is {0, 1, 1, 0} and 0.
struct __XEK_RENDEROUTPUTOPTION {
    int32_t Values[4] = {0, 1, 1, 0};
    uint64_t Extra = 0;
};

// One page section, as GetPageSection fills it.
struct __XEK_PAGESECTIONINFO {
    const wchar_t* Title;
    int32_t PageSeqBegin;
    int32_t PageSeqEnd;
    int32_t PageNumBegin;
    int32_t NumberStyle;
    const wchar_t* Prefix;
    const wchar_t* Suffix;
};

// A signature's certificate: type 1 or 2 and new[] bytes that FreeCertData
// gives back.
struct __XEK_SIGNCERT {
    int32_t CertificationType;
    uint8_t* Data;
    int64_t Length;
};

// A page range of a content segment.
struct __XEK_PAGERANGE {
    int32_t First;
    int32_t Last;
};

// What a content segment holds: its ID and page ranges (a new[] array that
// FreeSegmentInfo gives back).
struct __XEK_SEGMENTINFO {
    int64_t ID;
    __XEK_PAGERANGE* Ranges;
    int32_t RangeCount;
};

class IXEKDoc : public IXEKUnknown {
public:
    // Destroys the document; callers leave this to the package file.
    virtual void Release() = 0;

    // ---- Units ---------------------------------------------------------------
    // The document unit in millimetres, rounded to single precision.
    virtual float GetUnit() = 0;
    virtual double UnitToMM(double value) = 0;
    virtual void PosToMM(__DK_POS* pos) = 0;
    virtual void BoxToMM(__DK_BOX* box) = 0;
    virtual double UnitToInch(double value) = 0;
    virtual void PosToInch(__DK_POS* pos) = 0;
    virtual void BoxToInch(__DK_BOX* box) = 0;
    virtual double MMToUnit(double value) = 0;
    virtual void PosFromMM(__DK_POS* pos) = 0;
    virtual void BoxFromMM(__DK_BOX* box) = 0;
    virtual double InchToUnit(double value) = 0;
    virtual void PosFromInch(__DK_POS* pos) = 0;
    virtual void BoxFromInch(__DK_BOX* box) = 0;

    // ---- Security, permissions, segments and signatures ------------------------
    virtual int GetAccessLevel() = 0;
    virtual int CheckPassword(const wchar_t* password) = 0;
    virtual int GetSegmentIDs(int64_t** ids, int32_t* count) = 0;
    virtual int64_t GetPageSegmentID(uint32_t pageNumber) = 0;
    virtual int GetSegmentPageRanges(int64_t id, __XEK_PAGERANGE** ranges, int32_t* count) = 0;
    virtual int GetSegmentInfo(int64_t id, __XEK_SEGMENTINFO* info) = 0;
    virtual void FreeSegmentInfo(__XEK_SEGMENTINFO* info) = 0;
    virtual int GetPermission(int32_t kind, int32_t target, int32_t* value) = 0;
    virtual int GetSignatureInfo(int32_t* type, __XEK_SIGNCERT** certificate, int32_t* revision,
                                 const wchar_t** timeStamp, int64_t signatureID, const wchar_t* password) = 0;
    virtual int FreeCertData(int32_t type, __XEK_SIGNCERT* certificate) = 0;
    virtual int VerifySignature(int32_t type, const __XEK_SIGNCERT* certificate, int64_t signatureID,
                                const wchar_t* password) = 0;
    virtual int GetNextSignature(int64_t previousID, int64_t* signatureID, int32_t* revision,
                                 int32_t* entryBlock) = 0;

    // ---- Members ---------------------------------------------------------------
    virtual IXEKDocInfo* GetDocInfo() = 0;
    virtual CXPLColorSpace* GetDefaultColorSpace() = 0;
    // The document's resources seen as one resource: the units of all its
    // public resource parts, in order.
    virtual IXEKResource* GetResource() = 0;
    virtual CXPLResourceCollection* GetResourceCollection() = 0;
    // The outline root's own face; its entries through its IXEKOutlineElem
    // (identifier 59). Null without an outline.
    virtual IXEKOutlines* GetOutlines() = 0;
    virtual CXPLActions* GetActions() = 0;

    // ---- Fonts -----------------------------------------------------------------
    // One record per font of the document's resources (null and 0 without
    // fonts); FreeFontInfos gives them back.
    virtual int GetFontInfos(__XEK_FONTINFO** list, int32_t* count) = 0;
    virtual void FreeFontInfos(__XEK_FONTINFO* list, int32_t count) = 0;
    virtual const wchar_t* GetDefaultFontName(uint32_t charset) = 0;
    virtual int SetDefaultFont(const wchar_t* name, uint32_t charset) = 0;
    virtual int GetFontData(const wchar_t* name, __XEK_DATABUFFER* buffer) = 0;
    virtual void FreeDataBuffer(__XEK_DATABUFFER* buffer) = 0;

    // ---- Pages -----------------------------------------------------------------
    virtual int GetPageArea(int32_t kind, __DK_BOX* box) = 0;
    virtual uint32_t GetPageCountValue() = 0;
    virtual int GetPageCount(uint32_t* count) = 0;
    virtual int32_t FindPageIndex(int64_t pageID) = 0;
    virtual int64_t GetPageID(uint32_t pageNumber) = 0;
    virtual CXPLPage* LoadPage(uint32_t pageNumber) = 0;
    virtual void ReleasePage(CXPLPage* page) = 0;
    virtual void ReleasePageNumber(uint32_t pageNumber) = 0;
    virtual int SetPageCacheSize(uint32_t size) = 0;
    virtual int RenderPage(const __DK_PAGERENDEROPTION* request, void* drawResult) = 0;
    virtual int RenderPageEx(const __DK_PAGERENDEROPTION* request, const __XEK_RENDEROUTPUTOPTION* option) = 0;
    virtual uint32_t GetTemplatePageCount() = 0;
    // The template page at the index, or of the unit ID, with its page
    // loaded; null when there is none or its page cannot be read.
    virtual CXPLTemplatePage* GetTemplatePage(uint32_t index) = 0;
    virtual CXPLTemplatePage* FindTemplatePage(int64_t id) = 0;

    // ---- Reading modes and sections --------------------------------------------
    virtual int32_t GetDefaultReadingType() = 0;
    virtual uint32_t GetReadingModeCount() = 0;
    virtual int GetReadingMode(int32_t index, const XEK_READINGMODE** mode) = 0;
    virtual uint32_t GetPageSectionCount() = 0;
    virtual int GetPageSection(uint32_t index, __XEK_PAGESECTIONINFO* info) = 0;

    // ---- Extension parts ---------------------------------------------------------
    virtual uint32_t GetExtensionCount() = 0;
    virtual int GetExtension(uint32_t index, __XEK_EXTPARTINFO* info) = 0;
    virtual int GetExtensionByID(__XEK_EXTPARTINFO* info) = 0;
    virtual void FreeExtensionData(__XEK_EXTPARTINFO* info) = 0;

    // ---- Forms and logical structure ---------------------------------------------
    virtual CXPLForms* GetForms() = 0;
    virtual CXPLStructureRoot* GetStructureDoc() = 0;
    virtual CXPLStructureRoot* GetAutoStructureDoc() = 0;
};
