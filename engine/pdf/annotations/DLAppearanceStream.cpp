/*
 * Writes the content stream of an annotation's appearance and draws an appearance into a graphics
 * group. The operator methods format one line and pass it to AppendLine, which collects text in a
 * buffer and ignores streams that cannot be written. Fonts and graphics states go straight into
 * the stream's Resources, and the lines refer to them by name. Flush hands the buffer to the
 * stream, and until then the stream keeps its earlier bytes. Drawing flushes first, fits the
 * form's box to the annotation's rectangle, interprets the content and gives the resulting items
 * to the group.
 */
#include "pdf/annotations/DLAppearanceStream.h"

#include "foundation/CodePage.h"
#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "pdf/annotations/DLAnnotation.h"
#include "pdf/annotations/DLAnnotationValues.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLPath.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/NewCreatedStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Numbers the compact formatter cannot write are written as this much.
constexpr double kAppearanceNumberLimit = 1e9;
// The graphics-state resource names: the prefix and the counter.
constexpr const char* kAppearanceStatePrefix = "OrvelGS_";

// The Windows Latin code page's characters at 0x80 to 0x9F.
const uint16_t kAppearanceWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Codes below 0x80 and from 0xA0 to 0xFF are their own byte. The rest are looked up in the table,
// where the index plus 0x80 is the byte: U+20AC at index 0 gives 0x80, U+2019 at index 18 gives
// 0x92.
char AppearanceWinAnsiByte(wchar_t ch)
{
    const uint32_t c = static_cast<uint32_t>(ch);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kAppearanceWinAnsiHigh[i] && kAppearanceWinAnsiHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// The text's bytes in GBK; a character GBK lacks becomes "?".
std::string AppearanceGbkBytes(const std::wstring& text)
{
    // The text is converted in one go when possible. A null result sends it through the loop
    // below, one character at a time, so that one unconvertible character costs one "?" and not
    // the whole text. The converter's buffer belongs to the caller and is freed with delete[].
    if (char* whole = WideToMultiByte(text.c_str(), kCodePageGBK)) {
        std::string bytes(whole);
        delete[] whole;
        return bytes;
    }
    std::string bytes;
    for (const wchar_t ch : text) {
        const wchar_t one[2] = {ch, 0};
        char* converted = WideToMultiByte(one, kCodePageGBK);
        // Null and an empty result both count as a character that cannot be written.
        bytes += converted && converted[0] ? std::string(converted) : std::string("?");
        delete[] converted;
    }
    return bytes;
}

COLDict* AppearanceDictOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(handle.GetObject()) : nullptr;
}

// BM may be a name or an array of names; of an array the first element decides, so [/Normal
// /Multiply] counts as normal. A missing BM does too.
bool AppearanceBlendIsNotNormal(const CDPKObjectHandle& blend)
{
    if (blend.IsName())
        return std::strcmp(blend.GetName(), "Normal") != 0;
    if (const COLArray* modes = DLArrayOf(blend)) {
        const CDPKObjectHandle first = modes->GetAt(0);
        return first.IsName() && std::strcmp(first.GetName(), "Normal") != 0;
    }
    return false;
}

// A box or matrix entry that is not a number counts as 0. The array must not be null.
double AppearanceFormNumber(const COLArray* array, int32_t index)
{
    double value = 0;
    return DLReadNumber(array->GetAt(index), &value) ? value : 0;
}

}  // namespace

CDPKAppearanceStream::CDPKAppearanceStream(CDLAnnotation* annotation, const CDPKObjectHandle& stream)
    : m_stream(stream), m_currentState(CDPKObjectHandle::Null()), m_annotation(annotation)
{
    // A stream read from a document may already blend through its resources, so the flag is worked
    // out here and not left to SetBlendMode alone.
    if (const COLDict* dict = StreamDict()) {
        const CDPKObjectHandle resources = dict->Get("Resources");
        if (AppearanceDictOf(resources))
            m_usesBlendMode = UsesBlendMode(resources);
    }
}

CDPKAppearanceStream::~CDPKAppearanceStream() = default;

// Makes an empty form whose BBox is the annotation's rectangle in page coordinates and whose
// Matrix moves the lower-left corner to the origin. For a rectangle 100 200 150 230 the Matrix is
// 1 0 0 1 -100 -200 and the box maps to 0 0 50 30. Content can therefore be written in page
// coordinates, and DLFitAppearance moves it back when drawing. A null annotation gives a null
// parser and a default box.
CDPKObjectHandle CDPKAppearanceStream::CreateFormStream(CDLAnnotation* annotation)
{
    CPDFParser* parser = annotation ? annotation->GetParser() : nullptr;
    DPKBox rect;
    if (annotation)
        annotation->GetRect(&rect);
    CDPKObjectHandle dict = COLDict::Create(parser, false, 0, 0);
    COLDict* entries = AppearanceDictOf(dict);
    entries->Set("Type", DLMakeName(parser, "XObject"));
    entries->Set("Subtype", DLMakeName(parser, "Form"));
    entries->Set("FormType", CDPKObjectHandle::Integer(1));
    entries->Set("Filter", DLMakeName(parser, "FlateDecode"));
    const double box[4] = {rect.left, rect.bottom, rect.right, rect.top};
    entries->Set("BBox", DLMakeRealArray(parser, box, 4));
    CDPKObjectHandle matrix = COLArray::Create(parser, false, 0, 0);
    COLArray* items = DLArrayOf(matrix);
    for (int32_t value : {1, 0, 0, 1})
        items->Add(CDPKObjectHandle::Integer(value));
    items->Add(CDPKObjectHandle::Real(-rect.left));
    items->Add(CDPKObjectHandle::Real(-rect.bottom));
    entries->Set("Matrix", matrix);
    CDPKObjectHandle resources = COLDict::Create(parser, false, 0, 0);
    CDPKObjectHandle procSet = COLArray::Create(parser, false, 0, 0);
    DLArrayOf(procSet)->Add(DLMakeName(parser, "PDF"));
    AppearanceDictOf(resources)->Set("ProcSet", procSet);
    entries->Set("Resources", resources);
    auto created = std::make_unique<CNewCreatedStream>();
    // The content starts with no bytes; Flush supplies them later. The stream object takes over
    // the created data.
    created->SetData(parser, nullptr, 0, dict);
    return COLStream::CreateFromCreated(parser, true, 0, 0, std::move(created));
}

CPDFParser* CDPKAppearanceStream::Parser() const { return m_annotation ? m_annotation->GetParser() : nullptr; }

// Null when the handle is not a stream or its dictionary is missing, so callers test the result
// before they use it.
COLDict* CDPKAppearanceStream::StreamDict() const
{
    if (m_stream.GetKind() != kOLKindStream + 1 || !m_stream.GetObject())
        return nullptr;
    return AppearanceDictOf(static_cast<COLStream*>(m_stream.GetObject())->GetDict());
}

// True for a stream backed by created data, as CreateFormStream makes it. The drawing methods
// leave other streams unchanged.
bool CDPKAppearanceStream::IsWritable() const
{
    return m_stream.GetKind() == kOLKindStream + 1 && m_stream.GetObject() &&
           static_cast<COLStream*>(m_stream.GetObject())->GetCreated() != nullptr;
}

bool CDPKAppearanceStream::UsesBlendMode(const CDPKObjectHandle& resources)
{
    const COLDict* dict = AppearanceDictOf(resources);
    const COLDict* states = dict ? AppearanceDictOf(dict->Get("ExtGState")) : nullptr;
    if (!states)
        return false;
    for (int32_t i = 0; i < states->GetCount(); ++i) {
        CDPKObjectHandle state = states->GetValueAt(i);
        // A state may be held as a reference that has not been resolved yet. It is fetched through
        // the dictionary's document, since without that its BM would be missed.
        if (state.IsReference() && state.GetObject() == nullptr && dict->GetDocument())
            state = dict->GetDocument()->GetObject(state.GetRefNumber(), state.GetRefGeneration());
        if (const COLDict* entries = AppearanceDictOf(state))
            if (AppearanceBlendIsNotNormal(entries->Get("BM")))
                return true;
    }
    return false;
}

// Formats one operand with a trailing space, so that callers can join operands and end with the
// operator.
std::string CDPKAppearanceStream::Num(double value)
{
    char text[256];
    // NaN and infinity have no form in PDF syntax, so they are written as 0.
    if (!std::isfinite(value))
        value = 0;
    // A result of 0 means the formatter failed; the number is then replaced by the limit with its
    // sign kept.
    if (DoubleToTextA(text, int32_t(sizeof text), 3, value) == 0)
        DoubleToTextA(text, int32_t(sizeof text), 3, value < 0 ? -kAppearanceNumberLimit : kAppearanceNumberLimit);
    return std::string(text) + " ";
}

// The one way into the buffer, and so the place where streams that cannot be written are stopped.
// Methods that also edit the dictionary must test IsWritable themselves, because that edit happens
// before this check.
void CDPKAppearanceStream::AppendLine(const std::string& line)
{
    if (!IsWritable())
        return;
    if (m_buffer.capacity() < 256)
        m_buffer.reserve(256);
    m_buffer += line;
    m_dirty = true;
    // Counts upwards with each line, so content that has grown can be told from what was seen
    // before.
    ++m_version;
}

// Returns Resources, or the named dictionary inside it, and creates whatever is missing or is not
// a dictionary. The pointer refers to the object held by the stream's dictionary, so entries set
// through it belong to the stream at once. Null means the stream has no dictionary.
COLDict* CDPKAppearanceStream::EnsureResources(const char* subdictionary)
{
    COLDict* dict = StreamDict();
    if (!dict)
        return nullptr;
    CPDFParser* parser = Parser();
    CDPKObjectHandle resources = dict->Get("Resources");
    if (!AppearanceDictOf(resources)) {
        resources = COLDict::Create(parser, false, 0, 0);
        dict->Set("Resources", resources);
    }
    COLDict* entries = AppearanceDictOf(resources);
    if (!subdictionary)
        return entries;
    CDPKObjectHandle sub = entries->Get(subdictionary);
    if (!AppearanceDictOf(sub)) {
        sub = COLDict::Create(parser, false, 0, 0);
        entries->Set(subdictionary, sub);
    }
    return AppearanceDictOf(sub);
}

// Makes a new state for each change and does not edit the current one, because lines already
// written refer to the earlier state by name. Blend mode and both opacities are copied first and
// the caller then overrides its own: SetOpacity(0.5) followed by SetBlendMode(1) gives a state
// with both.
COLDict* CDPKAppearanceStream::NewGraphicsState(std::string* name)
{
    COLDict* states = EnsureResources("ExtGState");
    if (!states)
        return nullptr;
    CPDFParser* parser = Parser();
    CDPKObjectHandle state = COLDict::Create(parser, false, 0, 0);
    COLDict* entries = AppearanceDictOf(state);
    entries->Set("Type", DLMakeName(parser, "ExtGState"));
    // With AIS false the alpha values act as opacity and not as shape.
    entries->Set("AIS", CDPKObjectHandle::Boolean(false));
    if (const COLDict* current = AppearanceDictOf(m_currentState)) {
        const CDPKObjectHandle blend = current->Get("BM");
        if (blend.IsName())
            entries->Set("BM", blend);
        for (const char* key : {"CA", "ca"}) {
            double alpha = 0;
            if (DLReadNumber(current->Get(key), &alpha))
                entries->Set(key, CDPKObjectHandle::Real(alpha));
        }
    }
    *name = kAppearanceStatePrefix + IntegerText(m_stateCounter++);
    // The key is the interned name and not the caller's string, which is a local that goes away
    // after the call.
    states->Set(DLMakeName(parser, name->c_str()).GetName(), state);
    // The next change copies from this state. The caller still adds its own entry through the
    // returned pointer, and that entry is then part of what gets copied.
    m_currentState = state;
    return entries;
}

void CDPKAppearanceStream::SetLineWidth(double width) { AppendLine(Num(width) + "w\n"); }

// PDF knows the caps 0 to 2; a larger value falls back to 0, the butt cap.
void CDPKAppearanceStream::SetLineCap(uint32_t cap) { AppendLine(IntegerText(cap > 2 ? 0 : cap) + " J\n"); }

// As with caps, a join above 2 becomes 0, the miter join.
void CDPKAppearanceStream::SetLineJoin(uint32_t join) { AppendLine(IntegerText(join > 2 ? 0 : join) + " j\n"); }

void CDPKAppearanceStream::SetMiterLimit(double limit) { AppendLine(Num(limit) + "M \n"); }

void CDPKAppearanceStream::SetDash(const double* dashes, uint32_t count, double phase)
{
    // A pattern of more than 10 lengths is not shortened: nothing is written and the dash in force
    // stays. A count of 0 is valid even with a null pointer and writes an empty array, a solid
    // line.
    if (count > 10 || (count > 0 && !dashes))
        return;
    std::string line = "[";
    // The space goes in front of each length, so the one Num puts at the end is cut off.
    for (uint32_t i = 0; i < count; ++i)
        line += ' ' + Num(dashes[i]).substr(0, Num(dashes[i]).size() - 1);
    AppendLine(line + "] " + Num(phase) + "d\n");
}

void CDPKAppearanceStream::SetFlatness(int32_t flatness) { AppendLine(IntegerText(flatness) + " i\n"); }

void CDPKAppearanceStream::SetOpacity(double alpha)
{
    // Tested before NewGraphicsState, which would otherwise add a state to the resources of a
    // stream that takes no new content.
    if (!IsWritable())
        return;
    // NaN is handled apart because clamp would return it unchanged. It means opaque here, and 1.5
    // also ends as 1.
    const double value = std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
    std::string name;
    COLDict* state = NewGraphicsState(&name);
    if (!state)
        return;
    // CA applies to strokes and ca to fills; both get the value so that the whole drawing fades
    // evenly.
    state->Set("CA", CDPKObjectHandle::Real(value));
    state->Set("ca", CDPKObjectHandle::Real(value));
    AppendLine("/" + name + " gs\n");
}

void CDPKAppearanceStream::SetBlendMode(int32_t mode)
{
    if (!IsWritable())
        return;
    std::string name;
    COLDict* state = NewGraphicsState(&name);
    if (!state)
        return;
    // Mode 1 is Multiply; the other modes write Normal, which is needed to override a blend mode
    // copied from the current state.
    state->Set("BM", DLMakeName(Parser(), mode == 1 ? "Multiply" : "Normal"));
    // A later Normal does not lower the flag, since the Multiply state stays in the resources and
    // earlier lines still use it.
    if (mode == 1)
        m_usesBlendMode = true;
    AppendLine("/" + name + " gs\n");
}

void CDPKAppearanceStream::SaveState()
{
    if (!IsWritable())
        return;
    // The q operator saves the graphics state in the viewer, so the state that new ones are copied
    // from is saved along with it.
    m_savedStates.push_back(m_currentState);
    AppendLine("q\n");
}

void CDPKAppearanceStream::RestoreState()
{
    if (!IsWritable())
        return;
    if (!m_savedStates.empty()) {
        // After opacity 0.5, q, opacity 0.2 and Q, the viewer is back at 0.5. The next state must
        // copy that value and not 0.2.
        m_currentState = m_savedStates.back();
        m_savedStates.pop_back();
    }
    AppendLine("Q\n");
}

void CDPKAppearanceStream::Concat(const __DK_MATRIX* m)
{
    if (!m)
        return;
    AppendLine(Num(m->a) + Num(m->b) + Num(m->c) + Num(m->d) + Num(m->e) + Num(m->f) + "cm\n");
}

void CDPKAppearanceStream::MoveTo(double x, double y) { AppendLine(Num(x) + Num(y) + "m\n"); }

void CDPKAppearanceStream::LineTo(double x, double y) { AppendLine(Num(x) + Num(y) + "l\n"); }

// One point gives just a move. The path is neither closed nor painted here; that is left to the
// caller.
void CDPKAppearanceStream::Polyline(const __DK_POS* points, uint32_t count)
{
    if (!points || count == 0)
        return;
    MoveTo(points[0].x, points[0].y);
    for (uint32_t i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
}

void CDPKAppearanceStream::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    AppendLine(Num(x1) + Num(y1) + Num(x2) + Num(y2) + Num(x3) + Num(y3) + "c\n");
}

void CDPKAppearanceStream::ClosePath() { AppendLine("h\n"); }

// The re operator wants the lower-left corner, then width and height. A box with left 10, top 50,
// right 30 and bottom 20 writes 10, 20, 20 and 30.
void CDPKAppearanceStream::Rectangle(const __DK_BOX* box)
{
    if (!box)
        return;
    // The box is left x0, top y0, right x1, bottom y1.
    AppendLine(Num(box->x0) + Num(box->y1) + Num(box->x1 - box->x0) + Num(box->y0 - box->y1) + "re\n");
}

void CDPKAppearanceStream::Stroke() { AppendLine("S\n"); }

// Nonzero selects the winding rule, zero the even-odd rule; FillStroke and Clip read their
// argument the same way.
void CDPKAppearanceStream::Fill(int32_t nonZero) { AppendLine(nonZero ? "f\n" : "f*\n"); }

void CDPKAppearanceStream::FillStroke(int32_t nonZero) { AppendLine(nonZero ? "B\n" : "B*\n"); }

// Ends the path without painting it, which is how a path meant just for clipping is finished after
// Clip.
void CDPKAppearanceStream::EndPath() { AppendLine("n\n"); }

// The clip takes effect with the painting operator that follows, so a call to EndPath, Fill or
// Stroke has to come next.
void CDPKAppearanceStream::Clip(int32_t nonZero) { AppendLine(nonZero ? "W\n" : "W*\n"); }

// The component count picks the colour space: 1 is gray, 3 RGB, 4 CMYK, with upper-case operators
// for strokes. Another count writes nothing and the colour in force stays.
void CDPKAppearanceStream::WriteColor(bool stroke, const double* components, uint32_t count)
{
    if (!components)
        return;
    const char* op = nullptr;
    switch (count) {
    case 1: op = stroke ? "G" : "g"; break;
    case 3: op = stroke ? "RG" : "rg"; break;
    case 4: op = stroke ? "K" : "k"; break;
    default: return;
    }
    std::string line;
    for (uint32_t i = 0; i < count; ++i)
        line += Num(components[i]);
    AppendLine(line + op + "\n");
}

void CDPKAppearanceStream::SetStrokeColor(const double* components, uint32_t count)
{
    WriteColor(true, components, count);
}

void CDPKAppearanceStream::SetFillColor(const double* components, uint32_t count)
{
    WriteColor(false, components, count);
}

void CDPKAppearanceStream::BeginText()
{
    // BT puts the line start at the origin, and m_textPoint starts there to match. A set point is
    // also the sign that text may be moved.
    if (!m_textPoint)
        m_textPoint = __DK_POS{0, 0};
    AppendLine("BT \n");
}

void CDPKAppearanceStream::EndText()
{
    if (!IsWritable())
        return;
    // Outside a text object there is no line start, so MoveText writes nothing until the next
    // BeginText.
    m_textPoint.reset();
    AppendLine("ET \n");
}

// Puts a font dictionary under one of two fixed resource names and selects it. The size is an
// operand of Tf and not part of the dictionary, so another size needs no further name. ShowText
// encodes for the font chosen last, so this has to be called before it.
void CDPKAppearanceStream::SetFont(int32_t cjk, int32_t size)
{
    if (!IsWritable())
        return;
    COLDict* fonts = EnsureResources("Font");
    if (!fonts)
        return;
    CPDFParser* parser = Parser();
    CDPKObjectHandle font = COLDict::Create(parser, false, 0, 0);
    COLDict* entries = AppearanceDictOf(font);
    entries->Set("Type", DLMakeName(parser, "Font"));
    // The composite font reads its codes as GBK, the form AppearanceGbkBytes produces. No font
    // program is embedded, so the viewer has to supply SimSun or a substitute.
    if (cjk) {
        entries->Set("Subtype", DLMakeName(parser, "Type0"));
        entries->Set("BaseFont", DLMakeName(parser, "SimSun"));
        entries->Set("Encoding", DLMakeName(parser, "GBK-EUC-H"));
        CDPKObjectHandle descendant = COLDict::Create(parser, false, 0, 0);
        COLDict* cid = AppearanceDictOf(descendant);
        cid->Set("Type", DLMakeName(parser, "Font"));
        cid->Set("Subtype", DLMakeName(parser, "CIDFontType2"));
        cid->Set("BaseFont", DLMakeName(parser, "SimSun"));
        // Widths are in thousandths of the font size, so a glyph without a width of its own
        // advances by one full em.
        cid->Set("DW", CDPKObjectHandle::Integer(1000));
        // Names the character collection Adobe-GB1, supplement 2, to which the encoding maps its
        // codes.
        CDPKObjectHandle info = COLDict::Create(parser, false, 0, 0);
        AppearanceDictOf(info)->Set("Ordering", DLMakeByteString(parser, "GB1"));
        AppearanceDictOf(info)->Set("Registry", DLMakeByteString(parser, "Adobe"));
        AppearanceDictOf(info)->Set("Supplement", CDPKObjectHandle::Integer(2));
        cid->Set("CIDSystemInfo", info);
        CDPKObjectHandle descriptor = COLDict::Create(parser, false, 0, 0);
        COLDict* fd = AppearanceDictOf(descriptor);
        fd->Set("Type", DLMakeName(parser, "FontDescriptor"));
        fd->Set("Flags", CDPKObjectHandle::Integer(32));
        fd->Set("FontName", DLMakeName(parser, "SimSun"));
        CDPKObjectHandle bbox = COLArray::Create(parser, false, 0, 0);
        // The lower and upper bounds, -145 and 859, are repeated as Descent and Ascent below and
        // should change together with them.
        for (int32_t value : {-8, -145, 1000, 859})
            DLArrayOf(bbox)->Add(CDPKObjectHandle::Integer(value));
        fd->Set("FontBBox", bbox);
        fd->Set("Ascent", CDPKObjectHandle::Integer(859));
        fd->Set("Descent", CDPKObjectHandle::Integer(-145));
        fd->Set("CapHeight", CDPKObjectHandle::Integer(500));
        fd->Set("ItalicAngle", CDPKObjectHandle::Integer(0));
        fd->Set("StemV", CDPKObjectHandle::Integer(80));
        cid->Set("FontDescriptor", descriptor);
        CDPKObjectHandle descendants = COLArray::Create(parser, false, 0, 0);
        // A Type0 font has exactly one descendant, yet the format wants it in an array.
        DLArrayOf(descendants)->Add(descendant);
        entries->Set("DescendantFonts", descendants);
    } else {
        entries->Set("Subtype", DLMakeName(parser, "Type1"));
        entries->Set("BaseFont", DLMakeName(parser, "Helvetica"));
        // ShowText writes Latin text in this encoding.
        entries->Set("Encoding", DLMakeName(parser, "WinAnsiEncoding"));
    }
    fonts->Set(cjk ? "Song" : "Helv", font);
    // ShowText chooses between GBK and WinAnsi bytes by this flag, so it must agree with the font
    // named in the Tf line.
    m_cjkFont = cjk != 0;
    AppendLine(std::string(cjk ? "/Song " : "/Helv ") + IntegerText(size) + " Tf\n");
}

// Takes an absolute position, while Td moves relative to the start of the current line. After
// BeginText, (10, 700) writes 10 and 700; a following (10, 686) writes 0 and -14.
void CDPKAppearanceStream::MoveText(double x, double y)
{
    if (!m_textPoint || !IsWritable())
        return;
    const double dx = x - m_textPoint->x, dy = y - m_textPoint->y;
    m_textPoint = __DK_POS{x, y};
    AppendLine(Num(dx) + Num(dy) + "Td\n");
}

// Writes the text as a literal string in the bytes of the current font. Showing text does not move
// the line start, so m_textPoint stays as it is and later moves still come out right.
void CDPKAppearanceStream::ShowText(const wchar_t* text)
{
    if (!text || !IsWritable())
        return;
    const std::wstring wide(text);
    std::string bytes;
    if (m_cjkFont) {
        bytes = AppearanceGbkBytes(wide);
    } else {
        for (const wchar_t ch : wide)
            bytes += AppearanceWinAnsiByte(ch);
    }
    std::string line = "(";
    for (const char c : bytes) {
        // Brackets and backslashes would end or alter the string: a(b) is written as (a\(b\)). The
        // test runs on bytes and not on characters because the second byte of a GBK character can
        // be a backslash too.
        if (c == '\\' || c == '(' || c == ')')
            line += '\\';
        line += c;
    }
    AppendLine(line + ") Tj\n");
}

void CDPKAppearanceStream::MoveShowText(double x, double y, const wchar_t* text)
{
    MoveText(x, y);
    ShowText(text);
}

// Drops the collected content together with the fonts and graphics states it referred to; other
// resources such as ProcSet stay. The bytes already in the stream are not touched until the next
// Flush.
void CDPKAppearanceStream::Reset()
{
    if (!IsWritable())
        return;
    m_dirty = false;
    m_textPoint.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    // Raised and not set back to zero, so that emptied content does not share a number with an
    // earlier state.
    ++m_version;
    if (COLDict* dict = StreamDict()) {
        if (COLDict* resources = AppearanceDictOf(dict->Get("Resources"))) {
            resources->Remove("Font");
            resources->Remove("ExtGState");
        }
    }
}

// Replaces the stream's data with the whole buffer and keeps the buffer. It can therefore be
// called again after more lines, and each call writes the full content and its new length.
void CDPKAppearanceStream::Flush()
{
    if (!IsWritable())
        return;
    auto* stream = static_cast<COLStream*>(m_stream.GetObject());
    if (COLDict* dict = StreamDict())
        dict->Set("Length", CDPKObjectHandle::Integer(static_cast<int32_t>(m_buffer.size())));
    stream->GetCreated()->ReplaceData(reinterpret_cast<const uint8_t*>(m_buffer.data()),
                                      static_cast<int32_t>(m_buffer.size()));
}

// Computes the matrix that carries form space onto the annotation's rectangle. With box 0 0 50 30,
// an identity matrix and rectangle 100 200 200 260, both scales are 2 and the result is 2 0 0 2
// 100 200. The output is meaningful only when true is returned, as a failure may leave it partly
// written.
bool DLFitAppearance(const double bbox[4], const double matrix[6], const double rect[4], double out[6])
{
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(matrix[i]))
            return false;
    const SLMatrix form{matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]};
    double mapped[4];
    SLMatrixTransformRect(form, bbox, mapped);
    // Corners may come in either order, in the file or after a mirroring matrix, so both boxes are
    // sorted before sizes are taken.
    const double x0 = std::min(mapped[0], mapped[2]), x1 = std::max(mapped[0], mapped[2]);
    const double y0 = std::min(mapped[1], mapped[3]), y1 = std::max(mapped[1], mapped[3]);
    const double left = std::min(rect[0], rect[2]), right = std::max(rect[0], rect[2]);
    const double bottom = std::min(rect[1], rect[3]), top = std::max(rect[1], rect[3]);
    const double width = x1 - x0, height = y1 - y0;
    // Written as "not greater than zero" so that NaN fails as well. An empty mapped box would
    // divide by zero below, and an empty rectangle has nothing to show.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !(right > left) ||
        !(top > bottom) || !std::isfinite(right - left) || !std::isfinite(top - bottom))
        return false;
    const double sx = (right - left) / width, sy = (top - bottom) / height;
    // The form matrix first, then the mapped box onto the rectangle.
    const SLMatrix place{sx, 0, 0, sy, left - sx * x0, bottom - sy * y0};
    SLMatrix result;
    SLMatrixConcat(form, place, result);
    const double values[6] = {result.a, result.b, result.c, result.d, result.e, result.f};
    for (int i = 0; i < 6; ++i) {
        // Finite inputs can still overflow when multiplied, so the product is checked again.
        if (!std::isfinite(values[i]))
            return false;
        out[i] = values[i];
    }
    return true;
}

bool DLDrawAppearanceStream(CDPKAppearanceStream* appearance, CSLGraphicsGroup* group, CSLState* state,
                            CPDFParser* parser, CSLDocResourceCache* cache, CSLResourceScope* pageScope,
                            CSLNestingGuard* guard)
{
    // Takes ownership of the state before the first test, so it is freed on each return, failures
    // included. The caller must not use or delete it afterwards.
    std::unique_ptr<CSLState> owned(state);
    if (!appearance || !owned)
        return false;
    const CDPKObjectHandle& handle = appearance->GetStream();
    if (handle.GetKind() != kOLKindStream + 1 || !handle.GetObject())
        return false;
    auto* stream = static_cast<COLStream*>(handle.GetObject());
    // An appearance written in this opening draws what was written so far.
    if (appearance->IsWritable())
        appearance->Flush();
    // Asked for just to learn whether the content can be decoded, and released at once; the
    // interpreter gets the stream handle itself.
    ICommonStream* data = stream->GetDecodedStream();
    if (!data)
        return false;
    data->Release();
    const COLDict* dict = AppearanceDictOf(stream->GetDict());
    const COLArray* box = dict ? DLArrayOf(dict->Get("BBox")) : nullptr;
    if (!box)
        return false;
    const double bbox[4] = {AppearanceFormNumber(box, 0), AppearanceFormNumber(box, 1), AppearanceFormNumber(box, 2),
                            AppearanceFormNumber(box, 3)};
    // A form without a Matrix uses the identity. When the array is there, its six entries replace
    // these values.
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    if (const COLArray* values = DLArrayOf(dict->Get("Matrix")))
        for (int32_t i = 0; i < 6; ++i)
            matrix[i] = AppearanceFormNumber(values, i);
    DPKBox rect;
    if (appearance->GetAnnotation())
        appearance->GetAnnotation()->GetRect(&rect);
    const double place[4] = {rect.left, rect.bottom, rect.right, rect.top};
    double fitted[6];
    if (!DLFitAppearance(bbox, matrix, place, fitted))
        return false;
    // The fitted matrix already contains the form's own Matrix and leads to page space, so it has
    // to be applied to the base matrix and not to whatever the state had gathered before.
    owned->RestoreBaseCTM();
    owned->ConcatCTM(SLMatrix{fitted[0], fitted[1], fitted[2], fitted[3], fitted[4], fitted[5]});
    CSLContentStream interpreter;
    interpreter.SetGuard(guard);
    interpreter.ProcessStream(nullptr, parser, handle, owned.get(), cache, pageScope, CSLContentStream::kModeDraw);
    // Without a group the content is still interpreted, but nobody takes over the items' states,
    // so they are deleted here. The result is true even though nothing is drawn.
    if (!group) {
        for (const SLGraphicsItem& item : interpreter.Items())
            delete item.state;
        interpreter.Clear();
        return true;
    }
    // Nothing of an appearance shows outside its BBox: its objects are drawn
    // inside a saved state clipped to the box, carried onto the page as the
    // form's content is, and restored after them. The group takes the
    // items' states.
    auto* marker = static_cast<CSLSpecialOP*>(SLCreateGraphics(kSLGraphicsSpecialOP));
    // One marker object is added twice, as the save before the clip and as the restore after the
    // content. The order save, clip, content, restore keeps the clip away from whatever the group
    // draws next.
    marker->RecordSave();
    group->AddItem({marker, nullptr, SLGraphicsItem::kFromNestedStream});
    auto* clip = static_cast<CSLPath*>(SLCreateGraphics(kSLGraphicsPath));
    // The path paints nothing; it is there just to set the clip.
    clip->m_paint = CSLPath::kPaintClipOnly;
    clip->m_clip = CSLPath::kClipWinding;
    clip->SetRectangle(bbox);
    // The item needs a state of its own because the group keeps it, while the owned one ends with
    // this function.
    auto* clipState = new CSLState(owned.get());
    // When the group refuses the item, path and state still belong to this function and are
    // released here.
    if (!group->AddItem({clip, clipState, SLGraphicsItem::kFromNestedStream})) {
        delete clipState;
        SLReleaseGraphics(clip);
    }
    group->AddItems(interpreter.Items());
    // The states now belong to the group, so the interpreter has to let go of its items.
    interpreter.Clear();
    marker->RecordRestore();
    marker->CloseAll();
    group->AddItem({marker, nullptr, SLGraphicsItem::kFromNestedStream});
    return true;
}
