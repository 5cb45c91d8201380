/*
 * Steps through text codes at two levels: along the linked codes of one text, and across the text
 * units that a graphic unit enumerator finds in a page's content. The wider cursor uses up the
 * current text's chain before it asks the enumerator for another unit, so the unit, matrix and
 * code it reports belong together.
 */
#include "drux/text/XPLTextCodeIterator.h"

#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/text/XPLText.h"

namespace {

constexpr int32_t kTextCodeIteratorUnitKind = 13;

}  // namespace

int CXPLTextCodeList::Next()
{
    // Started tells the position before the first code from the one after the last, as CurrentCode
    // is null at both; once past the end, further calls keep returning 0.
    if (!Started) {
        Started = true;
        CurrentCode = First;
    } else if (CurrentCode != nullptr) {
        CurrentCode = CurrentCode->Next;
    }
    return CurrentCode != nullptr ? 1 : 0;
}

CXPLTextCodeIterator::CXPLTextCodeIterator(const CXPLContent* content, bool enterComposites, int32_t readFilter)
    : Units(std::make_unique<CXPLGraphicUnitEnumerator>(content != nullptr ? content->Layers : nullptr,
                                                        kTextCodeIteratorUnitKind))
{
    Units->SetDescendIntoComposites(enterComposites);
    Units->SetReadFilter(readFilter);
}

CXPLTextCodeIterator::~CXPLTextCodeIterator() = default;

int CXPLTextCodeIterator::Next()
{
    if (CurrentCode != nullptr && CurrentCode->Next != nullptr) {
        CurrentCode = CurrentCode->Next;
        return 1;
    }
    // Cleared before the search, so that GetCurrent reports nulls once no text is left.
    CurrentCode = nullptr;
    CurrentText = nullptr;
    while (Units->MoveNext()) {
        auto* reference = dynamic_cast<CXPLGraphicRef*>(Units->Current());
        auto* text = reference != nullptr ? dynamic_cast<CXPLText*>(reference->Unit) : nullptr;
        if (text != nullptr && text->TextCodes != nullptr) {
            CurrentText = text;
            CurrentCode = text->TextCodes;
            return 1;
        }
    }
    return 0;
}

void CXPLTextCodeIterator::GetCurrent(CXPLBaseUnit** reference, __DK_MATRIX* matrix, CXPLText** text,
                                      XPL_TEXTCODE** code)
{
    const bool valid = CurrentCode != nullptr;
    if (reference != nullptr)
        *reference = valid ? Units->Current() : nullptr;
    if (matrix != nullptr) {
        // Without a current code or matrix the caller gets the identity.
        const __DK_MATRIX* ctm = valid ? Units->CurrentCTM() : nullptr;
        *matrix = ctm != nullptr ? *ctm : __DK_MATRIX{1, 0, 0, 1, 0, 0};
    }
    if (text != nullptr)
        *text = CurrentText;
    if (code != nullptr)
        *code = CurrentCode;
}
