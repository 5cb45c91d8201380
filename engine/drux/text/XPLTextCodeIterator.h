// Cursors over text codes: CXPLTextCodeList over the codes of one text unit
// (behind the kit's text code enumerator), and CXPLTextCodeIterator over
// every text code of a page's content in drawing order, with the reference
// that places each text and its accumulated matrix (for the page distiller
// and text export). Both only read the model: they must not outlive it or
// run while it changes.
#pragma once

#include "foundation/DKTypes.h"

#include <cstdint>
#include <memory>

class CXPLBaseUnit;
class CXPLContent;
class CXPLGraphicUnitEnumerator;
class CXPLText;
struct XPL_TEXTCODE;

class CXPLTextCodeList {
public:
    explicit CXPLTextCodeList(XPL_TEXTCODE* first) : First(first) {}

    // The first call yields the first code, later calls its successors: 1,
    // or 0 at the end.
    int Next();
    // The current code; null before the first step and after the end.
    XPL_TEXTCODE* Current() const { return CurrentCode; }

private:
    XPL_TEXTCODE* First = nullptr;
    XPL_TEXTCODE* CurrentCode = nullptr;
    bool Started = false;
};

class CXPLTextCodeIterator {
public:
    // Over the references to text units of the content (null walks nothing);
    // with `enterComposites` the texts inside composite units too, each with
    // the matrices of its enclosing references combined; with a read filter
    // (kXPLUnitsViewable, kXPLUnitsTextReadable) only the texts the book's
    // rights let a reader see, or take the text of.
    explicit CXPLTextCodeIterator(const CXPLContent* content, bool enterComposites = false,
                                  int32_t readFilter = 0);
    ~CXPLTextCodeIterator();
    CXPLTextCodeIterator(const CXPLTextCodeIterator&) = delete;
    CXPLTextCodeIterator& operator=(const CXPLTextCodeIterator&) = delete;

    // The next code of the current text, else the first code of the next
    // text that has one: 1, or 0 at the end.
    int Next();
    // The current reference, its matrix combined with the enclosing ones,
    // the text it places and the code; each out may be null.
    void GetCurrent(CXPLBaseUnit** reference, __DK_MATRIX* matrix, CXPLText** text, XPL_TEXTCODE** code);

private:
    std::unique_ptr<CXPLGraphicUnitEnumerator> Units;
    CXPLText* CurrentText = nullptr;
    XPL_TEXTCODE* CurrentCode = nullptr;
};
