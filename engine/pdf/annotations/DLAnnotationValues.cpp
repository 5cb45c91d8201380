/*
 * Turns parsed PDF objects into the plain values annotation records hold, and builds new objects
 * from such values for saving. The array and dictionary readers go through two checked casts and
 * take numbers with DLReadNumber, so an object of the wrong kind ends as a missing value. What a
 * failed read leaves differs: the colour, dash, text and quad readers empty their output first,
 * while the border and callout readers can keep what the caller had. The writers set a fresh
 * object under its key, or remove or leave the key when there is nothing to write.
 */
#include "pdf/annotations/DLAnnotationValues.h"

#include "foundation/UnicodeString.h"
#include "pdf/content/SLTextHelpers.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cstring>

namespace {

// The index is the kDLEnding code, so the order must follow the enum: index 4 is "OpenArrow",
// kDLEndingOpenArrow. Reader and writer share the table, and a moved entry would change the
// meaning of both.
const char* const kDLEndingNames[kDLEndingCount] = {
    "None", "Square", "Circle", "Diamond", "OpenArrow", "ClosedArrow", "Butt", "ROpenArrow", "RClosedArrow", "Slash",
};

// The object pointer is cast only when the handle's kind is the array kind plus one. Null stands
// for another kind as well as for a missing object, so callers need a single test.
COLArray* AnnotValueArrayOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindArray + 1 ? static_cast<COLArray*>(handle.GetObject()) : nullptr;
}

COLDict* AnnotValueDictOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(handle.GetObject()) : nullptr;
}

bool AnnotValueIsName(const CDPKObjectHandle& handle, const char* text)
{
    return handle.IsName() && std::strcmp(handle.GetName(), text) == 0;
}

}  // namespace

// The value is written only on success. Callers rely on this to preset a default or to keep an
// earlier number.
bool DLReadNumber(const CDPKObjectHandle& handle, double* value)
{
    const int32_t kind = handle.GetValueKind();
    if (kind != kOLKindInteger && kind != kOLKindReal)
        return false;
    // A handle whose own kind differs from its value kind gets its number through an object, so
    // that object must be there before GetNumber is asked.
    if (handle.GetKind() != kind && !handle.GetObject())
        return false;
    *value = handle.GetNumber();
    return true;
}

CDPKObjectHandle DLMakeName(CPDFParser* parser, const char* text)
{
    if (const char* known = COLNameTable::FindWellKnown(text))
        return CDPKObjectHandle::Name(known);
    // A text outside the well-known table has to be interned in the document's own table. Without
    // a parser or a table the result is the empty name, still a name object.
    if (parser && parser->GetNameTable())
        return CDPKObjectHandle::Name(parser->GetNameTable()->Intern(text));
    return CDPKObjectHandle::Name(COLNameTable::EmptyName());
}

CDPKObjectHandle DLMakeRealArray(CPDFParser* parser, const double* values, size_t count)
{
    CDPKObjectHandle array = COLArray::Create(parser, false, 0, 0);
    auto* items = static_cast<COLArray*>(array.GetObject());
    for (size_t i = 0; i < count; ++i)
        items->Add(CDPKObjectHandle::Real(values[i]));
    return array;
}

// For example [1.5 0.2 -3] gives 1, 0.2, 0, while [0.5 0.5] gives an empty vector because of its
// count.
void DLReadColorArray(const CDPKObjectHandle& array, std::vector<double>* color)
{
    color->clear();
    const COLArray* items = AnnotValueArrayOf(array);
    if (!items)
        return;
    const int32_t count = items->GetCount();
    if (count != 1 && count != 3 && count != 4)
        return;
    for (int32_t i = 0; i < count; ++i) {
        double value = 0;
        if (!DLReadNumber(items->GetAt(i), &value)) {
            // Components read before the bad one are dropped too, so the caller sees a whole
            // colour or none.
            color->clear();
            return;
        }
        // A NaN fails both comparisons and becomes 0.
        color->push_back(value > 1 ? 1.0 : (value > 0 ? value : 0.0));
    }
}

// A key code other than kDLColorKeyIC writes C.
void DLWriteColorArray(CPDFParser* parser, COLDict* dict, const std::vector<double>& color, int32_t key)
{
    const size_t count = color.size();
    if (!dict || (count != 1 && count != 3 && count != 4))
        return;
    dict->Set(key == kDLColorKeyIC ? "IC" : "C", DLMakeRealArray(parser, color.data(), count));
}

void DLReadDashArray(const CDPKObjectHandle& array, DLDash* dash)
{
    dash->reset();
    const COLArray* items = AnnotValueArrayOf(array);
    if (!items)
        return;
    // Collected apart from the output, so a pattern that fails halfway stays absent: [3 -1] gives
    // no pattern, [] gives a present but empty one.
    std::vector<double> lengths;
    for (int32_t i = 0; i < items->GetCount(); ++i) {
        double value = 0;
        if (!DLReadNumber(items->GetAt(i), &value) || value < 0)
            return;
        lengths.push_back(value);
    }
    *dash = std::move(lengths);
}

void DLDecodeTextString(const uint8_t* bytes, int32_t length, CUnicodeString& out)
{
    SLDecodePDFText(bytes, length, out);
}

void DLReadTextString(DLText* text, const uint8_t* bytes, int32_t length)
{
    text->reset();
    if (!bytes || length <= 0)
        return;
    // The decoded length is passed on explicitly below, so a zero character inside the text does
    // not cut it short.
    CUnicodeString decoded;
    DLDecodeTextString(bytes, length, decoded);
    *text = std::wstring(decoded.GetBuffer(), decoded.GetLength());
}

void DLReadTextString(DLText* text, const CDPKObjectHandle& string)
{
    if (string.GetKind() != kOLKindString + 1 || !string.GetObject()) {
        text->reset();
        return;
    }
    const auto* bytes = static_cast<const COLString*>(string.GetObject());
    DLReadTextString(text, bytes->GetBytes(), bytes->GetLength());
}

std::string DLEncodeTextString(const std::wstring& text)
{
    std::string bytes = "\xFE\xFF";
    // Appends one UTF-16 unit, high byte first, to match the FE FF mark.
    auto unit = [&bytes](uint32_t u) {
        bytes += static_cast<char>((u >> 8) & 0xFF);
        bytes += static_cast<char>(u & 0xFF);
    };
    for (const wchar_t ch : text) {
        const uint32_t c = static_cast<uint32_t>(ch);
        // U+1F600 minus 0x10000 is 0xF600; its upper bits give D83D and its low ten bits DE00.
        // Where wchar_t has 16 bits, pairs arrive already split and each half passes through the
        // other branch.
        if (c > 0xFFFF && c <= 0x10FFFF) {
            const uint32_t v = c - 0x10000;
            unit(0xD800 | (v >> 10));
            unit(0xDC00 | (v & 0x3FF));
        } else {
            // Beyond Unicode: the replacement character.
            unit(c > 0xFFFF ? 0xFFFD : c);
        }
    }
    return bytes;
}

// The size goes along with the pointer because UTF-16 text contains zero bytes: "A" is 00 41.
CDPKObjectHandle DLMakeByteString(CPDFParser* parser, const std::string& bytes)
{
    return COLString::Create(parser, false, 0, 0, reinterpret_cast<const uint8_t*>(bytes.data()),
                             static_cast<int32_t>(bytes.size()));
}

CDPKObjectHandle DLMakeTextString(CPDFParser* parser, const std::wstring& text)
{
    return DLMakeByteString(parser, DLEncodeTextString(text));
}

void DLReadBorderStyle(const CDPKObjectHandle& bs, double* width, DLDash* dash)
{
    const COLDict* dict = AnnotValueDictOf(bs);
    if (!dict)
        return;
    double value = 0;
    if (DLReadNumber(dict->Get("W"), &value))
        *width = value;
    // A missing S also takes the other branch and removes the pattern.
    if (AnnotValueIsName(dict->Get("S"), "D")) {
        const CDPKObjectHandle pattern = dict->Get("D");
        // Tested here because DLReadDashArray would reset the pattern for a D that is not an
        // array, and the caller's pattern is to be kept.
        if (AnnotValueArrayOf(pattern))
            DLReadDashArray(pattern, dash);
    } else {
        dash->reset();
    }
}

void DLReadBorderEffect(const CDPKObjectHandle& be, uint8_t* style, double* intensity)
{
    if (const COLDict* dict = AnnotValueDictOf(be)) {
        *style = AnnotValueIsName(dict->Get("S"), "C") ? kDLBorderEffectCloudy : kDLBorderEffectNone;
        double value = 0;
        if (DLReadNumber(dict->Get("I"), &value))
            *intensity = value;
    }
    *intensity = std::clamp(*intensity, 0.0, 2.0);
}

void DLWriteBorderEffect(CPDFParser* parser, COLDict* dict, uint8_t style, double intensity)
{
    if (!dict)
        return;
    // The low bit alone decides, and kDLBorderEffectCloudy is that bit.
    if ((style & 1) == 0) {
        dict->Remove("BE");
        return;
    }
    // A new dictionary takes the place of an earlier BE, so other entries of the old one are not
    // carried over.
    CDPKObjectHandle effect = COLDict::Create(parser, false, 0, 0);
    auto* entries = static_cast<COLDict*>(effect.GetObject());
    entries->Set("S", DLMakeName(parser, "C"));
    entries->Set("I", CDPKObjectHandle::Real(intensity));
    dict->Set("BE", effect);
}

const char* DLLineEndingName(int32_t code)
{
    return code >= 0 && code < kDLEndingCount ? kDLEndingNames[code] : kDLEndingNames[kDLEndingNone];
}

void DLReadLineEndings(const CDPKObjectHandle& array, int32_t* start, int32_t* end)
{
    *start = kDLEndingNone;
    *end = kDLEndingNone;
    const COLArray* items = AnnotValueArrayOf(array);
    if (!items || items->GetCount() != 2)
        return;
    // Matches the whole name, case included: [/Circle /circle] reads as 2 and 0. The casts give
    // the returns one type, int32_t, which the lambda's deduced return type needs.
    auto code = [](const CDPKObjectHandle& name) {
        if (!name.IsName())
            return int32_t(kDLEndingNone);
        for (int32_t i = 0; i < kDLEndingCount; ++i)
            if (std::strcmp(name.GetName(), kDLEndingNames[i]) == 0)
                return i;
        return int32_t(kDLEndingNone);
    };
    *start = code(items->GetAt(0));
    *end = code(items->GetAt(1));
}

void DLWriteLineEndings(CPDFParser* parser, COLDict* dict, int32_t start, int32_t end)
{
    if (!dict)
        return;
    // One None is not enough to drop the key: the reader wants two elements, so codes 0 and 2 are
    // written as [/None /Circle].
    if (start == kDLEndingNone && end == kDLEndingNone) {
        dict->Remove("LE");
        return;
    }
    CDPKObjectHandle array = COLArray::Create(parser, false, 0, 0);
    auto* items = static_cast<COLArray*>(array.GetObject());
    items->Add(DLMakeName(parser, DLLineEndingName(start)));
    items->Add(DLMakeName(parser, DLLineEndingName(end)));
    dict->Set("LE", array);
}

// An empty array passes the length test and gives no quads; 16 numbers give two.
void DLReadQuadPoints(const CDPKObjectHandle& array, std::vector<DLQuad>* quads)
{
    quads->clear();
    const COLArray* items = AnnotValueArrayOf(array);
    if (!items || items->GetCount() % 8 != 0)
        return;
    for (int32_t i = 0; i < items->GetCount(); i += 8) {
        DLQuad quad{};
        for (int32_t k = 0; k < 8; ++k) {
            if (!DLReadNumber(items->GetAt(i + k), &quad[size_t(k)])) {
                // One bad element also discards the quads finished before it.
                quads->clear();
                return;
            }
        }
        quads->push_back(quad);
    }
}

void DLWriteQuadPoints(CPDFParser* parser, COLDict* dict, const std::vector<DLQuad>& quads)
{
    if (!dict || quads.empty())
        return;
    // The quads are laid end to end without separators; the reader finds them again by counting
    // eights.
    std::vector<double> values;
    for (const DLQuad& quad : quads)
        values.insert(values.end(), quad.begin(), quad.end());
    dict->Set("QuadPoints", DLMakeRealArray(parser, values.data(), values.size()));
}

void DLReadCallout(const CDPKObjectHandle& array, std::vector<DPKPos>* points)
{
    const COLArray* items = AnnotValueArrayOf(array);
    if (!items || (items->GetCount() != 4 && items->GetCount() != 6))
        return;
    // The points are replaced only after the last pair has been read. Six elements give three
    // points, from the pairs at 0, 2 and 4.
    std::vector<DPKPos> read;
    for (int32_t i = 0; i + 1 < items->GetCount(); i += 2) {
        DPKPos point;
        if (!DLReadNumber(items->GetAt(i), &point.x) || !DLReadNumber(items->GetAt(i + 1), &point.y)) {
            points->clear();
            return;
        }
        read.push_back(point);
    }
    *points = std::move(read);
}

std::string DLAsciiText(const std::wstring& text)
{
    std::string bytes;
    // Gives one byte for each wchar_t, so positions are kept. A zero character becomes "?" as
    // well.
    for (const wchar_t ch : text)
        bytes += (ch > 0 && ch < 0x80) ? static_cast<char>(ch) : '?';
    return bytes;
}
