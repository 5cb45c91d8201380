/*
 * Keeps the graphics state and its stack of saved states, which is a chain of parents owned from
 * the current state downwards. Colour spaces, patterns, soft mask, font and clip record are shared
 * by reference count, and their slots change only through the setters, which the copy constructor,
 * Reset and the destructor also use. PushState and PopState return the state to go on with, and
 * they pair a mark in the shared clip record with each save.
 */
#include "pdf/content/SLState.h"

#include "pdf/content/SLClipRecord.h"
#include "pdf/content/SLColorSpace.h"
#include "foundation/EosSync.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLPatternColorSpace.h"
#include "pdf/content/SLSoftMask.h"
#include "pdf/text/SLFont.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr SLMatrix kIdentity = {1, 0, 0, 1, 0, 0};

// BM names in the order of their numbers, from 1.
constexpr const char* kBlendNames[] = {
    "Normal",   "Multiply",  "Screen",     "Overlay",    "Darken", "Lighten",
    "ColorDodge", "ColorBurn", "HardLight", "SoftLight", "Difference", "Exclusion",
    "Hue",      "Saturation", "Color",     "Luminosity",
};

}  // namespace

namespace {

// Made once and never destroyed: states may still be freed while the
// program's static objects are being destroyed.
CEosFixedAllocator& StateAllocator()
{
    static CEosFixedAllocator* allocator = new CEosFixedAllocator(sizeof(CSLState), L"CSLState");
    return *allocator;
}

}  // namespace

void* CSLState::AllocateState()
{
    return StateAllocator().Allocate(sizeof(CSLState));
}

void CSLState::FreeState(void* block)
{
    StateAllocator().Free(block);
}

void* CSLState::operator new(size_t size)
{
    // A class derived from a state would not fit a block.
    if (size != sizeof(CSLState))
        throw std::bad_alloc();
    return AllocateState();
}

void CSLState::operator delete(void* block)
{
    FreeState(block);
}

CSLState::CSLState() : m_ctm(kIdentity), m_baseCtm(kIdentity) {}

CSLState::CSLState(int32_t rotation, const double pageBox[4]) : CSLState()
{
    m_rotation = rotation % 360;
    std::memcpy(m_pageBox, pageBox, sizeof m_pageBox);
    const double b0 = pageBox[0], b1 = pageBox[1], b2 = pageBox[2], b3 = pageBox[3];
    // Each matrix puts the top left corner of the upright page at the origin, with the page at
    // negative y. For a box of 0 0 612 792, rotation 0 moves (0, 792) to (0, 0) and (0, 0) to (0,
    // -792), while 180 moves (612, 0) to (0, 0).
    switch (rotation) {
    case 180:
        m_ctm = {-1, 0, 0, -1, b2, b1};
        break;
    case 90:
        m_ctm = {0, -1, 1, 0, -b0, b1};
        break;
    case 270:
        m_ctm = {0, 1, -1, 0, b2, -b3};
        break;
    default:
        m_ctm = {1, 0, 0, 1, -b0, -b3};
        break;
    }
    m_baseCtm = m_ctm;
}

// Starting from the defaults leaves the reference slots null, which the setters need because they
// release what a slot held. m_parent is left out on purpose: it is owned, and two owners would
// delete the chain twice.
CSLState::CSLState(const CSLState* source) : CSLState()
{
    if (!source)
        return;
    m_changes = source->m_changes;
    m_ctm = source->m_ctm;
    m_baseCtm = source->m_baseCtm;
    m_rotation = source->m_rotation;
    std::memcpy(m_pageBox, source->m_pageBox, sizeof m_pageBox);
    SetFillColorSpace(source->m_fillSpace);
    SetStrokeColorSpace(source->m_strokeSpace);
    SetFillPattern(source->m_fillPattern);
    SetStrokePattern(source->m_strokePattern);
    SetSoftMask(source->m_softMask);
    m_colorGiven = source->m_colorGiven;
    std::memcpy(m_fillColor, source->m_fillColor, sizeof m_fillColor);
    std::memcpy(m_strokeColor, source->m_strokeColor, sizeof m_strokeColor);
    m_fillAlpha = source->m_fillAlpha;
    m_strokeAlpha = source->m_strokeAlpha;
    m_lineWidth = source->m_lineWidth;
    m_dash = source->m_dash;
    m_dashPhase = source->m_dashPhase;
    m_flatness = source->m_flatness;
    m_lineJoin = source->m_lineJoin;
    m_lineCap = source->m_lineCap;
    m_miterLimit = source->m_miterLimit;
    std::memcpy(m_imageVisibleBox, source->m_imageVisibleBox, sizeof m_imageVisibleBox);
    m_leading = source->m_leading;
    m_fontSize = source->m_fontSize;
    SetFont(source->m_font);
    m_renderMode = source->m_renderMode;
    m_charSpacing = source->m_charSpacing;
    m_wordSpacing = source->m_wordSpacing;
    m_textKnockout = source->m_textKnockout;
    m_alphaIsShape = source->m_alphaIsShape;
    m_blendMode = source->m_blendMode;
    SetClipRecord(source->m_clip);
}

CSLState::~CSLState()
{
    SetClipRecord(nullptr);
    DropReferences();
    // A chain of saved states goes at once, without recursion.
    CSLState* parent = m_parent;
    while (parent) {
        CSLState* next = parent->m_parent;
        // Cut the link first, or the parent's own destructor would walk and delete the rest of the
        // chain too.
        parent->m_parent = nullptr;
        delete parent;
        parent = next;
    }
}

// The setters leave every slot null, so the state stays usable afterwards, as Reset needs. The
// clip record is not among them.
void CSLState::DropReferences()
{
    SetFillColorSpace(nullptr);
    SetStrokeColorSpace(nullptr);
    SetFillPattern(nullptr);
    SetStrokePattern(nullptr);
    SetSoftMask(nullptr);
    SetFont(nullptr);
}

void CSLState::SetFont(CSLFont* font)
{
    CSLFont::Hold(m_font, font);
}

namespace {

// The new pattern is retained before the old one is released, since freeing the old one could
// otherwise take the last reference to the new one with it.
void Hold(ISLGraphics*& slot, ISLGraphics* pattern)
{
    if (slot == pattern)
        return;
    if (pattern)
        pattern->Retain();
    if (slot)
        slot->Release();
    slot = pattern;
}

}  // namespace

void CSLState::SetFillPattern(ISLGraphics* pattern)
{
    Hold(m_fillPattern, pattern);
}

void CSLState::SetStrokePattern(ISLGraphics* pattern)
{
    Hold(m_strokePattern, pattern);
}

void CSLState::SetSoftMask(SLSoftMask* mask)
{
    if (mask == m_softMask)
        return;
    if (mask)
        mask->Retain();
    if (m_softMask)
        m_softMask->Release();
    m_softMask = mask;
}

// A null current gives a default state without a parent. Otherwise the copy owns current from here
// on, so the caller must not delete current itself.
CSLState* CSLState::PushState(CSLState* current)
{
    auto* copy = new CSLState(current);
    copy->m_changes = 0;
    copy->m_parent = current;
    if (copy->m_clip)
        copy->m_clip->PushMark();
    return copy;
}

CSLState* CSLState::PopState(CSLState* current)
{
    if (!current || !current->m_parent)
        return current;
    CSLState* parent = current->m_parent;
    // The destructor deletes the whole parent chain, so the parent has to be detached before
    // current is deleted.
    current->m_parent = nullptr;
    if (current->m_clip)
        current->m_clip->PopMark();
    delete current;
    return parent;
}

void CSLState::SetClipRecord(SLClipRecord* record)
{
    if (record == m_clip)
        return;
    if (record)
        record->AddRef();
    if (m_clip)
        m_clip->Release();
    m_clip = record;
}

// A record made here after a save belongs to this state and not to its parent, whose slot stays
// null, so restoring brings back the unclipped parent.
void CSLState::SetClip(const SLPointNode* chain)
{
    if (!m_clip)
        SetClipRecord(new SLClipRecord);
    m_clip->Intersect(chain);
    m_changes |= kChangeClip;
}

// Matrices, rotation, page box, clip record, m_colorGiven and the saved parent stay as they are;
// the other parameters return to their defaults and all change bits are cleared.
void CSLState::Reset()
{
    DropReferences();
    std::memset(m_fillColor, 0, sizeof m_fillColor);
    std::memset(m_strokeColor, 0, sizeof m_strokeColor);
    m_fillAlpha = m_strokeAlpha = 1.0;
    m_lineWidth = 1.0;
    m_dash.clear();
    m_dashPhase = 0;
    m_flatness = m_lineJoin = m_lineCap = 0;
    m_miterLimit = 10.0;
    std::memset(m_imageVisibleBox, 0, sizeof m_imageVisibleBox);
    ResetTextState();
    m_textKnockout = m_alphaIsShape = false;
    m_blendMode = 0;
    m_changes = 0;
}

void CSLState::ResetTextState()
{
    m_leading = 0;
    m_fontSize = 1.0;
    SetFont(nullptr);
    m_renderMode = 0;
    m_charSpacing = m_wordSpacing = 0;
    // Only the text bits go, the font bit 0x40000 among them; the clip bit 0x10000 and the colour
    // and line bits survive when this is called on its own.
    m_changes &= ~uint32_t(kChangeTextBits);
}

void CSLState::ConcatCTM(const SLMatrix& m)
{
    // m_ctm is both an operand and the result here, so SLMatrixConcat has to read its inputs
    // before overwriting them. The base matrix is untouched, which lets RestoreBaseCTM undo any
    // number of these.
    SLMatrixConcat(m, m_ctm, m_ctm);
}

namespace {

// The components of a colour in the space: a pattern's are those of its
// underlying space.
int32_t ColourComponents(const CSLColorSpace* space)
{
    if (space->GetMode() != kSLColorSpacePattern)
        return space->GetNComps();
    const CSLColorSpace* under = static_cast<const CSLPatternColorSpace*>(space)->GetUnderlying();
    return under ? under->GetNComps() : 0;
}

}  // namespace

void CSLState::SetFillColorSpace(CSLColorSpace* space)
{
    // The colour arrays hold kMaxColorComps values, so a space of 9 components is turned down
    // without notice and the old one stays. The components themselves are not reset when a space
    // is taken.
    if (space && ColourComponents(space) > kMaxColorComps)
        return;
    // Adding the reference before releasing the old one matters when the same space is set again:
    // its count goes up and back down and never touches zero in between.
    if (space)
        space->AddRef();
    if (m_fillSpace)
        m_fillSpace->Release();
    m_fillSpace = space;
}

void CSLState::SetStrokeColorSpace(CSLColorSpace* space)
{
    if (space && ColourComponents(space) > kMaxColorComps)
        return;
    if (space)
        space->AddRef();
    if (m_strokeSpace)
        m_strokeSpace->Release();
    m_strokeSpace = space;
}

void CSLState::SetDash(std::vector<double> entries, double phase)
{
    m_dash = std::move(entries);
    m_dashPhase = phase;
}

int32_t CSLState::BlendModeOfName(const char* name)
{
    if (!name)
        return 0;
    for (int32_t i = 0; i < int32_t(std::size(kBlendNames)); ++i)
        if (std::strcmp(name, kBlendNames[i]) == 0)
            return i + 1;
    return 0;
}

void CSLState::SetBlendMode(const char* name)
{
    // An unknown name does not keep the old mode: it sets 0, the value a fresh state has.
    if (name)
        m_blendMode = BlendModeOfName(name);
}
