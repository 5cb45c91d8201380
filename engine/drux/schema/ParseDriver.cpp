/*
 * Drives the schema nodes from a stream of SAX events and builds the object tree that they
 * describe. Each open element has a frame with its node, its value and the Seen bits. A start
 * event pushes a frame, attributes and text fill the value on top, and an end event checks it,
 * links it into the frame below and pops it. The public events go through RunEvent, which puts off
 * a Finish requested by a hook. Ordinary failures return a code, while those that make going on
 * pointless throw CXPLParseAbort. The root value stays with the caller throughout.
 */
#include "drux/schema/ParseDriver.h"

#include "drux/schema/ParseLog.h"
#include "drux/schema/SchemaNodes.h"

#include <new>
#include <string>

namespace {

// Also the smallest capacity that EnsureFrameRoom asks for.
constexpr size_t kInitialFrames = 32;
constexpr int kNoFrameArray = 8;

const char* const kInvalidFormat = "Invalid XML format. Parsing can't be continued.";
const char* const kRootFailed = "Failed to parse root element.";
const char* const kTooDeep = "XML elements are nested too deeply. Parsing can't be continued.";

// Tab, line feed, carriage return and space, the four white space characters of XML. A no-break
// space counts as content.
bool IsXMLBlank(wchar_t ch)
{
    return ch == 9 || ch == 10 || ch == 13 || ch == 32;
}

bool IsBlankText(const wchar_t* text)
{
    if (text == nullptr)
        return true;
    for (; *text != 0; ++text) {
        if (!IsXMLBlank(*text))
            return false;
    }
    return true;
}

}  // namespace

CXPLParserSAXHandler::CXPLParserSAXHandler(CXPLXMLElementParser* root, void* rootValue,
                                           CXPLParseLog* log)
    : Log(log),
      Finished(false),
      Finishing(false),
      FinishRequested(false),
      InEvent(0),
      Root(root),
      RootValue(rootValue)
{
    // A failed reserve leaves the capacity at 0, which is the sign that StartDocument looks for
    // before it tries again.
    try {
        Frames.reserve(kInitialFrames);
    } catch (const std::bad_alloc&) {
        // StartDocument reports it.
    }
}

// An abort can leave frames behind, and their values are not yet linked into any parent.
CXPLParserSAXHandler::~CXPLParserSAXHandler()
{
    DropOpenValues();
}

// The value one frame below the top, or null while the root is the only open element. Hooks must
// therefore run while their own frame is still pushed.
void* CXPLParserSAXHandler::ParentValue() const
{
    return Frames.size() >= 2 ? Frames[Frames.size() - 2].Value : nullptr;
}

void CXPLParserSAXHandler::EnsureFrameRoom()
{
    // Made before a child's value exists, so that a failing growth cannot
    // strand a value outside every frame.
    if (Frames.size() == Frames.capacity())
        Frames.reserve(Frames.capacity() < kInitialFrames ? kInitialFrames : Frames.capacity() * 2);
}

// Builds a path such as /Document/Page from the open frames, outermost first. It has to run before
// the failing frame is popped, or the path would end at the parent.
void CXPLParserSAXHandler::RecordXPath()
{
    if (Log == nullptr || !Log->IsEnabled())
        return;
    std::wstring path;
    for (const XPLParseFrame& frame : Frames) {
        path += L'/';
        if (const wchar_t* name = frame.Node->GetName())
            path += name;
    }
    Log->SetXPath(path.c_str());
}

// Never returns. The events rely on this, since Current() needs at least one frame.
void CXPLParserSAXHandler::AbortNoElement()
{
    if (Log != nullptr && Log->IsEnabled())
        Log->AddError(kXPLDiagNotWellFormed, nullptr);
    RecordXPath();
    throw CXPLParseAbort(kInvalidFormat);
}

void CXPLParserSAXHandler::DropOpenValues()
{
    // Goes from the innermost frame outwards. The frame is popped before the test, so an empty
    // stack means that the root was just removed: with three frames open, two values are
    // destroyed.
    while (!Frames.empty()) {
        XPLParseFrame frame = Frames.back();
        Frames.pop_back();
        // The root's value belongs to the caller of the parse.
        if (!Frames.empty())
            frame.Node->DestroyValue(&frame.Value);
    }
}

int CXPLParserSAXHandler::StartDocument()
{
    if (Finished)
        return 0;
    if (Frames.capacity() == 0) {
        try {
            Frames.reserve(kInitialFrames);
        } catch (const std::bad_alloc&) {
            return kNoFrameArray;
        }
    }
    return 0;
}

int CXPLParserSAXHandler::StartElementEvent(const wchar_t* name)
{
    if (name == nullptr)
        name = L"";
    if (Frames.empty()) {
        // The first element must carry the root's name. No frame exists yet, so the recorded path
        // is empty.
        if (Root == nullptr || !XPLSameName(name, Root->GetName())) {
            if (Log != nullptr && Log->IsEnabled())
                Log->AddError(kXPLDiagInvalidRoot, nullptr);
            RecordXPath();
            throw CXPLParseAbort(kInvalidFormat);
        }
        EnsureFrameRoom();
        Frames.push_back({Root, RootValue, 0});
    } else {
        if (Frames.size() >= kXPLMaxParseDepth) {
            // Input-driven nesting is bounded: the model below is walked and
            // destroyed recursively.
            if (Log != nullptr && Log->IsEnabled())
                Log->AddError(kXPLDiagElementError, name);
            RecordXPath();
            throw CXPLParseAbort(kTooDeep);
        }
        // Growing moves the frames, so it also has to happen before the reference to the current
        // frame is taken.
        EnsureFrameRoom();
        XPLParseFrame& current = Current();
        CXPLXMLElementParser* child = nullptr;
        void* childValue = nullptr;
        const int rc =
            current.Node->StartChild(name, current.Value, &child, &childValue, &current.Seen, Log);
        // The child has no frame yet, so DropOpenValues would not find its value; it has to be
        // destroyed here.
        if (rc != 0) {
            if (child != nullptr)
                child->DestroyValue(&childValue);
            RecordXPath();
            return XPLSiteCode(rc, kXPLDriverChildLookupFailed);
        }
        if (child == nullptr) {
            RecordXPath();
            return kXPLDriverChildRefused;
        }
        Frames.push_back({child, childValue, 0});
    }

    // The frame is pushed first, so that ParentValue gives the enclosing value to the start hook.
    XPLParseFrame& opened = Current();
    const int rc = opened.Node->RunStartHook(ParentValue(), opened.Value, Log);
    if (rc != 0) {
        RecordXPath();
        XPLParseFrame frame = Frames.back();
        Frames.pop_back();
        if (!Frames.empty())
            frame.Node->DestroyValue(&frame.Value);
        return kXPLDriverStartHookFailed;
    }
    return 0;
}

int CXPLParserSAXHandler::AttributeEvent(const wchar_t* name, const XMLSAXValue& value)
{
    if (Frames.empty())
        AbortNoElement();
    if (name == nullptr)
        name = L"";
    XPLParseFrame& current = Current();
    // Seen collects what has occurred in this element; EndElementEvent hands it to the checks for
    // required attributes and children.
    const int rc = current.Node->ParseAttribute(name, value, current.Value, &current.Seen, Log);
    if (rc != 0) {
        RecordXPath();
        return XPLSiteCode(rc, kXPLDriverAttributeFailed);
    }
    return 0;
}

int CXPLParserSAXHandler::CharactersEvent(const XMLSAXValue& value)
{
    if (Frames.empty())
        AbortNoElement();
    XPLParseFrame& current = Current();
    // Drops the indentation between child elements. Other text still reaches ParseText, which
    // decides whether it is an error.
    if (!current.Node->AcceptsText() && value.type == XMLSAXValue::kText && IsBlankText(value.text))
        return 0;
    const int rc = current.Node->ParseText(value, current.Value, Log);
    if (rc != 0) {
        RecordXPath();
        return XPLSiteCode(rc, kXPLDriverTextFailed);
    }
    return 0;
}

int CXPLParserSAXHandler::EndElementEvent(const wchar_t* name)
{
    if (Frames.empty())
        AbortNoElement();
    if (name == nullptr)
        name = L"";

    // These are copies, so they do not depend on the frame array while the checks and the hook
    // run.
    CXPLXMLElementParser* node = Current().Node;
    void* value = Current().Value;
    const uint32_t seen = Current().Seen;
    // Each step runs only if the one before succeeded, so the end hook never sees an element that
    // lacks a required part.
    int rc = node->CheckRequiredAttributes(value, seen, Log);
    if (rc == 0)
        rc = node->CheckRequiredChildren(value, seen, Log);
    if (rc == 0)
        rc = node->RunEndHook(ParentValue(), value, Log);

    // A failing root ends the parse by an exception; a failing inner element is removed with its
    // value and gives a code.
    if (rc != 0) {
        RecordXPath();
        if (Frames.size() == 1)
            throw CXPLParseAbort(kRootFailed);
        XPLParseFrame frame = Frames.back();
        Frames.pop_back();
        frame.Node->DestroyValue(&frame.Value);
        return kXPLDriverEndFailed;
    }
    // The root has no parent to be linked into.
    if (Frames.size() == 1) {
        Frames.pop_back();
        return 0;
    }

    XPLParseFrame& parent = Frames[Frames.size() - 2];
    rc = parent.Node->EndChild(name, parent.Value, node, value, &parent.Seen, Log);
    if (rc != 0) {
        RecordXPath();
        XPLParseFrame frame = Frames.back();
        Frames.pop_back();
        // A refused link has destroyed the value already; a mismatched end
        // tag has left it here.
        if (!XPLSameName(name, frame.Node->GetName()))
            frame.Node->DestroyValue(&frame.Value);
        return kXPLDriverLinkFailed;
    }
    // The link has taken care of the value, so only the frame goes.
    Frames.pop_back();
    return 0;
}

// Each event runs as one step. A Finish asked for by a hook during the step
// is carried out once the step is complete, so that the element whose hook
// asked is ended once and its value is never dropped under its own hook.
class CXPLParserSAXHandler::EventScope {
public:
    // Counting in a constructor and destructor keeps InEvent right when an event throws; a count
    // left above 0 would make every later Finish merely a request.
    explicit EventScope(CXPLParserSAXHandler& handler) : m_handler(handler) { ++m_handler.InEvent; }
    ~EventScope() { --m_handler.InEvent; }

private:
    CXPLParserSAXHandler& m_handler;
};

template <typename Event>
int CXPLParserSAXHandler::RunEvent(Event event)
{
    // After Finish, late events are ignored and count as success.
    if (Finished)
        return 0;
    int rc;
    {
        EventScope scope(*this);
        rc = event();
    }
    // Only the outermost event may carry out the request. If the event threw, this point is not
    // reached.
    if (FinishRequested && InEvent == 0) {
        FinishRequested = false;
        Finish();
    }
    return rc;
}

int CXPLParserSAXHandler::StartElement(const wchar_t* name)
{
    return RunEvent([&] { return StartElementEvent(name); });
}

int CXPLParserSAXHandler::Attribute(const wchar_t* name, const XMLSAXValue& value)
{
    return RunEvent([&] { return AttributeEvent(name, value); });
}

int CXPLParserSAXHandler::Characters(const XMLSAXValue& value)
{
    return RunEvent([&] { return CharactersEvent(value); });
}

int CXPLParserSAXHandler::EndElement(const wchar_t* name)
{
    return RunEvent([&] { return EndElementEvent(name); });
}

int CXPLParserSAXHandler::EndDocument()
{
    if (Finished)
        return 0;
    // Elements still open here mean that the parse ended abnormally.
    if (!Finishing)
        DropOpenValues();
    return 0;
}

// Closes all open elements as if their end tags had arrived. Called from a hook, it only leaves a
// request for RunEvent.
int CXPLParserSAXHandler::Finish()
{
    if (Finished || Finishing)
        return 0;
    if (InEvent > 0) {
        FinishRequested = true;
        return 0;
    }
    Finishing = true;
    try {
        // Each round removes one frame or throws, so the loop ends. Passing the node's own name
        // makes the end tag match.
        while (!Frames.empty())
            EndElement(Current().Node->GetName());
    } catch (...) {
        // Cleared so that a later EndDocument drops the frames that are left.
        Finishing = false;
        throw;
    }
    EndDocument();
    // Set only after the loop, because RunEvent ignores events once Finished is true.
    Finished = true;
    Finishing = false;
    return 0;
}
