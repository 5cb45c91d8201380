// Quote annotations: a fragment component that shows annotation objects of
// the fragment's page in the reflowed text and carries quotes, references
// to units on pages of the document, whose text the structure hands out
// when the reader follows the annotation.
//
// A quote annotation has no editor (the kit cannot change it), but it is
// written back, copied into another document and renumbered with the
// fragment that holds it.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/flow/XPLFlowObjectKinds.h"
#include "drux/text/flow/XPLRuby.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <mutex>
#include <vector>

class CXPLDocument;
class CXPLQuoteAnnot;

// The reference record the annotation's display pieces carry back to it:
// kind (the tag) 1, second value 3 (the component kind of a quote
// annotation), and the annotation.
struct XPL_QUOTEREF : XPLDispReference {
    explicit XPL_QUOTEREF(CXPLQuoteAnnot* annotation) : Annotation(annotation)
    {
        Tag = kXPLQuoteRefKind;
        Kind = 3;
    }

    static constexpr int32_t kXPLQuoteRefKind = 1;

    CXPLQuoteAnnot* Annotation;  // not owned
};

// Codes of the quote annotation's writer.
enum : int {
    kXPLQuoteWriteNoAnnot = 21200301,
    kXPLQuoteWriteAnnotNoEditor = 21200302,
    kXPLQuoteWriteAnnotOpen = 21200303,
    kXPLQuoteWriteAnnot = 21200304,
    kXPLQuoteWriteAnnotClose = 21200305,
    kXPLQuoteWriteOpen = 21200306,
    kXPLQuoteWritePageID = 21200307,
    kXPLQuoteWriteIDs = 21200308,
    kXPLQuoteWriteStyleID = 21200309,
    kXPLQuoteWriteClose = 21200310,
};

class IXEKQuoteAnnot : public IXEKUnknown {};

class CXPLQuoteAnnot : public CXPLFragmentComponent, public IXEKQuoteAnnot {
public:
    CXPLQuoteAnnot();
    ~CXPLQuoteAnnot() override;

    int32_t GetObjectKind() const override { return kXPLObjectQuoteAnnot; }
    int32_t GetComponentKind() const override { return kXPLComponentQuoteAnnot; }
    // A quote annotation is not edited through the kit: it has no editor.
    CXPLEditorObject* GetEditor() override { return nullptr; }
    // 0 the annotation, 50 its component face; nothing else.
    void* QueryInterface(int32_t identifier) override;

    // The display pieces of the annotation's own objects on the page, each
    // carrying the annotation's reference record. Drops the quote text.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page, bool loadContent,
                         std::vector<XPLDispSourceRef>* positions) override;
    // Whether the annotation's objects or a quote name the unit.
    bool HoldsUnit(int64_t blockID, int64_t unitID) const override;

    // The end hook: an annotation whose object list has no group is dropped
    // (1194).
    int CompleteLoad();
    // The text of the quoted units, made once after each build and kept:
    // null without a document, and when no quoted unit could be had (an
    // empty text on later calls); quotes whose page may not be viewed or
    // does not load are left out. Readers may call it at once: one makes
    // the text under the annotation's own mutex (taken before the
    // document's and the pages' locks) and the others wait for it. The text
    // stays valid until the next build, which its owner never runs beside
    // its readers.
    const wchar_t* GetQuoteText(CXPLDocument* document);

    // From version 1.3, inside the "QuoteAnnot" element the fragment's
    // editor opened: "Annot" with the object list, then one "Quote" per
    // quote with "PageID", "RefIDList" and "StyleID" above 0.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A copy for the target context (object list and quotes), without owner.
    CXPLQuoteAnnot* Copy(CXPLDocContext* target) const;
    // The object list's IDs, the quotes' page IDs, unit IDs and non-zero
    // style IDs take their new values.
    void RemapIDs(const CXPLIDRemapTable& table);

    const XPL_QUOTEREF& GetReference() const { return Reference; }

    CXPLReferenceObjList* Annot = nullptr;  // owned
    std::vector<XPL_REFPAGEOBJ*> Quotes;    // owned
    int64_t LastPageID = 0;                 // the page of the last build

private:
    void DropQuoteText();

    XPL_QUOTEREF Reference;
    std::mutex QuoteTextLock;  // guards QuoteText
    CUnicodeString* QuoteText = nullptr;  // owned; the cache of GetQuoteText
};
