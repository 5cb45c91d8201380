// The page-content objects a text selection produces and the position
// records that tie text to both layouts of a DRUX book: CMKPageObject and
// its text, image, video and annotation kinds; CMKRefPosObject, one
// character in fixed-page and reflow coordinates; CMKRefContentObject, a
// range of them; and FixedTextInfo, one character of fixed-page text with
// its box. Plain data: object fields are shared references, null at first;
// arrays hold boxed rectangles or points.
#pragma once

#include <cstdint>
#include <memory>

#include "shared/CMKProperty.h"
#include "core/Runtime.h"
#include "core/Value.h"

// Page-content kinds (CMKPageObject::type).
enum CMKPageObjectType : int32_t {
    CMKPageObjectTypeGeneric = 0,
    CMKPageObjectTypeText = 1,
    CMKPageObjectTypeImage = 2,
    CMKPageObjectTypeVideo = 3,
    CMKPageObjectTypeAnnotation = 4,
};

class CMKPageObject : public plat::Object {
public:
    CMKPageObject() = default;
    CMK_PROPERTY(int32_t, type, setType, CMKPageObjectTypeGeneric)
};

// Selected text: its rectangles on the displayed page at scale 1, the same
// text in the document page's own coordinates (where the engine has them),
// the text, and its document range (a CMKRefContentObject for DRUX books).
class CMKPageTextObject : public CMKPageObject {
public:
    CMKPageTextObject() { setType(CMKPageObjectTypeText); }
    CMK_PROPERTY(std::shared_ptr<plat::Array>, textRectArray, setTextRectArray, nullptr)
    CMK_PROPERTY(std::shared_ptr<plat::Array>, srcRectArray, setSrcRectArray, nullptr)
    CMK_PROPERTY(plat::Str, strContent, setStrContent, plat::Str())
    CMK_PROPERTY(std::shared_ptr<plat::Object>, refContent, setRefContent, nullptr)
};

class CMKPageImageObject : public CMKPageObject {
public:
    CMKPageImageObject() { setType(CMKPageObjectTypeImage); }
};

class CMKPageVideoObject : public CMKPageObject {
public:
    CMKPageVideoObject() { setType(CMKPageObjectTypeVideo); }
};

// The base of every annotation.
class CMKPageAnnObject : public CMKPageObject {
public:
    CMKPageAnnObject() { setType(CMKPageObjectTypeAnnotation); }
};

// One character of a DRUX book in both coordinate systems: the text object
// on the fixed page, the page and the character within the object; the
// paragraph in the reflowed structure and the element within it.
class CMKRefPosObject : public plat::Object {
public:
    CMKRefPosObject() = default;
    // initWithID:pageNumber:objectElemIndex:paraIndex:elemIndex:
    CMKRefPosObject(uint64_t refID, uint64_t pageNumber, uint64_t objectElemIndex, uint64_t paraIndex,
                    uint64_t elemIndex);

    CMK_PROPERTY(uint64_t, nRefID, setNRefID, 0)
    CMK_PROPERTY(uint64_t, nPageNumber, setNPageNumber, 0)
    CMK_PROPERTY(uint64_t, nObjectElemIndex, setNObjectElemIndex, 0)
    CMK_PROPERTY(uint64_t, nParaIndex, setNParaIndex, 0)
    CMK_PROPERTY(uint64_t, nParaElemIndex, setNParaElemIndex, 0)
};

// The first and last character of a range, both inclusive.
class CMKRefContentObject : public plat::Object {
public:
    CMK_PROPERTY(std::shared_ptr<CMKRefPosObject>, startPos, setStartPos, nullptr)
    CMK_PROPERTY(std::shared_ptr<CMKRefPosObject>, endPos, setEndPos, nullptr)
};

// One character of fixed-page text with its box in page coordinates. The
// character is kept whole (32 bits), so characters above U+FFFF survive
// word selection.
class FixedTextInfo : public plat::Object {
public:
    CMK_PROPERTY(char32_t, wChar, setWChar, 0)
    CMK_PROPERTY(double, dTop, setDTop, 0)
    CMK_PROPERTY(double, dBottom, setDBottom, 0)
    CMK_PROPERTY(double, dLeft, setDLeft, 0)
    CMK_PROPERTY(double, dRight, setDRight, 0)
};
