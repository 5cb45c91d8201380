/*
 * Extends the one-byte font with what a Type 3 dictionary adds. The constructor runs after the
 * base class has read the dictionary, replaces the name, takes in the font matrix and box, keeps
 * handles to the glyph procedures and rescales the base's widths. GetCharProc then joins those
 * handles with the base's glyph names.
 */
#include "pdf/text/PDFType3Font.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

CPDFType3Font::CPDFType3Font(const Context& context, const std::string& resourceName,
                             CSLFontProgramCache* programCache, int32_t loadFlags,
                             const CDPKObjectHandle& fontObject, const std::string& baseFont,
                             int32_t serial, const CDPKObjectHandle& fontDictionary)
    : CPDF8BitFont(context, resourceName, programCache, loadFlags, fontObject, baseFont, serial,
                   kSLFontType3, fontDictionary)
{
    m_encodingName = "Custom";
    const COLDict* dict = SLDictOf(fontDictionary);
    const CDPKObjectHandle name = dict ? dict->Get("Name") : CDPKObjectHandle();
    m_baseFont = name.IsName() && name.GetName() ? name.GetName() : "T3Font";
    m_baseFontStripped = m_baseFont;
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        m_fontMatrix[i] = identity[i];
    if (const COLArray* matrix = dict ? SLAsArray(dict->Get("FontMatrix")) : nullptr) {
        // "taken" counts numbers rather than positions, so a non-number is skipped, and a short
        // array leaves the rest of the identity in place. The width loop below needs the finished
        // matrix: a width of 500 arrives as 0.5 and, with 0.001 as first element, becomes 0.5 *
        // 1000 * 0.001 = 0.5.
        for (int32_t i = 0, taken = 0; i < matrix->GetCount() && taken < 6; ++i) {
            const CDPKObjectHandle item = matrix->GetAt(i);
            if (SLIsNumber(item))
                m_fontMatrix[taken++] = item.GetNumber();
        }
    }
    // Stays in glyph space, unlike the descriptor's box, which ReadDescriptor multiplies by 0.001.
    if (const COLArray* bbox = dict ? SLAsArray(dict->Get("FontBBox")) : nullptr) {
        for (int32_t i = 0, taken = 0; i < bbox->GetCount() && taken < 4; ++i) {
            const CDPKObjectHandle item = bbox->GetAt(i);
            if (SLIsNumber(item))
                m_bbox[taken++] = item.GetNumber();
        }
    }
    if (dict && SLAsDict(dict->Get("CharProcs")))
        m_charProcs = dict->Get("CharProcs");
    if (dict && SLAsDict(dict->Get("Resources")))
        m_resources = dict->Get("Resources");
    // Widths are given in glyph space; the font matrix scales them to text
    // space (the simple-font reading already took a thousandth).
    for (double& width : m_widths)
        width *= 1000 * m_fontMatrix[0];
}

CPDFType3Font::~CPDFType3Font()
{
    m_charProcs = CDPKObjectHandle();
    m_resources = CDPKObjectHandle();
}

CDPKObjectHandle CPDFType3Font::GetCharProc(int32_t code) const
{
    const COLDict* charProcs = SLAsDict(m_charProcs);
    // The range test must come before the lookup, since the code indexes m_glyphNames directly. A
    // code without a glyph name has no procedure.
    if (!charProcs || code < 0 || code > 255 || m_glyphNames[static_cast<size_t>(code)].empty())
        return CDPKObjectHandle();
    const CDPKObjectHandle proc = charProcs->Get(m_glyphNames[static_cast<size_t>(code)].c_str());
    return SLAsStream(proc) ? proc : CDPKObjectHandle();
}
