/*
 * Writes an XML document piece by piece to a stream, as UTF-8 or UTF-16 little-endian.
 * StartDocument must succeed first; then elements, attributes and values follow in document order
 * until EndDocument. A start tag stays open after StartElement so that attributes can be added,
 * and the first content, child element or end of the element closes it. Values pass through
 * BeginValue and EndValue, which tell attribute values from element content, and output ends in
 * PutBytes. With sorted attributes, PutBytes collects the bytes in records until the tag closes.
 * Failures come back as numeric codes that tell the call sites apart.
 */
#include "package/xml/XMLWriter.h"

#include "foundation/CodePage.h"
#include "foundation/DKTypes.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"
#include "package/xml/XMLText.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Call-site codes of the output routines.
enum : int {
    kRecordMissing = 9991043,
    kStreamWriteFailed = 9991045,
    kWideConversionFailed = 9991076,
    kNarrowConversionFailed = 9991167,
    kEmptyElementClose = 9991214,
    kStartTagClose = 9991216,
    kSortedAttributesWrite = 9990162,
};

// The codes of one typed value: not started, closing the start tag, writing.
struct ValueSites {
    int notStarted;
    int closeTag;
    int write;
};

// Decides in WriteNarrow whether bytes can skip the character set converter. Empty input counts as
// ASCII.
bool IsAscii(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

// The value with the decimal places modulo 11, trailing fraction zeros and a
// bare point removed; the integer digits always stay.
std::string DecimalText(double value, uint32_t decimalPlaces) {
    // The modulo keeps the places within 0 to 10: 10 stays 10, while 12 becomes 1.
    return TrimmedFixedText(value, static_cast<int>(decimalPlaces % 11));
}

// "[" kind, then each component after a space, then "]": "[R 255 0 0]".
std::string ColorText(const char* kind, std::initializer_list<int64_t> components) {
    std::string text = std::string("[") + kind;
    for (int64_t c : components) text += ' ' + IntegerText(c);
    return text + "]";
}

// One attribute held back for sorting. The name is kept wide as the sort key, while the bytes are
// already in the output encoding and are later written unchanged.
struct AttributeRecord {
    std::wstring name;
    std::string bytes;  // separator, name, '="', value and closing quotation mark
};

// The stream writer behind CreateXMLSAXStreamWriter. It keeps no stack of open elements: callers
// pass the name again to EndElement and must nest the calls correctly themselves.
class CXMLSAXStreamWriter final : public IEosXMLSAXWriter {
public:
    // Opens the stream at once but only remembers whether that worked; StartDocument reports a
    // failure. A base path counts only when it is absolute, and it is taken as a file's path,
    // whose directory becomes the base.
    CXMLSAXStreamWriter(IEosStream* stream, const CUnicodeString& basePath) : m_stream(stream) {
        m_opened = stream->Open(kEosModeWrite) == kEosOK;
        if (!basePath.IsEmpty() && basePath[0] == L'/') {
            GetFileDirectory(basePath, m_base);
            if (m_base.IsEmpty() || m_base[m_base.GetLength() - 1] != L'/') m_base += L'/';
        }
    }

    // Closes the stream if the constructor opened it but does not delete it, so the stream must
    // outlive the writer.
    ~CXMLSAXStreamWriter() override {
        if (m_opened) m_stream->Close();
    }

    // Strips the base from a path below it: with base "/a/b/", "/a/b/c/d.xml" becomes "c/d.xml".
    // The base's closing slash keeps "/a/bc/d.xml" from matching. A path outside the base, or no
    // longer than it, stays as it is.
    void MakeRelativePath(CUnicodeString& path) override {
        if (m_base.IsEmpty() || path.GetLength() <= m_base.GetLength()) return;
        if (std::wcsncmp(path.GetBuffer(), m_base.GetBuffer(), m_base.GetLength()) != 0) return;
        path = path.Mid(m_base.GetLength(), path.GetLength() - m_base.GetLength());
    }

    // Unlike the constructor, this takes the path as a directory. An absolute path replaces the
    // base; a relative one extends it, so "/a/" with "b" gives "/a/b/". A relative path without an
    // existing base is ignored.
    void SetBasePath(const CUnicodeString& path) override {
        if (!path.IsEmpty() && path[0] == L'/') {
            m_base = path;
        } else if (!m_base.IsEmpty()) {
            m_base += path;
        }
        if (!m_base.IsEmpty() && m_base[m_base.GetLength() - 1] != L'/') m_base += L'/';
    }

    // Resets the state, empties the stream and writes the byte-order mark and declaration as the
    // options ask. Null options mean the defaults. It can be called again for another document,
    // which replaces what the stream held.
    int StartDocument(const EosXMLWriterOptions* options) override {
        ClearState();
        if (!m_opened) return kXMLWriterNotOpened;
        int rc = m_stream->Truncate();
        if (rc != kEosOK) return EosSiteCode(rc, 9990254);
        m_options = options ? *options : EosXMLWriterOptions();
        if (m_options.encoding > 1) {
            ClearState();
            return kXMLWriterBadEncoding;
        }
        // Set before the first output; if that output fails, Abandon clears it again, so later
        // calls answer with their not-started codes.
        m_started = true;
        const bool utf16 = m_options.encoding == 1;
        static const char kBOM8[] = "\xEF\xBB\xBF";
        static const char kBOM16[] = "\xFF\xFE";
        if (!m_options.noBOM) {
            // The mark goes through PutBytes because it is already encoded; WriteNarrow would
            // treat its bytes as locale text and convert them.
            rc = utf16 ? PutBytes(kBOM16, 2, 9990287) : PutBytes(kBOM8, 3, 9990276);
            if (rc != kEosOK) return Abandon(rc);
        }
        if (!m_options.noDeclaration) {
            // The fullEndTags option also shapes the declaration: with it the standalone part is
            // left out.
            const char* end = m_options.fullEndTags ? "\"?>" : "\" standalone=\"no\"?>";
            rc = WriteNarrow("<?xml version=\"1.0\" encoding=\"", utf16 ? 9990290 : 9990279);
            if (rc == kEosOK) rc = WriteNarrow(utf16 ? "UTF-16" : "UTF-8", utf16 ? 9990291 : 9990280);
            if (rc == kEosOK) rc = WriteNarrow(end, utf16 ? 9990292 : 9990281);
            if (rc != kEosOK) return Abandon(rc);
        }
        return kEosOK;
    }

    // Flushes the stream and ends the document whatever the flush answers. It writes no end tags,
    // so open elements must be closed before it.
    int EndDocument() override {
        if (!m_started) {
            ClearState();
            return 9990316;
        }
        int rc = EosSiteCode(m_stream->Flush(), 9990319);
        ClearState();
        return rc;
    }

    // Closes the parent's start tag if it is still open, then leaves the new tag open for
    // attributes. No colon is put between prefix and name, so a prefix must bring its own.
    int StartElement(const wchar_t* name, const wchar_t* prefix) override {
        if (!name || !*name || !m_started) return 9990341;
        int rc = CloseStartTag(9990345);
        if (rc == kEosOK) rc = WriteNarrow("<", 9990348);
        if (rc == kEosOK && prefix) rc = WriteWide(prefix, std::wcslen(prefix), 9990350);
        if (rc == kEosOK) rc = WriteWide(name, std::wcslen(name), 9990351);
        if (rc != kEosOK) return rc;
        m_startTagOpen = true;
        // Clearing the parent's flag as well does no harm, since EndElement sets it again when
        // this child ends.
        m_hasContent = false;
        return kEosOK;
    }

    int EndElement(const wchar_t* name, const wchar_t* prefix) override {
        if (!name || !*name || !m_started) return 9990367;
        int rc;
        // An element without content takes the short empty-element form unless fullEndTags is set.
        // In that case the start tag may still be open here and has to be closed before the end
        // tag is written.
        if (m_hasContent || m_options.fullEndTags) {
            rc = CloseStartTag(9990372);
            if (rc == kEosOK) rc = WriteNarrow("</", 9990373);
            if (rc == kEosOK && prefix) rc = WriteWide(prefix, std::wcslen(prefix), 9990375);
            if (rc == kEosOK) rc = WriteWide(name, std::wcslen(name), 9990376);
            if (rc == kEosOK) rc = WriteNarrow(">", 9990377);
        } else {
            rc = EosSiteCode(CloseStartTagAs("/>", kEmptyElementClose), 9990380);
        }
        if (rc != kEosOK) return rc;
        // The element just ended is content of its parent, so the parent gets a full end tag.
        m_hasContent = true;
        return kEosOK;
    }

    // Writes text with markup characters replaced. Null text counts as empty, a negative count
    // means up to the zero character, and a zero character ends the text even within count. With
    // rawText nothing is replaced and escape has no effect.
    int WriteText(const wchar_t* text, int32_t count, bool escape) override {
        if (!m_started) return 9990493;
        int rc = BeginValue(9990498);
        if (rc != kEosOK) return rc;
        static const wchar_t kNone[1] = {0};
        if (!text) text = kNone;
        size_t length = count < 0 ? std::wcslen(text) : wcsnlen(text, static_cast<size_t>(count));
        if (m_options.rawText) {
            rc = WriteWide(text, length, 9990509);
        } else {
            // Start of the characters not yet written. Unchanged characters gather into one write:
            // for "a<b" the loop writes "a" and the entity, sets run to 2, and the step after the
            // loop writes "b".
            size_t run = 0;
            for (size_t i = 0; i < length && rc == kEosOK; ++i) {
                uint32_t c = static_cast<uint32_t>(text[i]);
                const char* entity = nullptr;
                int site = 0;
                switch (c) {
                case '"': entity = "&quot;"; site = 9990539; break;
                case '&': entity = "&amp;"; site = 9990531; break;
                case '\'': entity = "&apos;"; site = 9990537; break;
                case '<': entity = "&lt;"; site = 9990533; break;
                case '>': entity = "&gt;"; site = 9990535; break;
                default: break;
                }
                std::string escapeText;
                // Doubling a literal backslash keeps it distinct from the one that starts a
                // hexadecimal escape.
                if (!entity && escape && c == '\\') {
                    entity = "\\\\";
                    site = 9990543;
                } else if (!entity && ((escape && (c == '\n' || c == '\r')) || !IsXMLChar(c))) {
                    // Only values up to 0xFFFF take the four-digit form. A larger value that XML
                    // cannot carry, such as 0x110000, becomes a space even with escape.
                    if (escape && c <= 0xFFFF) {
                        escapeText = '\\' + HexText(c, 4);
                        entity = escapeText.c_str();
                        site = 9990470;
                    } else {
                        entity = " ";
                        site = 9990541;
                    }
                } else if (!entity) {
                    // Written at the site of the text it stands in.
                    entity = WhiteSpaceReference(c, m_inAttribute);
                    site = 9990524;
                }
                // The character stays in the pending run and goes out with the next write.
                if (!entity) continue;
                if (i > run) rc = WriteWide(text + run, i - run, 9990524);
                if (rc == kEosOK) rc = WriteNarrow(entity, site);
                run = i + 1;
            }
            if (rc == kEosOK && length > run) rc = WriteWide(text + run, length - run, 9990524);
        }
        return EndValue(rc);
    }

    // The counterpart of WriteText for bytes in the locale's encoding. It replaces markup
    // characters and white space in the same way but has no backslash escapes.
    int WriteNarrowText(const char* text, int32_t length) override {
        if (!m_started) return 9990570;
        int rc = BeginValue(9990575);
        if (rc != kEosOK) return rc;
        if (!text) text = "";
        size_t n = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
        if (m_options.rawText) {
            rc = WriteNarrow(text, n, 9990586);
        } else {
            size_t run = 0;
            for (size_t i = 0; i < n && rc == kEosOK; ++i) {
                const char* entity = nullptr;
                int site = 0;
                switch (text[i]) {
                case '"': entity = "&quot;"; site = 9990617; break;
                case '&': entity = "&amp;"; site = 9990609; break;
                case '\'': entity = "&apos;"; site = 9990615; break;
                case '<': entity = "&lt;"; site = 9990611; break;
                case '>': entity = "&gt;"; site = 9990613; break;
                default:
                    entity = WhiteSpaceReference(static_cast<unsigned char>(text[i]), m_inAttribute);
                    site = 9990602;
                    // This continues the for loop, not the switch, so an ordinary byte stays in
                    // the run.
                    if (!entity) continue;
                    break;
                }
                if (i > run) rc = WriteNarrow(text + run, i - run, 9990602);
                if (rc == kEosOK) rc = WriteNarrow(entity, site);
                run = i + 1;
            }
            if (rc == kEosOK && n > run) rc = WriteNarrow(text + run, n - run, 9990602);
        }
        return EndValue(rc);
    }

    int WriteString(const CUnicodeString& text) override {
        return WriteText(text.GetBuffer(), static_cast<int32_t>(text.GetLength()), false);
    }

    // The braces here and in the typed writers below fill ValueSites in order: not started,
    // closing the start tag, writing.
    int WriteBool(bool value) override {
        return WriteValue(value ? "true" : "false", {9990639, 9990642, value ? 9990646 : 9990648});
    }

    int WriteInt(int32_t value) override {
        return WriteValue(IntegerText(value), {9990669, 9990672, 9990676});
    }

    int WriteDouble(double value) override {
        return WriteValue(DecimalText(value, m_options.decimalPlaces), {9990725, 9990728, 9990740});
    }

    int WriteLong(int64_t value) override {
        return WriteValue(IntegerText(value), {9990697, 9990700, 9990704});
    }

    int WritePos(const __DK_POS* pos) override {
        if (!pos) return kEosBadArgument;
        return WriteValue(Numbers({pos->x, pos->y}), {9990764, 9990767, 9990788});
    }

    // Six numbers in brackets; the identity matrix gives "[1 0 0 1 0 0]".
    int WriteMatrix(const __DK_MATRIX* m) override {
        if (!m) return kEosBadArgument;
        std::string text = '[' + Numbers({m->a, m->b, m->c, m->d, m->e, m->f}) + "]";
        return WriteValue(text, {9990812, 9990815, 9990838});
    }

    // Writes the corner and the size rather than two corners: x0 10, y0 20, x1 110, y1 70 gives
    // "10 20 100 50".
    int WriteBox(const __DK_BOX* box) override {
        if (!box) return kEosBadArgument;
        return WriteValue(Numbers({box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0}),
                          {9990863, 9990866, 9990887});
    }

    // Takes the components from the value's bytes in memory, last to first, and ignores the fourth
    // byte. On a little-endian machine 0x00FF8000 gives "[R 255 128 0]".
    int WriteColorBytes(uint32_t color) override {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&color);
        return WriteValue(ColorText("R", {bytes[2], bytes[1], bytes[0]}), {9990908, 9990911, 9990915});
    }

    int WriteColor(const int32_t* rgb) override {
        if (!rgb) return kEosBadArgument;
        return WriteValue(ColorText("R", {rgb[0], rgb[1], rgb[2]}), {9990936, 9990939, 9990943});
    }

    int WriteColorARGB(const int32_t* argb) override {
        if (!argb) return kEosBadArgument;
        return WriteValue(ColorText("AR", {argb[0], argb[1], argb[2], argb[3]}), {9990964, 9990967, 9990971});
    }

    // Copies bytes without replacing markup or converting the encoding, so they must already suit
    // the document. Null bytes write nothing, yet outside an attribute the start tag is closed and
    // the element counts as having content.
    int WriteRaw(const uint8_t* bytes, int32_t length) override {
        if (!m_started) return 9990993;
        int rc = BeginValue(9990996);
        if (rc != kEosOK) return rc;
        if (bytes) {
            const char* text = reinterpret_cast<const char*>(bytes);
            size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
            if (n > 0) rc = PutBytes(text, n, 9991004);
        }
        return EndValue(rc);
    }

    // Inserts a stream's content unchanged, as WriteRaw does. The source is opened here and, if
    // open, closed again on success and on failure alike.
    int WriteStream(IEosStream* stream) override {
        if (!stream) return kEosBadArgument;
        if (!m_started) return 9991022;
        int rc = BeginValue(9991025);
        if (rc != kEosOK) return rc;
        rc = EosSiteCode(stream->Open(kEosModeRead), 9991027);
        if (rc == kEosOK) {
            if (Collecting()) {
                // Sorted attributes are collected in memory, so the content
                // goes there rather than straight to the output stream.
                uint8_t* buffer = nullptr;
                int64_t length = 0;
                rc = EosSiteCode(ReadEosStreamToBuffer(stream, &buffer, &length), 9991028);
                if (rc == kEosOK) rc = PutBytes(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length), 9991028);
                // The buffer belongs to this method after the read; it starts as null, so deleting
                // it is also right when nothing was allocated.
                delete[] buffer;
            } else {
                rc = EosSiteCode(CopyEosStream(m_stream, stream, nullptr, kEosSeekCurrent,
                                               kEosSeekStart, 0, 0), 9991028);
            }
        }
        if (stream->IsOpen()) stream->Close();
        return EndValue(rc);
    }

    // Begins an attribute; the values written before EndAttribute become its value. Call it after
    // StartElement and before any content, because content closes the start tag.
    int StartAttribute(const wchar_t* name) override {
        if (!name || !*name || !m_started) return 9990397;
        m_inAttribute = true;
        // Stays set after EndAttribute until the start tag closes, so all attributes of one tag
        // are collected together.
        m_attributesPending = true;
        if (m_options.sortedAttributes) {
            try {
                // The record has to exist before the first write below, because PutBytes appends
                // to the last record.
                m_records.push_back(AttributeRecord{name, std::string()});
            } catch (...) {
                return 9990406;
            }
        }
        int rc = kEosOK;
        if (!m_options.noAttributeSeparator) rc = WriteNarrow(" ", 9990409);
        if (rc == kEosOK) rc = WriteWide(name, std::wcslen(name), 9990412);
        if (rc == kEosOK) rc = WriteNarrow("=\"", 9990413);
        return rc;
    }

    int EndAttribute() override {
        if (!m_started) {
            m_inAttribute = false;
            return 9990425;
        }
        int rc = WriteNarrow("\"", 9990428);
        m_inAttribute = false;
        return rc;
    }

private:
    // Returns to the state before StartDocument. The stream, its opened flag and the base path are
    // kept, so another document can follow.
    void ClearState() {
        m_started = false;
        m_startTagOpen = false;
        m_inAttribute = false;
        m_attributesPending = false;
        m_hasContent = false;
        m_records.clear();
        m_options = EosXMLWriterOptions();
    }

    int Abandon(int rc) {
        ClearState();
        return rc;
    }

    bool Collecting() const { return m_options.sortedAttributes && m_attributesPending; }

    // The last step of every output: bytes to the stream, or to the last
    // attribute record while sorted attributes are being collected.
    int PutBytes(const char* bytes, size_t length, int site) {
        if (length == 0) return kEosOK;
        if (Collecting()) {
            if (m_records.empty()) return kRecordMissing;
            std::string& buffer = m_records.back().bytes;
            // Grows by at least 256 bytes, since an attribute arrives in small pieces: a full
            // 40-byte buffer that needs one more byte reserves 296.
            if (buffer.capacity() - buffer.size() < length) buffer.reserve(buffer.size() + std::max<size_t>(length, 256));
            buffer.append(bytes, length);
            return kEosOK;
        }
        int rc = m_stream->Write(bytes, static_cast<int64_t>(length));
        return EosSiteCode(EosSiteCode(rc, kStreamWriteFailed), site);
    }

    // Markup, numbers and other byte text in the locale's encoding.
    int WriteNarrow(const char* text, size_t length, int site) {
        bool ascii = IsAscii(text, length);
        // ASCII bytes are the same in UTF-8, and a UTF-8 locale needs no conversion, so both go
        // out directly.
        if (m_options.encoding == 0 && (ascii || std::strcmp(GetLocaleCharset(), "UTF-8") == 0)) {
            return PutBytes(text, length, site);
        }
        // For UTF-16 each ASCII byte only needs a zero high byte: "A" becomes 41 00.
        if (ascii) {
            std::string units;
            units.reserve(length * 2);
            for (size_t i = 0; i < length; ++i) {
                units.push_back(text[i]);
                units.push_back('\0');
            }
            return PutBytes(units.data(), units.size(), site);
        }
        int converter = m_options.encoding == 0 ? kConverterLocaleToUTF8 : kConverterLocaleToUTF16;
        // Four output bytes for each input byte, and a few spare, so that one conversion call can
        // take the whole text.
        std::string out(length * 4 + 8, '\0');
        char* in = const_cast<char*>(text);
        size_t inLeft = length;
        char* outPtr = out.data();
        size_t outLeft = out.size();
        // By iconv's convention, a call without buffers returns the converter to its initial
        // state, so nothing carries over from an earlier text.
        IconvConvert(converter, nullptr, nullptr, nullptr, nullptr);
        if (static_cast<int32_t>(IconvConvert(converter, &in, &inLeft, &outPtr, &outLeft)) < 0) {
            return kNarrowConversionFailed;
        }
        // The converter lowers outLeft as it writes, so the difference is the number of bytes
        // produced.
        return PutBytes(out.data(), out.size() - outLeft, site);
    }

    int WriteNarrow(const char* text, int site) { return WriteNarrow(text, std::strlen(text), site); }
    int WriteNarrow(const std::string& text, int site) { return WriteNarrow(text.data(), text.size(), site); }

    // Wide text: UTF-8, or 16-bit units (surrogate pairs beyond the Basic
    // Multilingual Plane).
    int WriteWide(const wchar_t* text, size_t count, int site) {
        std::string out;
        if (m_options.encoding == 1) {
            AppendUTF16LE(out, text, count);
        } else if (!AppendUTF8(out, text, count)) {
            return kWideConversionFailed;
        }
        return PutBytes(out.data(), out.size(), site);
    }

    // Writes collected sorted attributes (stable order by name), then the
    // tag's closing text.
    int CloseStartTagAs(const char* closing, int closingSite) {
        // The closing text is a parameter because EndElement ends an empty element's tag
        // differently from CloseStartTag.
        if (m_options.sortedAttributes && m_attributesPending) {
            std::vector<AttributeRecord> records;
            records.swap(m_records);
            // Must be cleared before the loop: while it is set, PutBytes would append the bytes to
            // the records again instead of sending them to the stream.
            m_attributesPending = false;
            // Names compare by character value, so "B" sorts before "a"; attributes with equal
            // names keep the order of their calls.
            std::stable_sort(records.begin(), records.end(), [](const AttributeRecord& a, const AttributeRecord& b) {
                return std::wcscmp(a.name.c_str(), b.name.c_str()) < 0;
            });
            for (const AttributeRecord& record : records) {
                // The bytes were encoded when collected, so they bypass WriteNarrow, which would
                // convert them a second time.
                int rc = PutBytes(record.bytes.data(), record.bytes.size(), kSortedAttributesWrite);
                if (rc != kEosOK) return rc;
            }
        }
        m_attributesPending = false;
        m_startTagOpen = false;
        return WriteNarrow(closing, closingSite);
    }

    // Does nothing when no start tag is open, so every content method can call it without checking
    // first.
    int CloseStartTag(int site) {
        if (!m_startTagOpen) return kEosOK;
        return EosSiteCode(CloseStartTagAs(">", kStartTagClose), site);
    }

    // Outside an attribute a value is element content: the start tag closes.
    int BeginValue(int closeSite) { return m_inAttribute ? kEosOK : CloseStartTag(closeSite); }

    // Marks the element as having content even when the value was empty or failed, so empty text
    // still leads to a separate end tag. An attribute value does not count as content.
    int EndValue(int rc) {
        if (!m_inAttribute) m_hasContent = true;
        return rc;
    }

    // Shared path of the numeric, boolean, geometry and color writers. Their text holds no markup
    // characters, so it is written without replacement.
    int WriteValue(const std::string& text, ValueSites sites) {
        if (!m_started) return sites.notStarted;
        int rc = BeginValue(sites.closeTag);
        if (rc != kEosOK) return rc;
        return EndValue(WriteNarrow(text, sites.write));
    }

    // Joins the values with single spaces, each shortened by DecimalText: 1.5 and 2 give "1.5 2"
    // when at least one decimal place is set.
    std::string Numbers(std::initializer_list<double> values) const {
        std::string text;
        for (double v : values) {
            if (!text.empty()) text += ' ';
            text += DecimalText(v, m_options.decimalPlaces);
        }
        return text;
    }

    IEosStream* m_stream;
    bool m_opened = false;
    // Empty, or a directory path ending in a slash; MakeRelativePath relies on that slash.
    CUnicodeString m_base;
    EosXMLWriterOptions m_options;
    bool m_started = false;
    // True from StartElement until the tag's closing text is written.
    bool m_startTagOpen = false;
    bool m_inAttribute = false;
    bool m_attributesPending = false;
    // Describes the innermost open element, which is enough because each ended child sets it for
    // its parent.
    bool m_hasContent = false;
    // Filled only with the sortedAttributes option; holds the attributes of the one start tag that
    // is open.
    std::vector<AttributeRecord> m_records;
};

}  // namespace

// Answers null without a stream. Otherwise the caller gets a new writer to delete, even when the
// stream could not be opened; StartDocument then answers kXMLWriterNotOpened.
IEosXMLSAXWriter* CreateXMLSAXStreamWriter(IEosStream* stream, const CUnicodeString& basePath) {
    if (!stream) return nullptr;
    return new CXMLSAXStreamWriter(stream, basePath);
}
