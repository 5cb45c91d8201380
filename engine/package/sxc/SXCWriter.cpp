/*
 * Two writers take the same calls for documents, elements, attributes and values.
 * CTextStreamXMLWriter builds escaped UTF-8 XML in a buffer and passes it to its output stream in
 * pieces; CSAXEventXMLWriter passes events to a content handler and keeps booleans and numbers
 * typed. Both depend on the caller's order: attributes directly after StartElement, an attribute's
 * value between StartAttribute and EndAttribute, and one EndElement for each StartElement. Between
 * calls the first remembers whether a start tag is still open, the second which attribute awaits
 * its value and how deep it is in a skipped element.
 */
#include "package/sxc/SXCWriter.h"

#include "foundation/NumberText.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCText.h"
#include "package/xml/SAXReader.h"
#include "package/xml/XMLText.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Output is handed to the stream in pieces of about this size.
constexpr size_t kPendingLimit = 65536;

// The replacement of one of the five escaped characters, or of white space
// that a reader would not give back (see WhiteSpaceReference), or null.
const char* EscapeOf(uint32_t c, bool inAttribute)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    default:
        return WhiteSpaceReference(c, inAttribute);
    }
}

// Gives the number of characters before the first 0 or, when length is not negative, at most
// length. A given length thus never reads past that many characters.
size_t LengthOf(const wchar_t* text, int32_t length)
{
    if (!text)
        return 0;
    if (length < 0)
        return std::wcslen(text);
    size_t n = 0;
    while (n < static_cast<size_t>(length) && text[n])
        ++n;
    return n;
}

// Bytes in the locale's code page as 32-bit characters; false when the
// conversion fails.
bool WidenLocale(const char* bytes, size_t count, std::wstring& out)
{
    // Room for one character per input byte is enough, since a code page uses at least one byte
    // per character. What the converter leaves of outLeft then gives the real length: 4 bytes in
    // and 8 bytes left of 16 make 2 characters.
    out.assign(count + 1, L'\0');
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    char* outBytes = reinterpret_cast<char*>(out.data());
    size_t outLeft = count * sizeof(wchar_t);
    if (SXCConvert(kSXCLocaleToWide, &in, &inLeft, &outBytes, &outLeft) == static_cast<size_t>(-1) || inLeft)
        return false;
    out.resize((count * sizeof(wchar_t) - outLeft) / sizeof(wchar_t));
    return true;
}

}  // namespace

// ---- CTextStreamXMLWriter ----------------------------------------------------------

CTextStreamXMLWriter::~CTextStreamXMLWriter()
{
    // Sends what is still buffered when EndDocument was not called, so the output object must
    // outlive the writer.
    FlushPending();
}

void CTextStreamXMLWriter::FlushPending()
{
    if (m_output && !m_pending.empty())
        m_output->Write(m_pending.data(), static_cast<int64_t>(m_pending.size()));
    // Emptied even without an output, so that the buffer cannot grow without end.
    m_pending.clear();
}

void CTextStreamXMLWriter::Put(const char* bytes, size_t count)
{
    // The bytes are appended before the size is tested, so a piece can exceed the limit: 65530
    // waiting bytes plus 20 go out as one write of 65550.
    m_pending.append(bytes, count);
    if (m_pending.size() >= kPendingLimit)
        FlushPending();
}

void CTextStreamXMLWriter::PutName(const wchar_t* name)
{
    if (!name)
        return;
    std::string utf8;
    AppendUTF8(utf8, name, std::wcslen(name));
    Put(utf8.data(), utf8.size());
}

// The ">" of a start tag is held back until content, a child or the end tag arrives, because
// attributes may still follow the name.
void CTextStreamXMLWriter::CloseStartTag()
{
    if (m_startTagOpen) {
        Put(">", 1);
        m_startTagOpen = false;
    }
}

void CTextStreamXMLWriter::StartDocument()
{
    // Output still waiting from an earlier document is dropped, not written.
    m_pending.clear();
    m_startTagOpen = false;
    m_inAttribute = false;
    if (m_output)
        m_output->Create();
    Put(kDeclaration, sizeof kDeclaration - 1);
}

void CTextStreamXMLWriter::EndDocument()
{
    FlushPending();
    if (m_output)
        m_output->Flush();
}

void CTextStreamXMLWriter::StartElement(const wchar_t* name)
{
    CloseStartTag();
    Put("<", 1);
    PutName(name);
    m_startTagOpen = true;
}

void CTextStreamXMLWriter::EndElement(const wchar_t* name)
{
    // An element without content is therefore written as a start and an end tag, never in the
    // short form.
    CloseStartTag();
    Put("</", 2);
    PutName(name);
    Put(">", 1);
}

void CTextStreamXMLWriter::StartAttribute(const wchar_t* name)
{
    Put(" ", 1);
    PutName(name);
    Put("=\"", 2);
    m_inAttribute = true;
}

void CTextStreamXMLWriter::EndAttribute()
{
    Put("\"", 1);
    m_inAttribute = false;
}

void CTextStreamXMLWriter::WriteText(const wchar_t* text, int32_t length)
{
    // An attribute's value lies inside the start tag, which must stay open for it. Content closes
    // the tag even when the text is empty or null.
    if (!m_inAttribute)
        CloseStartTag();
    const size_t n = LengthOf(text, length);
    std::string run;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (const char* escape = EscapeOf(c, m_inAttribute)) {
            run.append(escape);
            continue;
        }
        // A character that has no UTF-8 form is left out.
        AppendUTF8(run, text + i, 1);
    }
    Put(run.data(), run.size());
}

void CTextStreamXMLWriter::WriteNarrowText(const char* text, int32_t length)
{
    if (!m_inAttribute)
        CloseStartTag();
    if (!text)
        return;
    size_t n = 0;
    while ((length < 0 || n < static_cast<size_t>(length)) && text[n])
        ++n;
    size_t i = 0;
    while (i < n) {
        if (const char* escape = EscapeOf(static_cast<unsigned char>(text[i]), m_inAttribute)) {
            Put(escape, std::strlen(escape));
            ++i;
            continue;
        }
        // Gathers the longest run without escapes, so that a multi-byte character is converted in
        // one piece. For "a<b" this gives the run "a", the escape and the run "b".
        size_t j = i;
        bool ascii = true;
        while (j < n && !EscapeOf(static_cast<unsigned char>(text[j]), m_inAttribute)) {
            ascii = ascii && static_cast<unsigned char>(text[j]) < 0x80;
            ++j;
        }
        // ASCII bytes are taken as the same in the code page and in UTF-8 and skip the conversion.
        // A run that fails to convert is left out, while the text around it is still written.
        if (ascii) {
            Put(text + i, j - i);
        } else {
            std::wstring wide;
            std::string utf8;
            if (WidenLocale(text + i, j - i, wide) && AppendUTF8(utf8, wide.data(), wide.size()))
                Put(utf8.data(), utf8.size());
        }
        i = j;
    }
}

void CTextStreamXMLWriter::WriteBool(bool value)
{
    WriteNarrowText(value ? "true" : "false", -1);
}

void CTextStreamXMLWriter::WriteInt(int32_t value)
{
    // Digits and sign are plain ASCII, so the text takes the path without conversion.
    WriteNarrowText(IntegerText(value).c_str(), -1);
}

void CTextStreamXMLWriter::WriteDouble(double value)
{
    WriteNarrowText(TrimmedFixedText(value, 6).c_str(), -1);
}

// ---- CSAXEventXMLWriter ----------------------------------------------------------

void CSAXEventXMLWriter::StartDocument()
{
    if (m_content)
        m_content->StartDocument();
}

void CSAXEventXMLWriter::EndDocument()
{
    if (m_content)
        m_content->EndDocument();
}

void CSAXEventXMLWriter::StartElement(const wchar_t* name)
{
    if (!m_content)
        return;
    // Inside a refused element only the depth is counted. If the handler refuses a, and a contains
    // b, the depth goes 1, 2, 1, 0, and neither b nor the end of a is reported.
    if (m_skipDepth >= 1) {
        ++m_skipDepth;
        return;
    }
    if (m_content->StartElement(name) != 0)
        m_skipDepth = 1;
}

void CSAXEventXMLWriter::EndElement(const wchar_t* name)
{
    if (!m_content)
        return;
    if (m_skipDepth < 1)
        m_content->EndElement(name);
    else
        --m_skipDepth;
}

void CSAXEventXMLWriter::StartAttribute(const wchar_t* name)
{
    if (!Active())
        return;
    // The name is copied because the handler hears of the attribute only when its value arrives.
    m_attributeName = name ? name : L"";
    m_attributePending = true;
}

void CSAXEventXMLWriter::EndAttribute()
{
    if (!Active())
        return;
    // No value came, so the attribute is reported with empty text instead of being lost.
    if (m_attributePending) {
        XMLSAXValue value;
        value.type = XMLSAXValue::kText;
        value.text = L"";
        m_attributePending = false;
        m_content->Attribute(m_attributeName.c_str(), value);
    }
    m_attributePending = false;
}

// Sends a value as the waiting attribute or, when none waits, as character content. It uses
// m_content unchecked, so callers test Active() first.
void CSAXEventXMLWriter::Deliver(const XMLSAXValue& value)
{
    if (m_attributePending) {
        m_attributePending = false;
        m_content->Attribute(m_attributeName.c_str(), value);
    } else {
        m_content->Characters(value);
    }
}

void CSAXEventXMLWriter::WriteText(const wchar_t* text, int32_t length)
{
    if (!Active())
        return;
    XMLSAXValue value;
    value.type = XMLSAXValue::kText;
    if (!text || length == 0) {
        value.text = L"";
        Deliver(value);
        return;
    }
    // The text must be terminated even when a length is given, because its full length is measured
    // here. Text used whole is passed on without a copy.
    const size_t whole = std::wcslen(text);
    if (length < 0 || static_cast<size_t>(length) >= whole) {
        value.text = text;
        Deliver(value);
        return;
    }
    // The value points into this local copy, which is gone after Deliver returns; a handler that
    // keeps the text has to copy it.
    const std::wstring part(text, static_cast<size_t>(length));
    value.text = part.c_str();
    Deliver(value);
}

void CSAXEventXMLWriter::WriteNarrowText(const char* text, int32_t length)
{
    if (!Active())
        return;
    // -1 means up to the zero byte, as for every writer; any other length
    // below 1 gives an empty text.
    if (!text || length == 0 || length < -1) {
        WriteText(L"", 0);
        return;
    }
    size_t n = 0;
    while ((length < 0 || n < static_cast<size_t>(length)) && text[n])
        ++n;
    std::wstring wide;
    // A failed conversion still delivers an empty text, so a waiting attribute gets its value.
    if (!WidenLocale(text, n, wide))
        wide.clear();
    // The bytes were cut at the first zero, so the widened text can be passed on up to its
    // terminator.
    WriteText(wide.c_str(), -1);
}

void CSAXEventXMLWriter::WriteBool(bool flag)
{
    if (!Active())
        return;
    XMLSAXValue value;
    value.type = XMLSAXValue::kBool;
    value.boolean = flag;
    Deliver(value);
}

void CSAXEventXMLWriter::WriteInt(int32_t number)
{
    if (!Active())
        return;
    XMLSAXValue value;
    value.type = XMLSAXValue::kInt;
    // The number itself is handed over; turning it into text is left to the handler.
    value.integer = number;
    Deliver(value);
}

void CSAXEventXMLWriter::WriteDouble(double number)
{
    if (!Active())
        return;
    XMLSAXValue value;
    value.type = XMLSAXValue::kDouble;
    value.number = number;
    Deliver(value);
}
