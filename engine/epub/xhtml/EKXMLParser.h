// CEKXMLParser: the base of every XML reader of the EPUB kit (container.xml,
// the OPF package document, the NCX and the XHTML chapters). It drives expat
// over an engine stream in 1024-byte pieces (longer ones while expat holds an
// unfinished token, so that its rescans stay linear), decodes element names,
// attribute names and values and character data into 32-bit text (a
// character outside the Basic Multilingual Plane arrives as one character),
// and hands start tags, end tags and text to virtual operations.
//
// Namespace processing is off: names arrive as written, prefixes included,
// and the name helpers below deal with prefixes. No DTD and no external
// entity is ever read; expat's protection against entity expansion stays on.
//
// A document in a legacy code page that expat cannot read (GBK and its
// relatives, Big5), or one whose reader asks for it with StopWithCodePage, is
// read a second time whole (under the document cap of EntryLoader.h),
// converted to UTF-8, and its events are delivered again from the start.
//
// Not thread-safe: one object parses one document at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/UnicodeString.h"

class IEosStream;

// Result codes of Parse.
enum : int {
    kEKXMLBadStream = 5,           // the stream is null
    kEKXMLNoUTF8 = 8,              // a converted document has no UTF-8 form
    kEKXMLCannotOpen = 7222,       // the stream could not be opened for reading
    kEKXMLReadFailed = 7223,
    kEKXMLNotWellFormed = 7224,    // expat refused the document
    kEKXMLSecondParse = 51130130,  // generic failure of the second parse
    kEKXMLRewind = 51130150,
    kEKXMLEmptyDocument = 51130153,
    kEKXMLReadWhole = 51130157,
};

class CEKXMLParser {
public:
    CEKXMLParser();
    virtual ~CEKXMLParser();

    CEKXMLParser(const CEKXMLParser&) = delete;
    CEKXMLParser& operator=(const CEKXMLParser&) = delete;

    // Reads and parses a whole document. A stop asked for by the reader
    // (Stop) ends the parse with 0, whatever follows in the document. expat
    // is never told that the document has ended, so a document cut off after
    // a complete tag is not an error. A document longer than the document cap
    // of EntryLoader.h answers 7004 once the cap is passed. The stream is
    // closed at the end.
    int Parse(IEosStream* stream);

    // Records the code page (932, 936, 949, 950) in which the document must be
    // read again, stops the events of this pass and returns 1; the whole
    // document is then parsed again, converted, from its first event.
    int StopWithCodePage(int codePage);
    bool HasCodePage() const { return m_codePage != 0; }

    // Exact comparison, or with the ASCII letters folded when IgnoreCase() is
    // true. The same pointer is equal; a null and a non-null are not.
    bool NamesEqual(const wchar_t* a, const wchar_t* b);
    // True when name equals local, or ends with ":" + local (compared as in
    // NamesEqual): "opf:item" and "item" end with "item", "xitem" does not.
    bool NameEndsWith(const wchar_t* name, const wchar_t* local);
    // True, with *rest set behind the colon, when name is prefix + ":" +
    // something; *rest is set to name first. False for the same pointer or a
    // null argument.
    bool SplitPrefix(const wchar_t* name, const wchar_t* prefix, const wchar_t** rest);

    // The value of the first attribute whose name is name (by pointer, or
    // compared as in NamesEqual); null when none. attributes alternate names
    // and values and end with a null name.
    virtual const wchar_t* GetAttribute(const wchar_t* const* attributes, const wchar_t* name);

protected:
    // Events; the results are not used. text is not terminated and length
    // counts characters (at least 1).
    virtual int OnStartElement(const wchar_t* name, const wchar_t* const* attributes);
    virtual int OnEndElement(const wchar_t* name);
    virtual int OnCharacterData(const wchar_t* text, int length);
    // Whether names compare without the case of ASCII letters.
    virtual bool IgnoreCase();

    // Asks that no further event be delivered for this document; Parse then
    // answers 0.
    void Stop();
    bool IsStopped() const { return m_stopped; }

private:
    struct Callbacks;

    void Prepare();
    int ParseConverted(IEosStream* stream);
    void HandleStart(const char* name, const char** attributes);
    void HandleEnd(const char* name);
    void HandleText(const char* text, int length);
    int HandleUnknownEncoding(const char* name);
    // Asks expat to suspend; used when the stop flag is set.
    void Suspend();

    void* m_parser = nullptr;          // the expat parser, kept between parses
    std::vector<char> m_readBuffer;    // one 1024-byte piece
    bool m_stopped = false;
    bool m_handlerFailed = false;      // an event could not be delivered (no memory)
    int m_codePage = 0;
    // Widened attributes of the current start tag.
    std::vector<CUnicodeString> m_attributeText;
    std::vector<const wchar_t*> m_attributePointers;
};
