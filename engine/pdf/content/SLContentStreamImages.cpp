// The content interpreter's colour, XObject, shading, inline-image and
// marked-content operators.
#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLForm.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLMemoryStream.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLPath.h"
#include "pdf/content/SLPatternColorSpace.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLSoftMask.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLTilingPattern.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFFilterStream.h"
#include "pdf/parser/PDFObjectParser.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cstring>

namespace {

// Inline image data kept for one image; more is skipped.
constexpr size_t kMaxInlineImageBytes = size_t{1} << 26;

// The entry of an inline image dictionary under its full or its short key.
CDPKObjectHandle InlineEntry(COLDict* dict, const char* full, const char* abbreviation)
{
    CDPKObjectHandle value = dict->GetDirect(full);
    return value.HasValue() ? value : dict->GetDirect(abbreviation);
}

}  // namespace

size_t CSLContentStream::InlineImageSize(const CDPKObjectHandle& dictionary) const
{
    COLDict* dict = SLAsDict(dictionary);
    if (!dict)
        return 0;
    const CDPKObjectHandle filter = InlineEntry(dict, "Filter", "F");
    const COLArray* filters = SLAsArray(filter);
    if (filter.HasValue() && !filter.IsNull() && !(filters && filters->GetCount() == 0))
        return 0;
    const CDPKObjectHandle w = InlineEntry(dict, "Width", "W"), h = InlineEntry(dict, "Height", "H");
    if (!SLIsNumber(w) || !SLIsNumber(h))
        return 0;
    const double width = w.GetNumber(), height = h.GetNumber();
    int64_t bits = 0;
    const CDPKObjectHandle mask = InlineEntry(dict, "ImageMask", "IM");
    if (mask.GetKind() == kOLKindBoolean && mask.GetBoolean()) {
        bits = 1;
    } else {
        const CDPKObjectHandle bpc = InlineEntry(dict, "BitsPerComponent", "BPC");
        const CDPKObjectHandle spaceEntry = InlineEntry(dict, "ColorSpace", "CS");
        CSLColorSpace* space = nullptr;
        if (spaceEntry.IsName() && m_scope) {
            space = m_scope->GetColorSpace(spaceEntry.GetName());
        } else if (SLAsArray(spaceEntry) && (space = CSLColorSpace::Create(spaceEntry))) {
            space->AddRef();
        }
        if (space && SLIsNumber(bpc))
            bits = int64_t(space->GetNComps()) * int64_t(bpc.GetNumber());
        if (space)
            space->Release();
    }
    // Sizes that do not fit the data kept for one image are left to the
    // search for EI.
    if (bits <= 0 || bits > 64 || !(width >= 1 && width <= 1 << 24) || !(height >= 1 && height <= 1 << 24))
        return 0;
    const int64_t rowBytes = (int64_t(width) * bits + 7) / 8;
    const int64_t total = rowBytes * int64_t(height);
    return total < int64_t(kMaxInlineImageBytes) ? size_t(total) : 0;
}

// ---- Colour ----

void CSLContentStream::SetColorOperands(double* components, const CDPKObjectHandle* operands, int32_t count)
{
    std::fill(components, components + CSLState::kMaxColorComps, 0.0);
    for (int32_t i = 0; i < std::min(count, 4); ++i)
        components[i] = SLIsNumber(operands[i]) ? operands[i].GetNumber() : 0;
}

void CSLContentStream::OpStrokeSpace(const CDPKObjectHandle* operands, int32_t)
{
    m_state->SetStrokePattern(nullptr);
    if (CSLColorSpace* space = m_scope ? m_scope->GetColorSpace(operands[0].GetName()) : nullptr) {
        m_state->SetStrokeColorSpace(space);
        space->Release();
    }
    std::fill(m_state->StrokeColor(), m_state->StrokeColor() + CSLState::kMaxColorComps, 0.0);
    m_state->m_changes |= CSLState::kChangeStrokeColor;
}

void CSLContentStream::OpFillSpace(const CDPKObjectHandle* operands, int32_t)
{
    m_state->SetFillPattern(nullptr);
    if (CSLColorSpace* space = m_scope ? m_scope->GetColorSpace(operands[0].GetName()) : nullptr) {
        m_state->SetFillColorSpace(space);
        space->Release();
    }
    std::fill(m_state->FillColor(), m_state->FillColor() + CSLState::kMaxColorComps, 0.0);
    m_state->m_changes |= CSLState::kChangeFillColor;
}

void CSLContentStream::SetDeviceColor(bool stroke, const char* name, const CDPKObjectHandle* operands, int32_t count)
{
    CSLColorSpace* space = m_scope ? m_scope->GetColorSpace(name) : nullptr;
    if (stroke) {
        m_state->SetStrokePattern(nullptr);
        m_state->SetStrokeColorSpace(space);
        SetColorOperands(m_state->StrokeColor(), operands, count);
        m_state->m_changes |= CSLState::kChangeStrokeColor;
    } else {
        m_state->SetFillPattern(nullptr);
        m_state->SetFillColorSpace(space);
        SetColorOperands(m_state->FillColor(), operands, count);
        m_state->m_changes |= CSLState::kChangeFillColor;
    }
    if (space)
        space->Release();
}

void CSLContentStream::OpStrokeGray(const CDPKObjectHandle* operands, int32_t count)
{
    SetDeviceColor(true, "DeviceGray", operands, count);
}

void CSLContentStream::OpFillGray(const CDPKObjectHandle* operands, int32_t count)
{
    SetDeviceColor(false, "DeviceGray", operands, count);
}

void CSLContentStream::OpStrokeRGB(const CDPKObjectHandle* operands, int32_t count)
{
    SetDeviceColor(true, "DeviceRGB", operands, count);
}

void CSLContentStream::OpFillRGB(const CDPKObjectHandle* operands, int32_t count)
{
    SetDeviceColor(false, "DeviceRGB", operands, count);
}

void CSLContentStream::OpStrokeCMYK(const CDPKObjectHandle* operands, int32_t count)
{
    SetDeviceColor(true, "DeviceCMYK", operands, count);
}

void CSLContentStream::OpFillCMYK(const CDPKObjectHandle* operands, int32_t count)
{
    SetDeviceColor(false, "DeviceCMYK", operands, count);
}

void CSLContentStream::OpStrokeColor(const CDPKObjectHandle* operands, int32_t count)
{
    m_state->SetStrokePattern(nullptr);
    SetColorOperands(m_state->StrokeColor(), operands, count);
    m_state->m_changes |= CSLState::kChangeStrokeColor;
}

void CSLContentStream::OpFillColor(const CDPKObjectHandle* operands, int32_t count)
{
    m_state->SetFillPattern(nullptr);
    SetColorOperands(m_state->FillColor(), operands, count);
    m_state->m_changes |= CSLState::kChangeFillColor;
}

void CSLContentStream::SelectPattern(bool stroke, const CDPKObjectHandle& name)
{
    if (!name.IsName() || !m_scope)
        return;
    ISLGraphics* pattern = m_scope->GetResource(CSLResourceScope::kPatterns, name.GetName(), 0);
    if (!pattern)
        return;
    // A cell that selects its own pattern would hold the pattern that holds
    // the cell: the selection is skipped.
    if (pattern->GetType() == kSLGraphicsTilingPattern &&
        GetGuard()->IsActive(static_cast<CSLTilingPattern*>(pattern)->GetStream())) {
        pattern->Release();
        return;
    }
    if (stroke)
        m_state->SetStrokePattern(pattern);
    else
        m_state->SetFillPattern(pattern);
    if (pattern->GetType() == kSLGraphicsTilingPattern) {
        auto* tiling = static_cast<CSLTilingPattern*>(pattern);
        // An uncoloured pattern is coloured by the operands, which the
        // pattern space's underlying space reads when the pattern is used;
        // the space stays the pattern space for the next selection.
        if (!tiling->HasCell()) {
            CSLState cellState;
            cellState.SetFillColorSpace(m_state->GetFillColorSpace());
            cellState.SetStrokeColorSpace(m_state->GetStrokeColorSpace());
            std::copy(m_state->FillColor(), m_state->FillColor() + CSLState::kMaxColorComps, cellState.FillColor());
            std::copy(m_state->StrokeColor(), m_state->StrokeColor() + CSLState::kMaxColorComps,
                      cellState.StrokeColor());
            cellState.m_colorGiven = tiling->GetPaintType() == 2;
            // The marks of an uncoloured cell are painted in the underlying
            // space, so that they show; their colour is the use's.
            CSLColorSpace* space = stroke ? m_state->GetStrokeColorSpace() : m_state->GetFillColorSpace();
            if (cellState.m_colorGiven && space && space->GetMode() == kSLColorSpacePattern) {
                if (const CSLColorSpace* under = static_cast<CSLPatternColorSpace*>(space)->GetUnderlying()) {
                    cellState.SetFillColorSpace(under->Clone());
                    cellState.SetStrokeColorSpace(under->Clone());
                }
            }
            // A cell that would re-enter a pattern being built is skipped.
            if (tiling->BuildCell(&cellState, GetGuard()))
                AppendWithSnapshot(tiling);
        }
    }
    pattern->Release();
}

void CSLContentStream::OpStrokeColorN(const CDPKObjectHandle* operands, int32_t count)
{
    CSLColorSpace* space = m_state->GetStrokeColorSpace();
    if (space && space->GetMode() == kSLColorSpacePattern) {
        if (count >= 2) {
            SetColorOperands(m_state->StrokeColor(), operands, count);
            m_state->m_changes |= CSLState::kChangeStrokeColor;
        }
        if (count > 0)
            SelectPattern(true, operands[count - 1]);
        return;
    }
    OpStrokeColor(operands, count);
}

void CSLContentStream::OpFillColorN(const CDPKObjectHandle* operands, int32_t count)
{
    CSLColorSpace* space = m_state->GetFillColorSpace();
    if (space && space->GetMode() == kSLColorSpacePattern) {
        if (count >= 2) {
            SetColorOperands(m_state->FillColor(), operands, count);
            m_state->m_changes |= CSLState::kChangeFillColor;
        }
        if (count > 0)
            SelectPattern(false, operands[count - 1]);
        return;
    }
    OpFillColor(operands, count);
}

// ---- XObjects and shadings ----

void CSLContentStream::OpXObject(const CDPKObjectHandle* operands, int32_t)
{
    // An XObject in a hidden section, or one whose own OC is hidden, is
    // neither drawn nor read for text.
    if (m_hiddenSections > 0 || !IsXObjectShown(operands[0].GetName()))
        return;
    if (m_mode == kModeText || m_mode == kModeTextStream) {
        // The text passes read the text of forms, except watermarks, into
        // this pass's distiller or text stream. A form without Resources of
        // its own names its forms in the scope around it.
        CSLResourceScope* scope = FontScope();
        ISLGraphics* object =
            scope ? scope->GetResource(CSLResourceScope::kXObjects, operands[0].GetName(), m_nesting ? 2 : 1) : nullptr;
        if (object && object->GetType() == kSLGraphicsForm && !static_cast<CSLForm*>(object)->IsWatermark())
            static_cast<CSLForm*>(object)->RunTextPass(m_state, m_mode, GetGuard(), m_distiller, m_textStream);
        if (object)
            object->Release();
        return;
    }
    if (!m_scope)
        return;
    ISLGraphics* object = m_scope->GetResource(CSLResourceScope::kXObjects, operands[0].GetName(), m_nesting ? 2 : 1);
    if (!object)
        return;
    if (object->GetType() == kSLGraphicsForm && m_glyphProcedure) {
        InlineGlyphForm(static_cast<CSLForm*>(object));
    } else if (object->GetType() == kSLGraphicsForm && m_nesting != 0) {
        // Nested content interprets its forms at once, each placement with
        // its own state.
        auto* form = static_cast<CSLForm*>(object);
        auto* copy = new CSLState(m_state);
        if (form->Load(copy, kModeDraw, GetGuard()))
            AppendGraphics(form, copy);
        else
            delete copy;
    } else if (object->GetType() == kSLGraphicsForm) {
        // A page's form interprets its content when the draw list is built;
        // one that would re-enter a form being interpreted is left out then.
        AppendWithSnapshot(object);
    } else if (object->GetType() == kSLGraphicsImage) {
        AppendWithSnapshot(object);
    }
    object->Release();
}

void CSLContentStream::InlineGlyphForm(CSLForm* form)
{
    // A glyph places its objects by their own states: the form's objects
    // join the glyph's, their states carrying the form's matrix, and the
    // forms it places join them in turn. The nesting bound and the set of
    // forms being interpreted hold as for any form.
    CSLNestingScope nesting(GetGuard(), form->GetStream());
    if (!nesting.Entered() || !m_parser)
        return;
    CSLState placed(m_state);
    SLMatrix ctm;
    SLMatrixConcat(form->GetMatrix(), m_state->GetCTM(), ctm);
    placed.SetCTM(ctm);
    // Nothing of the form shows outside its BBox: its objects are drawn
    // inside a saved state clipped to the box, which ends with them. Past
    // the bound of saved states the form is drawn unclipped.
    const bool clipped = m_ignoredSaves == 0 && GetSaveDepth() < kMaxSaveDepth;
    if (clipped) {
        if (!m_saveRecorder) {
            m_saveRecorder = static_cast<CSLSpecialOP*>(SLCreateGraphics(kSLGraphicsSpecialOP));
            m_saveRecorder->Retain();
        }
        m_saveRecorder->RecordSave();
        AppendGraphics(m_saveRecorder, nullptr);
        double corners[4];  // left, bottom, right, top
        form->GetBBox(corners, nullptr);
        auto* box = static_cast<CSLPath*>(SLCreateGraphics(kSLGraphicsPath));
        box->SetRectangle(corners);
        box->m_paint = CSLPath::kPaintClipOnly;
        box->m_clip = CSLPath::kClipWinding;
        if (!AppendGraphics(box, new CSLState(&placed)))
            SLReleaseGraphics(box);
    }
    CSLContentStream inner;
    inner.SetGuard(GetGuard());
    inner.SetGlyphProcedure(true);
    inner.ProcessStream(nullptr, m_parser, form->GetStream(), &placed, m_cache, m_scope, kModeDraw);
    // The states pass to this run's items; Clear releases the inner run's
    // hold on the objects.
    for (const SLGraphicsItem& item : inner.Items())
        AppendGraphics(item.object, item.state);
    inner.Clear();
    if (clipped && m_saveRecorder->RecordRestore())
        AppendGraphics(m_saveRecorder, nullptr);
}

void CSLContentStream::OpShading(const CDPKObjectHandle* operands, int32_t)
{
    if (!m_scope)
        return;
    ISLGraphics* shading = m_scope->GetResource(CSLResourceScope::kShadings, operands[0].GetName(), 0);
    if (!shading)
        return;
    AppendWithSnapshot(shading);
    shading->Release();
}

// ---- Soft masks ----

void CSLContentStream::SetSoftMaskFrom(const CDPKObjectHandle& smask)
{
    if (SLNameIs(smask, "None")) {
        m_state->SetSoftMask(nullptr);
        return;
    }
    const COLDict* dict = SLAsDict(smask);
    if (!dict || !m_scope || m_mode != kModeDraw)
        return;
    const CDPKObjectHandle group = dict->Get("G");
    const COLDict* groupDict = SLAsStream(group) ? SLDictOf(group) : nullptr;
    if (!groupDict || !SLNameIs(groupDict->Get("Subtype"), "Form"))
        return;
    auto* form = new CSLForm();
    form->SetOwner(m_scope);
    form->SetStream(group, dict->GetDirect("G"));
    if (!form->ReadDictionary()) {
        SLReleaseGraphics(form);
        return;
    }
    auto* mask = new SLSoftMask();
    mask->alpha = SLNameIs(dict->Get("S"), "Alpha");
    const CDPKObjectHandle transfer = dict->Get("TR");
    if (SLAsDict(transfer) || SLAsStream(transfer))
        mask->transfer.reset(CPDFFunction::Create(transfer));
    // The backdrop, in the group's colour space.
    const COLDict* groupAttributes = SLAsDict(groupDict->Get("Group"));
    const COLArray* backdrop = SLAsArray(dict->Get("BC"));
    if (groupAttributes && backdrop) {
        CSLColorSpace* space = nullptr;
        const CDPKObjectHandle cs = groupAttributes->Get("CS");
        if (cs.IsName())
            space = m_scope->GetColorSpace(cs.GetName());
        else if ((space = CSLColorSpace::Create(cs)))
            space->AddRef();
        if (space && space->GetNComps() >= 1 && space->GetNComps() <= CSLState::kMaxColorComps) {
            double values[CSLState::kMaxColorComps] = {};
            SLReadNumbers(backdrop, std::min<int32_t>(space->GetNComps(), backdrop->GetCount()), values);
            space->GetRGB(values, mask->backdrop, false);
        }
        if (space)
            space->Release();
    }
    form->SetSoftMask(mask);
    // The mask's group draws under the state as it was, without the mask.
    auto* copy = new CSLState(m_state);
    if (form->Load(copy, kModeDraw, GetGuard())) {
        form->Retain();
        AppendGraphics(form, copy);
        form->Release();
        m_state->SetSoftMask(mask);
    } else {
        // A mask whose group would re-enter itself or nests too deep.
        delete copy;
        SLReleaseGraphics(form);  // and with it the mask record
    }
}

// ---- Inline images ----

void CSLContentStream::OpBeginInlineImage(const CDPKObjectHandle*, int32_t)
{
    m_inInlineImage = true;
    m_inlineEntries.clear();
}

void CSLContentStream::InlineImage(CPDFObjectParser* objects)
{
    const bool wanted = m_inInlineImage && m_scope && (m_mode == kModeDraw || m_mode == kModeFull);
    m_inInlineImage = false;
    std::vector<CDPKObjectHandle> entries;
    entries.swap(m_inlineEntries);
    const CDPKObjectHandle dict = COLDict::Create(m_parser, false, 0, 0);
    // Keys stay as written: abbreviations are read as such.
    for (size_t i = 0; i + 1 < entries.size(); i += 2) {
        if (!entries[i].IsName())
            break;
        static_cast<COLDict*>(dict.GetObject())->Set(entries[i].GetName(), entries[i + 1]);
    }
    std::vector<uint8_t> data;
    ReadInlineImageData(objects, wanted ? &data : nullptr, kMaxInlineImageBytes, InlineImageSize(dict));
    const bool complete = data.size() < kMaxInlineImageBytes;
    if (!wanted || !complete)
        return;
    auto* memory = new CSLMemoryStream(std::move(data), dict);
    memory->AddRef();
    ICommonStream* decoded = CPDFFilterStream::BuildChain(memory, dict, 0, 0, false);
    if (!decoded) {
        memory->Release();
        return;
    }
    decoded->AddRef();
    memory->Release();
    CDPKObjectHandle stream = COLStream::CreateFromData(m_parser, false, 0, 0, decoded);
    decoded->Release();
    auto* image = new CSLImage();
    image->SetOwner(m_scope);
    image->SetStream(stream, CDPKObjectHandle::None());
    if (!image->Load(CSLImage::kLoadFull)) {
        SLReleaseGraphics(image);
        return;
    }
    image->Retain();
    CSLImage* shared = m_scope->ShareInlineImage(image);
    if (shared) {
        image->Release();
        image = shared;
    }
    AppendWithSnapshot(image);
}

// ---- Marked content ----

bool CSLContentStream::IsSectionShown(const char* name) const
{
    const CSLResourceScope* scope = FontScope();
    CSLDocResourceCache* cache = scope ? scope->GetCache() : nullptr;
    if (!cache)
        return true;
    const CDPKObjectHandle properties = scope->LookupValue(CSLResourceScope::kProperties, name);
    return !properties.HasValue() || cache->IsOptionalContentVisible(properties);
}

bool CSLContentStream::IsXObjectShown(const char* name) const
{
    const CSLResourceScope* scope = FontScope();
    CSLDocResourceCache* cache = scope ? scope->GetCache() : nullptr;
    if (!cache)
        return true;
    const CDPKObjectHandle stream = scope->LookupValue(CSLResourceScope::kXObjects, name);
    const COLStream* object = SLAsStream(stream);
    const COLDict* dict = object ? SLAsDict(object->GetDict()) : nullptr;
    const CDPKObjectHandle oc = dict ? dict->Get("OC") : CDPKObjectHandle();
    return !oc.HasValue() || cache->IsOptionalContentVisible(oc);
}

void CSLContentStream::OpBeginMarked(const CDPKObjectHandle* operands, int32_t count)
{
    if (count == 2 && SLNameIs(operands[0], "OC") && operands[1].IsName()) {
        FlushItems(m_markedNames.empty() ? nullptr : m_markedNames.back().name.c_str());
        // Nesting of optional content is bounded like every content nesting.
        if (m_markedNames.size() < 1024) {
            // Inside a hidden section everything stays hidden, whatever the
            // inner sections say: the count of hidden sections open decides.
            const bool hidden = !IsSectionShown(operands[1].GetName());
            m_markedNames.push_back({operands[1].GetName(), hidden});
            m_hiddenSections += hidden ? 1 : 0;
            return;
        }
    }
    ++m_untrackedDepth;
}

void CSLContentStream::OpBeginMarkedNoProperties(const CDPKObjectHandle*, int32_t)
{
    ++m_untrackedDepth;
}

void CSLContentStream::OpEndMarked(const CDPKObjectHandle*, int32_t)
{
    if (m_untrackedDepth > 0) {
        --m_untrackedDepth;
        return;
    }
    if (m_markedNames.empty())
        return;
    FlushItems(m_markedNames.back().name.c_str());
    m_hiddenSections -= m_markedNames.back().hidden ? 1 : 0;
    m_markedNames.pop_back();
}
