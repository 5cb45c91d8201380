// The parse driver: a SAX content handler that reads the events of one XML
// part against a schema tree and fills the object given for the part's root.
//
// The driver keeps one frame per open element (its node, its value and the
// mask of its nodes already read) and hands each event to the node of the
// current element. Irregularities are recorded in the parse log and skipped;
// the part fails (an exception that the SAX reader turns into its generic
// failure) only when the root element is wrong or fails its own checks, an
// event arrives with no element open, the elements nest deeper than
// kXPLMaxParseDepth, or memory runs out.
//
// Every value that a factory creates is committed or destroyed exactly once.
// When a parse ends with elements still open (malformed XML, an exception),
// their values are destroyed innermost first; the root object always stays
// with the caller.
#pragma once

#include "package/xml/SAXReader.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

class CXPLParseLog;
class CXPLXMLElementParser;

// Result codes of the driver's call sites.
enum : int {
    kXPLDriverAttributeFailed = 21070072,
    kXPLDriverChildLookupFailed = 21070108,
    kXPLDriverChildRefused = 21070110,
    kXPLDriverStartHookFailed = 21070125,
    kXPLDriverTextFailed = 21070170,
    kXPLDriverEndFailed = 21070220,
    kXPLDriverLinkFailed = 21070235,
};

// The most elements that may be open at once; a deeper element fails the part.
constexpr uint32_t kXPLMaxParseDepth = 256;

// Thrown out of an event to end the parse of the part.
class CXPLParseAbort : public std::runtime_error {
public:
    explicit CXPLParseAbort(const char* message) : std::runtime_error(message) {}
};

struct XPLParseFrame {
    CXPLXMLElementParser* Node;
    void* Value;
    uint32_t Seen;
};

class CXPLParserSAXHandler : public CEosXMLSAXContentHandler, public CEosXMLSAXErrorHandler {
public:
    // The log may be null. The root node and root value are not owned.
    CXPLParserSAXHandler(CXPLXMLElementParser* root, void* rootValue, CXPLParseLog* log);
    ~CXPLParserSAXHandler() override;
    CXPLParserSAXHandler(const CXPLParserSAXHandler&) = delete;
    CXPLParserSAXHandler& operator=(const CXPLParserSAXHandler&) = delete;

    int StartDocument() override;
    int Attribute(const wchar_t* name, const XMLSAXValue& value) override;
    // A non-zero answer tells the reader to skip the element.
    int StartElement(const wchar_t* name) override;
    int Characters(const XMLSAXValue& value) override;
    int EndElement(const wchar_t* name) override;
    int EndDocument() override;

    // Ends every open element as if its end tag had come, innermost first,
    // then the document; every later event is ignored. Called from inside an
    // event (by a hook), it takes effect as soon as that event is complete.
    // A second call, or a call from inside the events that it causes, does
    // nothing. The root's failure ends the part as in EndElement.
    int Finish();

    bool IsFinished() const { return Finished; }
    uint32_t GetDepth() const { return static_cast<uint32_t>(Frames.size()); }

private:
    class EventScope;
    int StartElementEvent(const wchar_t* name);
    int AttributeEvent(const wchar_t* name, const XMLSAXValue& value);
    int CharactersEvent(const XMLSAXValue& value);
    int EndElementEvent(const wchar_t* name);
    // Runs one event (unless finished) as one step, then a Finish that a
    // hook asked for during it.
    template <typename Event>
    int RunEvent(Event event);
    XPLParseFrame& Current() { return Frames.back(); }
    void* ParentValue() const;
    void EnsureFrameRoom();
    void RecordXPath();
    [[noreturn]] void AbortNoElement();
    void DropOpenValues();

    CXPLParseLog* Log;
    std::vector<XPLParseFrame> Frames;
    bool Finished;
    bool Finishing;
    bool FinishRequested;
    uint32_t InEvent;
    CXPLXMLElementParser* Root;
    void* RootValue;
};
