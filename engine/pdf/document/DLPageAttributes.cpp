/*
 * Settles the values that hold for one page-tree node. Init clears the record, copies what the
 * parent passes down, then lets ReadNode lay the node's own entries over it. Order matters, since
 * each box falls back on one settled before it: media box, then crop box, then the other three. A
 * box, rotation or unit entry that can't be used leaves the value already there.
 */
#include "pdf/document/DLPageAttributes.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Set when one of the graphics-state dictionaries names a blend mode other
// than Normal.
int UsesBlendMode(const char*, const CDPKObjectHandle& value, void* found)
{
    COLDict* state = SLAsDict(value);
    if (!state)
        return 1;
    const CDPKObjectHandle mode = state->Get("BM");
    if (mode.IsName() && std::strcmp(mode.GetName(), "Normal") != 0) {
        *static_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

}  // namespace

CDLPageAttributes::CDLPageAttributes()
{
    // The fields run left, top, right, bottom, so the height comes second.
    m_mediaBox = DPKBox{0, kDefaultHeight, kDefaultWidth, 0};
}

int32_t CDLPageAttributes::ReadBox(const COLDict* dict, const char* key, DPKBox* box)
{
    const CDPKObjectHandle value = dict ? dict->Get(key) : CDPKObjectHandle();
    if (value.GetKind() != kOLKindArray + 1)
        return 0;
    const auto* array = static_cast<COLArray*>(value.GetObject());
    if (array->GetCount() != 4)
        return 0;
    // The numbers are gathered here first, so a bad fourth item still leaves the caller's box
    // untouched. Corners may come in either order: 612 792 0 0 gives left 0, top 792, right 612,
    // bottom 0.
    double a[4];
    for (int32_t i = 0; i < 4; ++i) {
        const CDPKObjectHandle item = array->GetAt(i);
        if (!SLIsNumber(item))
            return 0;
        a[i] = item.GetNumber();
        if (!std::isfinite(a[i]))
            return 0;
    }
    // A box without area is as good as none: the inherited or default box
    // stands, and the page still draws.
    if (a[0] == a[2] || a[1] == a[3])
        return 0;
    *box = DPKBox{std::min(a[0], a[2]), std::max(a[1], a[3]), std::max(a[0], a[2]), std::min(a[1], a[3])};
    return 1;
}

void CDLPageAttributes::Init(const CDLPageAttributes* parent, const CDPKObjectHandle& node)
{
    *this = CDLPageAttributes();
    if (parent) {
        m_mediaBox = parent->m_mediaBox;
        m_cropBox = parent->m_cropBox;
        m_hasCropBox = parent->m_hasCropBox;
        m_rotation = parent->m_rotation;
        m_resources = parent->m_resources;
    }
    // Needed for a node without a dictionary, where ReadNode doesn't run and these three would
    // otherwise stay unset.
    m_bleedBox = m_trimBox = m_artBox = GetVisibleBox();
    if (const COLDict* dict = SLAsDict(node))
        ReadNode(dict);
}

void CDLPageAttributes::ReadNode(const COLDict* dict)
{
    ReadBox(dict, "MediaBox", &m_mediaBox);
    // The crop box is inherited like the media box; without one of its own
    // or from above, the node's media box is what shows.
    if (ReadBox(dict, "CropBox", &m_cropBox))
        m_hasCropBox = 1;
    // The flag stays 0 here, so a child that brings its own media box shows that one and not this
    // copy.
    if (!m_hasCropBox)
        m_cropBox = m_mediaBox;
    m_bleedBox = m_trimBox = m_artBox = m_cropBox;
    ReadBox(dict, "BleedBox", &m_bleedBox);
    ReadBox(dict, "TrimBox", &m_trimBox);
    ReadBox(dict, "ArtBox", &m_artBox);

    const CDPKObjectHandle rotate = dict->Get("Rotate");
    if (SLIsNumber(rotate)) {
        // Cutting the fraction first keeps the result within 0 to 359: -0.5 becomes 0, not 359.
        // Then 450 gives 90, and -90 gives 270.
        const double degrees = std::trunc(rotate.GetNumber());
        if (std::isfinite(degrees)) {
            const double reduced = std::fmod(degrees, 360.0);
            m_rotation = static_cast<int32_t>(reduced < 0 ? reduced + 360.0 : reduced);
        }
    }
    m_lastModified = dict->Get("LastModified");
    m_boxColorInfo = dict->Get("BoxColorInfo");
    m_group = dict->Get("Group");
    m_metadata = dict->Get("Metadata");
    m_pieceInfo = dict->Get("PieceInfo");
    m_separationInfo = dict->Get("SeparationInfo");

    const CDPKObjectHandle resources = dict->Get("Resources");
    if (COLDict* own = SLAsDict(resources)) {
        // The node's own resources replace the inherited ones whole; the two are not merged.
        m_resources = resources;
        if (COLDict* states = SLAsDict(own->Get("ExtGState"))) {
            bool found = false;
            states->ForEach(UsesBlendMode, &found);
            m_usesBlending = found ? 1 : 0;
        }
    }
    const CDPKObjectHandle unit = dict->Get("UserUnit");
    if (SLIsNumber(unit) && std::isfinite(unit.GetNumber()) && unit.GetNumber() > 0)
        m_userUnit = unit.GetNumber();
}
