#include "drux/text/flow/XPLFragment.h"

#include "drux/core/XPLDocContext.h"
#include "drux/schema/ParseLog.h"

namespace {

CXPLParseLog* FragmentLogOf(const CXPLObject& object)
{
    return object.Context != nullptr ? &object.Context->ParseLog : nullptr;
}

}  // namespace

XPL_PIECEADVATTR::~XPL_PIECEADVATTR()
{
    delete CombineLines;
    delete HorizontalInVertical;
}

CXPLPiece::~CXPLPiece()
{
    delete Name;
    delete AlternativeText;
    delete AdvAttr;
    delete ReferenceObjList;
}

int CXPLPiece::CompleteLoad()
{
    const bool noBlocks = PageBlockIDs == nullptr || PageBlockIDs->empty();
    const bool noObjects = ReferenceObjList == nullptr || ReferenceObjList->ReferenceObjs.empty();
    if (noBlocks && noObjects) {
        if (CXPLParseLog* log = FragmentLogOf(*this))
            log->AddWarning(kXPLPieceNoReference, Name != nullptr ? Name->GetBuffer() : L"");
        return kXPLPieceNoReference;
    }
    if (AdvAttr != nullptr && AdvAttr->CombineLines != nullptr) {
        const unsigned int lines = AdvAttr->CombineLines->LineCount;
        if (lines != 2 && lines != 3) {
            if (CXPLParseLog* log = FragmentLogOf(*this))
                log->AddWarningNumber(kXPLPieceBadLineCount, lines);
            delete AdvAttr->CombineLines;
            AdvAttr->CombineLines = nullptr;
        }
    }
    return 0;
}

int CXPLMarker::CompleteLoad()
{
    bool valid;
    switch (static_cast<int32_t>(Type)) {
    case kXPLMarkerSpace:
    case kXPLMarkerTab:
        valid = Value >= 0;
        break;
    case kXPLMarkerNewLine:
    case kXPLMarkerNewParagraph:
    case kXPLMarkerNewPage:
        valid = static_cast<unsigned int>(Value) <= 1u;
        break;
    default:
        return 1;
    }
    if (valid)
        return 0;
    if (CXPLParseLog* log = FragmentLogOf(*this))
        log->AddWarning(kXPLMarkerBadValue, nullptr);
    return kXPLMarkerBadValue;
}

CXPLRubyGroup::~CXPLRubyGroup()
{
    for (XPL_RUBY*& ruby : Rubies) {
        delete ruby;
        ruby = nullptr;
    }
}

CXPLQuoteAnnot::~CXPLQuoteAnnot()
{
    delete Annot;
    for (XPL_REFPAGEOBJ*& quote : Quotes) {
        delete quote;
        quote = nullptr;
    }
}

int CXPLQuoteAnnot::CompleteLoad()
{
    if (Annot != nullptr && !Annot->ReferenceObjs.empty())
        return 0;
    if (CXPLParseLog* log = FragmentLogOf(*this))
        log->AddWarning(kXPLQuoteAnnotNoAnnot, nullptr);
    return kXPLQuoteAnnotNoAnnot;
}

CXPLFragment::~CXPLFragment()
{
    delete Name;
    for (CXPLFragmentComponent*& component : Components) {
        delete component;
        component = nullptr;
    }
}
