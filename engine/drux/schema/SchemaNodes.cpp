/*
 * Keeps a tree of element, attribute and text nodes and uses it to turn XML events into objects.
 * While a tree is built, nodes are reference counted, each node owns the factory, writers and
 * hooks installed in it, and an added child or attribute gets an index. While a part is parsed,
 * the nodes are only read: the caller passes in the values, the log and a seen mask for each open
 * element, in which the index picks a bit. A child's value is created in StartChild, then linked
 * to its parent and committed in EndChild; the required checks read the same mask once the
 * attributes or children are through. Shared null nodes stand in for absent ones and ignore what
 * is added to them.
 */
#include "drux/schema/SchemaNodes.h"

#include "drux/schema/ParseLog.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace {

// Tested before each message, so a null log and a disabled one are both skipped without a call to
// the log.
bool Logging(const CXPLParseLog* log)
{
    return log != nullptr && log->IsEnabled();
}

// Puts a binding into its slot, destroying the one it replaces. A null node
// takes no binding: the given one is destroyed.
template <typename T>
void Install(bool nullNode, T*& slot, T* given)
{
    // The setters take ownership in every case, so a caller never has to free a binding that a
    // null node turned down.
    if (nullNode) {
        delete given;
        return;
    }
    // Installing the binding that is already there must not delete it. A null given clears the
    // slot, which is how SetTextNode removes the value writer.
    if (given != slot) {
        delete slot;
        slot = given;
    }
}

// Runs an element's hook, if it has one. A refusal is logged against the
// element and takes the code of the call site.
int RunHook(IXPLParserFuncPtr* hook, void* parentValue, void* elementValue, const wchar_t* name,
            CXPLParseLog* log, int siteCode)
{
    // An element without a hook counts as a success.
    if (hook == nullptr)
        return kXPLOK;
    // The hook is a member function of the element's value that may take the parent's value as its
    // argument, so the two are passed in the reverse of this function's order.
    const int rc = hook->Invoke(elementValue, parentValue);
    if (rc != kXPLOK) {
        if (Logging(log))
            log->AddWarning(kXPLDiagElementError, name);
        return XPLSiteCode(rc, siteCode);
    }
    return kXPLOK;
}

// Destroys a node handed to a holder that does not keep it, when nobody else
// holds it either.
void DestroyIfUnheld(CXPLXMLNodeParser* node)
{
    // Nodes are born with a count of 0, so 0 means that no handle or parent took a reference. With
    // a count of 1 or more the node is left alone and goes with its last Release.
    if (node != nullptr && !node->IsNull() && node->GetRefCount() == 0)
        delete node;
}

}  // namespace

// ---- CXPLXMLNodeParser ---------------------------------------------------

CXPLXMLNodeParser::CXPLXMLNodeParser(const wchar_t* name, uint32_t kind)
    : RefCount(0),
      Index(0),
      Name(name),
      Kind(kind),
      Factory(nullptr),
      ValueWriter(nullptr),
      LinkWriter(nullptr)
{
}

// Bindings belong to the node alone, so one binding object must not be installed in two nodes or
// in two slots.
CXPLXMLNodeParser::~CXPLXMLNodeParser()
{
    delete Factory;
    delete ValueWriter;
    delete LinkWriter;
}

// Sets or clears just the flag bit in Kind and leaves the other bits as they are.
void CXPLXMLNodeParser::SetDeprecated(bool deprecated)
{
    // The shared null nodes are never changed: sets are built concurrently.
    if (IsNull())
        return;
    if (deprecated)
        Kind |= kXPLDeprecatedFlag;
    else
        Kind &= ~static_cast<uint32_t>(kXPLDeprecatedFlag);
}

void CXPLXMLNodeParser::SetFactory(IXPLParserObjectFactory* factory)
{
    Install(IsNull(), Factory, factory);
}

void CXPLXMLNodeParser::SetValueWriter(IXPLParserDataWriter* writer)
{
    Install(IsNull(), ValueWriter, writer);
}

void CXPLXMLNodeParser::SetLinkWriter(IXPLParserDataWriter* writer)
{
    Install(IsNull(), LinkWriter, writer);
}

void CXPLXMLNodeParser::Release()
{
    // The shared null nodes keep their one reference for the life of the process.
    if (IsNull())
        return;
    // A node that was never held is deleted too: its count goes from 0 to -1. The caller must not
    // touch the node after this.
    if (--RefCount <= 0)
        delete this;
}

// AddChild and AddAttribute ask this once, when the node is added, to decide whether it also goes
// into the parent's list of required nodes.
bool CXPLXMLNodeParser::IsRequired() const
{
    const uint32_t occurrence = GetOccurrence();
    return occurrence == kXPLRequiredOnce || occurrence == kXPLRequiredRepeated;
}

bool CXPLXMLNodeParser::IsRepeatable() const
{
    const uint32_t occurrence = GetOccurrence();
    return occurrence == kXPLOptionalRepeated || occurrence == kXPLRequiredRepeated;
}

bool CXPLXMLNodeParser::IsSeenIn(uint32_t mask) const
{
    // An index outside the mask reads as not seen. The test also keeps the shift below within the
    // bits of the mask.
    if (Index < 0 || Index >= kXPLSeenMaskBits)
        return false;
    return (mask & (1u << Index)) != 0;
}

// Sets the node's bit: index 0 sets 0x1 and index 3 sets 0x8. Unlike IsSeenIn it throws for an
// index outside the mask, since a node that cannot be marked could never be recognised as a
// duplicate or as present.
void CXPLXMLNodeParser::MarkSeenIn(uint32_t* mask) const
{
    if (Index < 0 || Index >= kXPLSeenMaskBits)
        throw std::out_of_range("schema node index beyond the seen mask");
    *mask |= 1u << Index;
}

// Runs the whole life of an attribute's or text node's value in one call: create, convert the
// text, link to the parent, commit. Each Create is followed by either one Destroy or one Commit.
// The three codes tell the caller which step failed.
int CXPLXMLNodeParser::ParseValue(const XMLSAXValue& value, void* parent, int noWriterCode,
                                  int writeCode, int linkCode)
{
    // Without a factory there is no target to write to, so the text is ignored and reported as a
    // success, even if a value writer is set.
    if (Factory == nullptr)
        return kXPLOK;
    void* target = Factory->Create(parent);
    int rc = kXPLOK;
    try {
        if (ValueWriter == nullptr) {
            rc = noWriterCode;
        } else {
            // The text is converted before the link is made, so a value whose text is refused
            // never reaches the parent. For a node bound with Optional, the new T is filled first
            // and only then stored in the owner's pointer member.
            rc = ValueWriter->Write(target, &value);
            if (rc != kXPLOK) {
                rc = XPLSiteCode(rc, writeCode);
            } else if (LinkWriter != nullptr) {
                // The link writer receives the target itself, wrapped as an object value, and not
                // the text. Without a link writer the written value is committed as it is.
                const XMLSAXValue object = XPLMakeObjectValue(target);
                rc = LinkWriter->Write(parent, &object);
                if (rc != kXPLOK)
                    rc = XPLSiteCode(rc, linkCode);
            }
        }
    } catch (...) {
        // Out of memory inside a writer: the value is dropped before the
        // failure ends the part.
        Factory->Destroy(&target);
        throw;
    }
    if (rc != kXPLOK) {
        // Covers a missing writer, a refused text and a refused link alike: the value is dropped
        // and the parent does not get it.
        Factory->Destroy(&target);
        return rc;
    }
    // Comes last, because after the commit the value is no longer this function's to destroy.
    Factory->Commit(&target);
    return kXPLOK;
}

// ---- Attribute and text nodes --------------------------------------------

CXPLXMLAttributeParser::CXPLXMLAttributeParser(const wchar_t* name, uint32_t kind)
    : CXPLXMLNodeParser(name, kind)
{
}

// Here parent is the value of the element that carries the attribute; ParseAttribute passes it in.
int CXPLXMLAttributeParser::Parse(const XMLSAXValue& value, void* parent)
{
    return ParseValue(value, parent, kXPLNodeAttributeNoWriter, kXPLNodeAttributeWriteFailed,
                      kXPLNodeAttributeLinkFailed);
}

// A text node has no name, so messages about it use the name of its element, as ParseText does.
CXPLXMLTextNodeParser::CXPLXMLTextNodeParser() : CXPLXMLNodeParser(nullptr, kXPLOptionalOnce) {}

int CXPLXMLTextNodeParser::Parse(const XMLSAXValue& value, void* parent)
{
    return ParseValue(value, parent, kXPLNodeTextNoWriter, kXPLNodeTextWriteFailed,
                      kXPLNodeTextLinkFailed);
}

// ---- CXPLXMLElementParser: building ---------------------------------------

CXPLXMLElementParser::CXPLXMLElementParser(const wchar_t* name, uint32_t kind)
    : CXPLXMLNodeParser(name, kind), TextNode(nullptr), StartHook(nullptr), EndHook(nullptr)
{
}

// Gives back exactly the references that were taken when the nodes were added. The lists of
// required nodes repeat pointers from the main lists and hold no references of their own, so they
// are not walked.
CXPLXMLElementParser::~CXPLXMLElementParser()
{
    // An element that contains itself took no reference on itself, and an unheld child took none
    // either. An unheld child may already be gone, so its pointer is only compared and never
    // followed.
    for (CXPLXMLElementParser* child : Children) {
        if (child != this &&
            std::find(UnheldChildren.begin(), UnheldChildren.end(), child) == UnheldChildren.end())
            child->Release();
    }
    for (CXPLXMLAttributeParser* attribute : Attributes)
        attribute->Release();
    if (TextNode != nullptr)
        TextNode->Release();
    delete StartHook;
    delete EndHook;
}

// Appends a child and takes a reference on it, except when the child is this element: a reference
// on itself would keep the count above zero for ever.
CXPLXMLElementParser* CXPLXMLElementParser::AddChild(CXPLXMLElementParser* child)
{
    if (child == nullptr || child->IsNull())
        return this;
    // Room is made in both lists before anything changes. If memory runs out here, the exception
    // leaves the index, the count and the lists as they were, and the push_back calls below cannot
    // fail halfway.
    Children.reserve(Children.size() + 1);
    if (child->IsRequired())
        RequiredChildren.reserve(RequiredChildren.size() + 1);
    // Children and attributes draw from one numbering, so that one mask serves both. One attribute
    // followed by two children gives the indexes 0, 1 and 2, and the bits 0x1, 0x2 and 0x4. Adding
    // a shared node to another parent overwrites its index.
    child->Index = static_cast<int32_t>(Children.size() + Attributes.size());
    if (child != this)
        child->AddRef();
    Children.push_back(child);
    if (child->IsRequired())
        RequiredChildren.push_back(child);
    return this;
}

// Adds a child without a reference, for an element that encloses this one. The child has to
// outlive every parse through this element, as nothing here keeps it alive.
CXPLXMLElementParser* CXPLXMLElementParser::AddChildUnheld(CXPLXMLElementParser* child)
{
    // AddChild deals with the null nodes, and with an element that contains itself, which it
    // already adds without a reference.
    if (IsNull() || child == nullptr || child->IsNull() || child == this)
        return AddChild(child);
    UnheldChildren.reserve(UnheldChildren.size() + 1);
    Children.reserve(Children.size() + 1);
    if (child->IsRequired())
        RequiredChildren.reserve(RequiredChildren.size() + 1);
    child->Index = static_cast<int32_t>(Children.size() + Attributes.size());
    Children.push_back(child);
    // Recorded so that the destructor knows not to release this child.
    UnheldChildren.push_back(child);
    if (child->IsRequired())
        RequiredChildren.push_back(child);
    return this;
}

// Works like AddChild and continues the same numbering, so attributes and children may be added in
// any order.
CXPLXMLElementParser* CXPLXMLElementParser::AddAttribute(CXPLXMLAttributeParser* attribute)
{
    if (attribute == nullptr || attribute->IsNull())
        return this;
    Attributes.reserve(Attributes.size() + 1);
    if (attribute->IsRequired())
        RequiredAttributes.reserve(RequiredAttributes.size() + 1);
    attribute->Index = static_cast<int32_t>(Children.size() + Attributes.size());
    attribute->AddRef();
    Attributes.push_back(attribute);
    if (attribute->IsRequired())
        RequiredAttributes.push_back(attribute);
    return this;
}

// Makes the node the receiver of the element's text. It gets no index, since text is not tracked
// in the seen mask.
CXPLXMLElementParser* CXPLXMLElementParser::SetTextNode(CXPLXMLTextNodeParser* textNode)
{
    // Setting the same node again has to stop here: releasing it below could delete the node that
    // is about to be stored.
    if (textNode == nullptr || textNode->IsNull() || textNode == TextNode)
        return this;
    // The previous text node was held by this element alone; text now goes
    // to the text node only, so the element's own value writer goes too.
    if (TextNode != nullptr)
        TextNode->Release();
    TextNode = nullptr;
    SetValueWriter(nullptr);
    textNode->AddRef();
    TextNode = textNode;
    return this;
}

void CXPLXMLElementParser::SetStartHook(IXPLParserFuncPtr* hook)
{
    Install(IsNull(), StartHook, hook);
}

void CXPLXMLElementParser::SetEndHook(IXPLParserFuncPtr* hook)
{
    Install(IsNull(), EndHook, hook);
}

// Returns the first child with the name, so a second child added under an equal name is never
// reached.
CXPLXMLElementParser* CXPLXMLElementParser::FindChild(const wchar_t* name) const
{
    for (CXPLXMLElementParser* child : Children) {
        if (XPLSameName(child->GetName(), name))
            return child;
    }
    return nullptr;
}

CXPLXMLAttributeParser* CXPLXMLElementParser::FindAttribute(const wchar_t* name) const
{
    for (CXPLXMLAttributeParser* attribute : Attributes) {
        if (XPLSameName(attribute->GetName(), name))
            return attribute;
    }
    return nullptr;
}

// ---- CXPLXMLElementParser: parsing ----------------------------------------

int CXPLXMLElementParser::StartChild(const wchar_t* name, void* parentValue,
                                     CXPLXMLElementParser** child, void** childValue,
                                     uint32_t* seen, CXPLParseLog* log) const
{
    *child = nullptr;
    // An element with no declared children skips any child without a warning. The warning for an
    // unexpected element is given only where some children are declared.
    if (Children.empty())
        return kXPLOK;
    CXPLXMLElementParser* match = FindChild(name);
    // An unknown child is no failure. The caller gets kXPLOK with a null child, which tells it
    // that there is no node for the content; childValue is not written in that case.
    if (match == nullptr) {
        if (Logging(log))
            log->AddWarning(kXPLDiagUnexpectedElement, name);
        return kXPLOK;
    }
    if (match->IsDeprecated() && Logging(log))
        log->AddNotice(kXPLDiagDeprecatedElement, name);
    // The bit is set in EndChild, so only an occurrence that was completed makes the next one a
    // duplicate. An earlier child whose link was refused does not count.
    if (!match->IsRepeatable() && match->IsSeenIn(*seen)) {
        if (Logging(log))
            log->AddWarning(kXPLDiagDuplicateElement, name);
        return kXPLOK;
    }
    // A child without a factory has a null value, which is also what is handed on as its value.
    // Linking waits for EndChild, when the child's content has been read.
    void* value = nullptr;
    if (match->Factory != nullptr)
        value = match->Factory->Create(parentValue);
    *childValue = value;
    *child = match;
    return kXPLOK;
}

// Closes the child opened by StartChild: checks the name, links the value to the parent, marks the
// child as seen and commits the value.
int CXPLXMLElementParser::EndChild(const wchar_t* name, void* parentValue,
                                   CXPLXMLElementParser* child, void* childValue, uint32_t* seen,
                                   CXPLParseLog* log) const
{
    // On this return the value has been neither destroyed nor committed, so it still belongs to
    // the caller.
    if (!XPLSameName(name, child->GetName())) {
        if (Logging(log))
            log->AddError(kXPLDiagNotWellFormed, GetName());
        return kXPLDiagNotWellFormed;
    }
    // A node beyond the seen mask fails the part. Checked before the value is
    // linked, so that the value still belongs to the open element and is
    // dropped with it rather than after its owner took it.
    if (child->Index < 0 || child->Index >= kXPLSeenMaskBits)
        throw std::out_of_range("schema node index beyond the seen mask");
    if (child->LinkWriter != nullptr) {
        const XMLSAXValue object = XPLMakeObjectValue(childValue);
        const int rc = child->LinkWriter->Write(parentValue, &object);
        if (rc != kXPLOK) {
            if (Logging(log))
                log->AddWarning(kXPLDiagElementError, name);
            // After a refused link the value is destroyed here if the child has a factory. The
            // pointer was passed by value, so the caller's own copy is not cleared.
            child->DestroyValue(&childValue);
            return XPLSiteCode(rc, kXPLNodeChildLinkFailed);
        }
    }
    // Cannot throw at this point, as the index was checked above; otherwise a value that is
    // already linked would be left without its commit.
    child->MarkSeenIn(seen);
    if (child->Factory != nullptr)
        child->Factory->Commit(&childValue);
    return kXPLOK;
}

// Finds the attribute by name and lets it store its value in the element's value. Unknown and
// repeated attributes are logged and skipped with kXPLOK, so only a refused value is a failure.
int CXPLXMLElementParser::ParseAttribute(const wchar_t* name, const XMLSAXValue& value,
                                         void* elementValue, uint32_t* seen,
                                         CXPLParseLog* log) const
{
    if (Attributes.empty())
        return kXPLOK;
    CXPLXMLAttributeParser* attribute = FindAttribute(name);
    if (attribute == nullptr) {
        if (Logging(log))
            log->AddWarning(kXPLDiagUnexpectedAttribute, name);
        return kXPLOK;
    }
    if (attribute->IsDeprecated() && Logging(log))
        log->AddNotice(kXPLDiagDeprecatedAttribute, name);
    // Unlike children, attributes are never allowed to repeat, so the occurrence is not asked. The
    // first value that was accepted stays.
    if (attribute->IsSeenIn(*seen)) {
        if (Logging(log))
            log->AddWarning(kXPLDiagDuplicateAttribute, name);
        return kXPLOK;
    }
    const int rc = attribute->Parse(value, elementValue);
    if (rc != kXPLOK) {
        if (Logging(log))
            log->AddWarning(kXPLDiagAttributeError, name);
        return XPLSiteCode(rc, kXPLNodeAttributeFailed);
    }
    // Marked only after a success: a required attribute with a refused value is still reported as
    // missing by CheckRequiredAttributes.
    attribute->MarkSeenIn(seen);
    return kXPLOK;
}

// Sends the text to one receiver: the text node if there is one, else the element's own value
// writer. The text node creates a value of its own and links it, while the value writer writes
// straight into the element's value.
int CXPLXMLElementParser::ParseText(const XMLSAXValue& value, void* elementValue,
                                    CXPLParseLog* log) const
{
    if (TextNode != nullptr) {
        const int rc = TextNode->Parse(value, elementValue);
        if (rc != kXPLOK) {
            if (Logging(log))
                log->AddWarning(kXPLDiagTextError, GetName());
            return XPLSiteCode(rc, kXPLNodeTextNodeFailed);
        }
        return kXPLOK;
    }
    if (GetValueWriter() != nullptr) {
        const int rc = GetValueWriter()->Write(elementValue, &value);
        if (rc != kXPLOK) {
            if (Logging(log))
                log->AddWarning(kXPLDiagTextError, GetName());
            return XPLSiteCode(rc, kXPLNodeTextValueFailed);
        }
        return kXPLOK;
    }
    // Text that nothing receives is dropped with a warning and does not fail the element.
    if (Logging(log))
        log->AddWarning(kXPLDiagUnexpectedText, GetName());
    return kXPLOK;
}

int CXPLXMLElementParser::RunStartHook(void* parentValue, void* elementValue,
                                       CXPLParseLog* log) const
{
    return RunHook(StartHook, parentValue, elementValue, GetName(), log, kXPLNodeStartHookFailed);
}

int CXPLXMLElementParser::RunEndHook(void* parentValue, void* elementValue,
                                     CXPLParseLog* log) const
{
    return RunHook(EndHook, parentValue, elementValue, GetName(), log, kXPLNodeEndHookFailed);
}

// Meant for when all attributes of the element have been through ParseAttribute with this mask. It
// goes on after the first gap, so each missing attribute is logged, while the result is a single
// code.
int CXPLXMLElementParser::CheckRequiredAttributes(void* elementValue, uint32_t seen,
                                                  CXPLParseLog* log) const
{
    int rc = kXPLOK;
    for (const CXPLXMLAttributeParser* attribute : RequiredAttributes) {
        if (attribute->IsSeenIn(seen))
            continue;
        if (Logging(log))
            log->AddWarning(kXPLDiagMissingAttribute,
                            attribute->GetName() ? attribute->GetName() : GetName());
        rc = static_cast<int>(kXPLDiagMissingAttribute);
    }
    return rc;
}

// The counterpart for child elements, to be asked after the last EndChild. With an attribute at
// index 0 and required children at 1 and 2, a mask of 0x3 has no bit 0x4, so the child at index 2
// is reported.
int CXPLXMLElementParser::CheckRequiredChildren(void* elementValue, uint32_t seen,
                                                CXPLParseLog* log) const
{
    int rc = kXPLOK;
    for (const CXPLXMLElementParser* child : RequiredChildren) {
        if (child->IsSeenIn(seen))
            continue;
        if (Logging(log))
            log->AddWarning(kXPLDiagMissingElement, child->GetName() ? child->GetName() : GetName());
        rc = static_cast<int>(kXPLDiagMissingElement);
    }
    return rc;
}

// Without a factory the element created no value, so there is nothing to destroy.
void CXPLXMLElementParser::DestroyValue(void** value) const
{
    if (GetFactory() != nullptr)
        GetFactory()->Destroy(value);
}

// ---- Null nodes ------------------------------------------------------------

CXPLNullXMLAttributeParser::CXPLNullXMLAttributeParser()
    : CXPLXMLAttributeParser(L"", kXPLRequiredOnce)
{
    // The one reference that Release never takes away. It also keeps the count from ever being 0,
    // the state in which a node counts as unheld.
    AddRef();
}

CXPLNullXMLTextNodeParser::CXPLNullXMLTextNodeParser()
{
    AddRef();
}

CXPLNullXMLElementParser::CXPLNullXMLElementParser()
    : CXPLXMLElementParser(L"", kXPLRequiredOnce)
{
    AddRef();
}

// Nothing is added, but a child that nobody holds would be lost, so it is destroyed here. A child
// that a handle still holds stays valid until that handle lets go.
CXPLXMLElementParser* CXPLNullXMLElementParser::AddChild(CXPLXMLElementParser* child)
{
    if (child != this)
        DestroyIfUnheld(child);
    return this;
}

CXPLXMLElementParser* CXPLNullXMLElementParser::AddAttribute(CXPLXMLAttributeParser* attribute)
{
    DestroyIfUnheld(attribute);
    return this;
}

CXPLXMLElementParser* CXPLNullXMLElementParser::SetTextNode(CXPLXMLTextNodeParser* textNode)
{
    DestroyIfUnheld(textNode);
    return this;
}

namespace {

// The three nodes are members of one allocation, so none of them may be deleted on its own.
struct NullParsers {
    CXPLNullXMLAttributeParser attribute;
    CXPLNullXMLTextNodeParser text;
    CXPLNullXMLElementParser element;
};

NullParsers& SharedNullParsers()
{
    // Made on first use, thread-safely, and kept until the process ends.
    static NullParsers* parsers = new NullParsers;
    return *parsers;
}

}  // namespace

// Makes the shared nodes ahead of their first use; further calls change nothing.
void CreateNullParsers()
{
    SharedNullParsers();
}

// This getter and the two below return the same node on every call. The caller does not own it,
// and calling Release on it has no effect.
CXPLNullXMLAttributeParser* GetNullXMLAttributeParser()
{
    return &SharedNullParsers().attribute;
}

CXPLNullXMLTextNodeParser* GetNullXMLTextNodeParser()
{
    return &SharedNullParsers().text;
}

CXPLNullXMLElementParser* GetNullXMLElementParser()
{
    return &SharedNullParsers().element;
}
