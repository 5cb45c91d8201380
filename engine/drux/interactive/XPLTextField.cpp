// Text fields and rich text fields, and the field text drawing that text
// fields and lists share: the text laid out by the text block layout
// library in the document's fonts and drawn glyph by glyph.
#include "drux/interactive/XPLTextField.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/interactive/XPLRichTextField.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextBitmapRenderer.h"
#include "drux/text/XPLTextPathRenderer.h"
#include "drux/text/fonts/XPLMPFontEngine.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "foundation/Geometry2D.h"
#include "package/xml/XMLWriter.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// The text values without a text style: left, middle, 10 points, black.
constexpr int32_t kFieldDefaultHAlign = 0;
constexpr int32_t kFieldDefaultVAlign = 1;
constexpr double kFieldDefaultSize = 10.0;
constexpr uint32_t kFieldDefaultColor = 0xFF000000u;
// The character set whose default font a style without a font takes.
constexpr uint32_t kFieldCharset = 134;

// The layout library's alignment of a text style's HAlign: left 0, centre
// 2, right 1, justified 3.
int32_t FieldAlignment(int32_t hAlign)
{
    switch (hAlign) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    // Left, and also any number outside 1 to 3.
    default:
        return 0;
    }
}

// The layout of one text: the layout font engine over the document's and a
// simple block processor over it, both released with the object.
class FieldLayout {
public:
    FieldLayout(CXPLFontEngine* engine, const __MP_BOX& box) : m_fonts(engine)
    {
        // The font engine is set up first because the processor is created with its address.
        // Creation can fail, so users of the layout test Processor() for null.
        m_fonts.Init();
        m_processor = CreateSimpleBlockProcessor(box, 0, 0, &m_fonts);
    }
    // Takes things down in the reverse order: the lines are cleared while their processor exists,
    // and the fonts are released last because the processor was built over them.
    ~FieldLayout()
    {
        if (m_processor != nullptr) {
            if (ISimpleBlockLayoutEnumerator* lines = m_processor->GetLayoutEnumerator())
                lines->Clear();
            DestroySimpleBlockProcessor(m_processor);
        }
        m_fonts.Release();
    }
    // Not copyable: a copy would destroy the same processor a second time, and its processor would
    // still refer to the fonts of the first object.
    FieldLayout(const FieldLayout&) = delete;
    FieldLayout& operator=(const FieldLayout&) = delete;

    ISimpleBlockProcessor* Processor() const { return m_processor; }
    CXPLMPFontEngine& Fonts() { return m_fonts; }

private:
    CXPLMPFontEngine m_fonts;
    ISimpleBlockProcessor* m_processor = nullptr;
};

}  // namespace

// Gives the font name and size that both drawing and measuring use, so that the two agree. The
// style's font comes first, then the engine's default; the name stays empty when neither exists.
void CXPLControl::FieldFont(const __XPL_FORMTEXTSTYLE* style, CUnicodeString& font, double* size) const
{
    font.Empty();
    if (style != nullptr)
        font = style->Font;
    if (font.IsEmpty() && Context != nullptr && Context->FontEngine != nullptr) {
        if (const wchar_t* name = Context->FontEngine->GetDefaultFontName(kFieldCharset))
            font = name;
    }
    // The size comes from the style even when the font name was a fallback. It is converted to
    // document units below; without a context the points are returned as they are.
    const double points = style != nullptr ? static_cast<double>(style->Size) : kFieldDefaultSize;
    *size = Context != nullptr ? Context->PointsToUnits(points) : points;
}

void CXPLControl::DrawFieldText(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                                const wchar_t* text, const __XPL_FORMTEXTSTYLE* style, bool multiLine,
                                double lineSpacing)
{
    // Besides skipping empty text, this test guards the uses of Context and its font engine below.
    if (output == nullptr || text == nullptr || text[0] == 0 || Context == nullptr ||
        Context->FontEngine == nullptr)
        return;
    CXPLFontEngine* engine = Context->FontEngine;
    const int32_t hAlign = style != nullptr ? static_cast<int32_t>(style->HAlign) : kFieldDefaultHAlign;
    const int32_t vAlign = style != nullptr ? static_cast<int32_t>(style->VAlign) : kFieldDefaultVAlign;
    const uint32_t color = style != nullptr ? style->Color.argb : kFieldDefaultColor;
    CUnicodeString font;
    double size = 0;
    FieldFont(style, font, &size);

    FieldLayout layout(engine, __MP_BOX{box.x0, box.y0, box.x1, box.y1});
    ISimpleBlockProcessor* processor = layout.Processor();
    if (processor == nullptr)
        return;
    // Every query of the layout selects and measures through the document
    // font engine: its lock is held from the layout to the last glyph.
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    // Here 0 means the font could not be set; the text is then left undrawn.
    if (processor->SetFont(1, font.GetBuffer(), size) == 0)
        return;
    // Alignment, line gap and hyphenation have to be set before LayoutText, which works out the
    // lines from them.
    processor->SetAlignment(FieldAlignment(hAlign));
    processor->SetLineGap(lineSpacing);
    processor->SetHyphenationLanguage(kHyphenationNone);
    const int32_t result = processor->LayoutText(text, 0);
    ISimpleBlockLayoutEnumerator* lines = processor->GetLayoutEnumerator();
    // Other results go on, so a layout that ended with kVeskLayoutFull still has the lines it
    // produced drawn.
    if (result == kVeskLayoutNoMeasure || result == kVeskLayoutRefused || lines == nullptr)
        return;

    // The extent of the text: the first line's, or every line's when
    // multi-line; a single-line field draws the first line's characters.
    lines->Reset();
    double top = 0;
    double bottom = 0;
    int32_t count = 0;
    __MP_LINEINFO line{};
    if (lines->NextLine() != 0) {
        lines->GetLine(&line);
        // Y grows downwards and the descent is a negative number, so subtracting it moves down. A
        // baseline of 20 with ascent 16 and descent -4 gives a top of 4 and a bottom of 24.
        top = line.dBaseline - line.dAscent;
        bottom = line.dBaseline - line.dDescent;
        count = multiLine ? 0 : line.nCharCount;
    }
    if (multiLine) {
        // The count covers the whole layout here. For a single-line field it is the first line's
        // alone: with 12 characters there out of 30, the other 18 stay undrawn.
        count = lines->GetCharCount();
        // Goes on from the first line, which was fetched above, and widens the extent with each
        // further one.
        while (lines->NextLine() != 0) {
            lines->GetLine(&line);
            top = std::min(top, line.dBaseline - line.dAscent);
            bottom = std::max(bottom, line.dBaseline - line.dDescent);
        }
    }
    // Placed vertically only when the whole text was laid out.
    double offset = 0;
    if (result == kVeskLayoutDone) {
        const double height = std::fabs(bottom - top);
        const double room = std::fabs(box.y1 - box.y0);
        // Text of height 20 in a box of height 50 has 30 to spare: bottom alignment moves it by
        // 30, middle by 15, top by 0. Text as tall as the box or taller starts at the top, so its
        // beginning stays visible.
        if (height < room) {
            if (vAlign == 2)
                offset = room - height;
            else if (vAlign == 1)
                offset = (room - height) * 0.5;
        }
    }

    CXPLTextRenderContext state;
    state.Context = Context;
    // Taken after the layout, so the glyphs are drawn with the font the layout library ended up
    // using, not merely the one asked for.
    state.FontSpec = layout.Fonts().GetCurrentSpec();
    // The names in the spec are pointers. They are redirected to these local copies, which live
    // until the function ends, so that later font selection cannot pull them away from the
    // renderer.
    const CUnicodeString fontName(state.FontSpec.FontName);
    const CUnicodeString familyName(state.FontSpec.FamilyName);
    state.FontSpec.FontName = fontName.GetStringOrNull();
    state.FontSpec.FamilyName = familyName.GetStringOrNull();
    IDKOutputPath* path = nullptr;
    std::unique_ptr<CXPLTextRenderer> renderer;
    // Glyphs are drawn as outlines when the output prefers that or when the size under this matrix
    // calls for it, otherwise as bitmaps. Only the outline way needs a path object.
    if (output->PrefersTextOutlines() != 0 || CXPLText::UsePathRendering(ctm, state.FontSpec.Size)) {
        path = output->CreatePath(nullptr);
        if (path == nullptr)
            return;
        renderer = std::make_unique<CXPLTextPathRenderer>(&state, ctm, output, path, true);
    } else {
        renderer = std::make_unique<CXPLTextBitmapRenderer>(&state, ctm, output);
    }
    // The colour is set before the first glyph so that it applies to the whole text.
    if (IDKOutputBrush* brush = output->GetBrush())
        brush->SetColor(color);
    engine->SelectFont(state.FontSpec);
    // The enumerator was moved through the lines above, so it has to go back to the start before
    // the characters are walked.
    lines->Reset();
    const XPL_TEXTCODE::GlyphEntry byCharacter;
    __MP_CHARINFO character{};
    // Stops at the count or when the layout runs out of characters, whichever comes first.
    // Invisible characters are skipped but still counted, as they are part of the line's number.
    for (int32_t i = 0; i < count && lines->NextItem() != 0; ++i) {
        lines->GetItem(&character);
        if (!character.bVisible)
            continue;
        // The layout's positions are in the box's own coordinates.
        renderer->DrawGlyph(static_cast<uint32_t>(character.nChar), byCharacter, false, character.dX + box.x0,
                            offset + character.dY + box.y0);
    }
    // The path renderer was given the path, so it must be gone before the path is released; the
    // other order would leave its destructor with a released object.
    renderer.reset();
    if (path != nullptr)
        output->ReleaseObject(path);
}

// ---- CXPLTextField -------------------------------------------------------------------------

CXPLTextField::~CXPLTextField()
{
    delete UIBorder;
    delete UIBackground;
    delete TextStyle;
}

CXPLControlEditor* CXPLTextField::NewEditor()
{
    return new CXPLTextFieldEditor(this);
}

void* CXPLTextField::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTextField:
        return static_cast<IXEKTextField*>(this);
    case kXEKIIDTextFieldEditor: {
        // The downcast relies on GetEditor giving the object NewEditor makes for this class.
        auto* editor = static_cast<CXPLTextFieldEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKTextFieldEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

void CXPLTextField::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

int CXPLTextField::GetTextStyle(__XEK_FORMTEXTSTYLE* style)
{
    // 1 means the field has no text style of its own; the caller's structure is then left
    // untouched.
    if (TextStyle == nullptr)
        return 1;
    XPLTextStyleToKit(*TextStyle, style);
    return 0;
}

// Gives the text to lay out for a value, shared by Draw and MeasureTextHeight so that both work on
// the same characters. A null value gives empty text.
CUnicodeString CXPLTextField::ShownText(const wchar_t* value) const
{
    if (value == nullptr)
        return CUnicodeString();
    if (!EchoChar)
        return CUnicodeString(value);
    // A masked field shows one mark per character, line breaks kept.
    std::wstring masked(value);
    // Works on a copy, so the stored value is not changed. "ab", a line break and "c" become two
    // marks, the break and one mark, which keeps the number of lines the author of the value
    // entered.
    for (wchar_t& c : masked) {
        if (c != L'\n')
            c = kXPLEchoCharacter;
    }
    return CUnicodeString(masked.c_str());
}

void CXPLTextField::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    DrawInside(output, ctm, [&](const __DK_MATRIX& matrix) {
        if (UIBackground != nullptr && UIBorder != nullptr)
            DrawFrame(output, matrix, UIBoundary, UIBackground, UIBorder);
        const wchar_t* value = nullptr;
        // A value that cannot be read counts as none: ShownText then gives empty text and
        // DrawFieldText returns without drawing.
        if (GetBoundValue(&value) != 0)
            value = nullptr;
        const CUnicodeString shown = ShownText(value);
        // Keeps the text one unit off each edge of the boundary, then inside the control's own
        // area. A boundary of 0 0 100 20 in a control 80 wide and 20 high gives 1 1 99 19, cut to
        // 1 1 80 19.
        const __DK_BOX inset{UIBoundary.x0 + 1, UIBoundary.y0 + 1, UIBoundary.x1 - 1, UIBoundary.y1 - 1};
        const __DK_BOX box = IntersectDKBox(inset, __DK_BOX{0, 0, Width, Height});
        DrawFieldText(output, matrix, box, shown.GetStringOrNull(), TextStyle, MultipleLine, LineSpacing);
    });
}

// Gives the height the field needs for its present value, with one unit of margin above and below.
// A limit of 0 or less means no limit. The height is set to 0 at the start, so early returns leave
// 0 there.
int CXPLTextField::MeasureTextHeight(double limit, double* height)
{
    if (height == nullptr)
        return 5;
    *height = 0;
    const wchar_t* value = nullptr;
    if (int rc = GetBoundValue(&value); rc != 0)
        return EosSiteCode(rc, kXPLTextFieldMeasureValue);
    CUnicodeString font;
    double size = 0;
    FieldFont(TextStyle, font, &size);
    // An empty field is as high as one line of its font size plus the margins. With size 12 that
    // is 14 under a limit of 20, but 0 under a limit of 13. No layout is needed, so this works
    // without a font engine.
    if (value == nullptr || value[0] == 0) {
        *height = limit > 0 && size + 2.0 > limit ? 0 : size + 2.0;
        return 0;
    }
    if (limit > 0) {
        // The margins come off the limit first: 20 leaves 18 for the text. A limit of 2 or less
        // leaves no room, which gives height 0 and success.
        limit -= 2.0;
        if (limit <= 0)
            return 0;
    } else {
        limit = std::numeric_limits<double>::max();
    }
    if (Context == nullptr || Context->FontEngine == nullptr)
        return 8;
    CXPLFontEngine* engine = Context->FontEngine;
    // The width is the boundary's less the two margins, as in Draw. The box starts at 0, so the
    // last line's bottom can be read directly as the height of the text.
    FieldLayout layout(engine, __MP_BOX{0, 0, (UIBoundary.x1 - UIBoundary.x0) - 2.0, limit});
    ISimpleBlockProcessor* processor = layout.Processor();
    if (processor == nullptr)
        return 8;
    // Held for the same reason as in DrawFieldText: the layout selects and measures fonts through
    // the shared engine.
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    if (processor->SetFont(1, font.GetBuffer(), size) == 0)
        return kXPLTextFieldMeasureFont;
    processor->SetAlignment(FieldAlignment(TextStyle != nullptr ? static_cast<int32_t>(TextStyle->HAlign) : 0));
    processor->SetLineGap(LineSpacing);
    // The masked text is measured, not the value, because the marks have widths of their own and
    // may break into different lines.
    const CUnicodeString shown = ShownText(value);
    const int32_t result = processor->LayoutText(shown.GetBuffer(), 0);
    if (result == kVeskLayoutNoMeasure)
        return 0;
    // A layout that ended as full is accepted too; the height then covers the lines that were laid
    // out within the limit.
    if (result != kVeskLayoutDone && result != kVeskLayoutFull)
        return kXPLTextFieldMeasureLayout;
    ISimpleBlockLayoutEnumerator* lines = processor->GetLayoutEnumerator();
    if (lines == nullptr)
        return kXPLTextFieldMeasureNoEnumerator;
    if (lines->GetCharCount() <= 0)
        return 0;
    lines->Reset();
    __MP_LINEINFO line{};
    bool any = false;
    // Runs to the end so that "line" is left holding the last line, the only one the height
    // depends on.
    while (lines->NextLine() != 0) {
        lines->GetLine(&line);
        any = true;
    }
    // With the last baseline at 40 and a descent of -4 the text ends at 44, and the margins make
    // it 46.
    if (any)
        *height = line.dBaseline - line.dDescent + 2.0;
    return 0;
}

void* CXPLTextFieldEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTextFieldEditor:
        return static_cast<IXEKTextFieldEditor*>(this);
    case kXEKIIDTextField:
        return static_cast<IXEKTextField*>(GetField());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

// This setter and those below it up to SetMaxChars pass the field's member to Set and do not check
// the range; WriteXML decides which numbers reach the file.
int CXPLTextFieldEditor::SetUIBoundary(const __DK_BOX& box)
{
    return Set(GetField()->UIBoundary, box);
}
int CXPLTextFieldEditor::SetEchoChar(bool echo)
{
    return Set(GetField()->EchoChar, echo);
}
int CXPLTextFieldEditor::SetReadOnly(bool readOnly)
{
    return Set(GetField()->ReadOnly, readOnly);
}
int CXPLTextFieldEditor::SetNumberOnly(bool numberOnly)
{
    return Set(GetField()->NumberOnly, numberOnly);
}
int CXPLTextFieldEditor::SetMultipleLine(bool multipleLine)
{
    return Set(GetField()->MultipleLine, multipleLine);
}
int CXPLTextFieldEditor::SetVertical(bool vertical)
{
    return Set(GetField()->Vertical, vertical);
}
int CXPLTextFieldEditor::SetRightToLeft(bool rightToLeft)
{
    return Set(GetField()->RightToLeft, rightToLeft);
}
int CXPLTextFieldEditor::SetLineSpacing(double spacing)
{
    // Any number is stored, but WriteXML leaves out 0, negative numbers and those practically
    // equal to 1.
    return Set(GetField()->LineSpacing, spacing);
}
int CXPLTextFieldEditor::SetMaxChars(int32_t maxChars)
{
    // A negative number stands for "no limit given" and is not written; 0 is written.
    return Set(GetField()->MaxChars, maxChars);
}

// Writes into an element the caller has opened: first the attributes, then the common child
// elements, the frame and the text style. The first failure ends it and leaves the earlier output
// in place.
int CXPLTextFieldEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLTextField* field = GetField();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLTextFieldWriteAttributes);
    // The binding is required, and the test comes after the control attributes, which are already
    // written when it fails.
    if (field->Binding.IsEmpty())
        return kXPLControlNoBinding;
    if (XPLWriteAttribute(writer, L"Binding", field->Binding) != 0)
        return kXPLTextFieldWriteBinding;
    if (XPLWriteAttributeWith(writer, L"UIBoundary", [&] { return writer->WriteBox(&field->UIBoundary); }) != 0)
        return kXPLTextFieldWriteUIBoundary;
    // Each flag carries the code to return when its own attribute fails, so a new flag needs just
    // one more row.
    const struct {
        const wchar_t* Name;
        bool Flag;
        int Code;
    } flags[] = {{L"EchoChar", field->EchoChar, kXPLTextFieldWriteEchoChar},
                 {L"ReadOnly", field->ReadOnly, kXPLTextFieldWriteReadOnly},
                 {L"NumberOnly", field->NumberOnly, kXPLTextFieldWriteNumberOnly},
                 {L"MultipleLine", field->MultipleLine, kXPLTextFieldWriteMultipleLine},
                 {L"Vertical", field->Vertical, kXPLTextFieldWriteVertical},
                 {L"RightToLeft", field->RightToLeft, kXPLTextFieldWriteRightToLeft}};
    for (const auto& flag : flags) {
        if (int rc = WriteFlag(writer, flag.Name, flag.Flag, flag.Code); rc != 0)
            return rc;
    }
    // A spacing of 1 is expressed by leaving the attribute out, compared with a tolerance because
    // it is a floating-point number: 1.00005 is left out, 1.5 is written.
    if (field->LineSpacing > 0 && std::fabs(field->LineSpacing - 1.0) > 0.0001 &&
        XPLWriteDoubleAttribute(writer, L"LineSpacing", field->LineSpacing) != 0)
        return kXPLTextFieldWriteLineSpacing;
    if (field->MaxChars >= 0 && XPLWriteIntAttribute(writer, L"MaxChars", field->MaxChars) != 0)
        return kXPLTextFieldWriteMaxChars;
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLTextFieldWriteElements);
    if (int rc = WriteFrameElements(writer, L"UIBorder", field->UIBorder, kXPLTextFieldWriteUIBorder, L"UIBackground",
                                    field->UIBackground, kXPLTextFieldWriteUIBackground);
        rc != 0)
        return rc;
    // Written last, after the border and background; a field without a style gets no element and
    // falls back on the defaults when drawn.
    if (field->TextStyle != nullptr) {
        if (int rc = CXPLControlStyleEditor::WriteTextStyleElement(L"TextStyle", field->TextStyle, writer); rc != 0)
            return EosSiteCode(rc, kXPLTextFieldWriteTextStyle);
    }
    return 0;
}

// ---- CXPLRichTextField ---------------------------------------------------------------------

CXPLRichTextField::~CXPLRichTextField()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLControlEditor* CXPLRichTextField::NewEditor()
{
    return new CXPLRichTextFieldEditor(this);
}

void* CXPLRichTextField::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRichTextField:
        return static_cast<IXEKRichTextField*>(this);
    case kXEKIIDRichTextFieldEditor: {
        // As in the text field, the downcast depends on NewEditor making this editor class.
        auto* editor = static_cast<CXPLRichTextFieldEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKRichTextFieldEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

void CXPLRichTextField::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

void* CXPLRichTextFieldEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRichTextFieldEditor:
        return static_cast<IXEKRichTextFieldEditor*>(this);
    case kXEKIIDRichTextField:
        // Leads from the editor back to the field it edits, as the field's own QueryInterface
        // leads to the editor.
        return static_cast<IXEKRichTextField*>(GetField());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLRichTextFieldEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLRichTextField* field = GetField();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRichTextWriteAttributes);
    if (field->Binding.IsEmpty())
        return kXPLControlNoBinding;
    if (XPLWriteAttribute(writer, L"Binding", field->Binding) != 0)
        return kXPLRichTextWriteBinding;
    if (XPLWriteAttributeWith(writer, L"UIBoundary", [&] { return writer->WriteBox(&field->UIBoundary); }) != 0)
        return kXPLRichTextWriteUIBoundary;
    // Type 1 is the one with a word; for the other numbers the attribute is left out and the
    // writing goes on.
    if (static_cast<int32_t>(field->ContentType) == 1 &&
        XPLWriteAttribute(writer, L"ContentType", CUnicodeString(L"RTF")) != 0)
        return kXPLRichTextWriteContentType;
    if (int rc = WriteFlag(writer, L"ReadOnly", field->ReadOnly, kXPLRichTextWriteReadOnly); rc != 0)
        return rc;
    if (int rc = WriteFlag(writer, L"MultipleLine", field->MultipleLine, kXPLRichTextWriteMultipleLine); rc != 0)
        return rc;
    // Child elements start here, so further attributes belong above this call.
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRichTextWriteElements);
    // The frame ends the element, and its result is returned as it is because it already carries
    // the codes passed in for the border and the background.
    return WriteFrameElements(writer, L"UIBorder", field->UIBorder, kXPLRichTextWriteUIBorder, L"UIBackground",
                              field->UIBackground, kXPLRichTextWriteUIBackground);
}
