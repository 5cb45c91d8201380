// The actions and destinations of a PDF document: CDLAction and its kinds
// (go-to, go-to in another file, launch, URI, named, unknown), which an
// outline item or a link holds; DLParseDest, the reader of an explicit
// destination; and the name-tree search that finds named destinations.
//
// Actions are data: they report what the document asks for and fill the
// target records of DPKAction.h. Nothing here runs, launches or opens
// anything, and every name and address they report is untrusted text (see
// DPKAction.h).
#pragma once

#include "pdf/document/DPKAction.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>

class CDLCatalog;
class COLDict;

class CDLAction {
public:
    virtual ~CDLAction() = default;
    CDLAction(const CDLAction&) = delete;
    CDLAction& operator=(const CDLAction&) = delete;

    // The action of an action dictionary: its S name picks the kind (any
    // other name gives an unknown action). Null when the value is not a
    // dictionary or S is not a name. A URI is joined with baseURI.
    static std::unique_ptr<CDLAction> Create(const CDPKObjectHandle& action, CDLCatalog* catalog,
                                             const std::string& baseURI);

    // The action an outline item or a link dictionary holds: a go-to over
    // its Dest when that is present and not null (A is then not read), else
    // the action of its A dictionary; null without either.
    static std::unique_ptr<CDLAction> CreateFor(const COLDict* holder, CDLCatalog* catalog);

    // One of the kDPKAction types.
    virtual int32_t GetType() const = 0;
    // Fills the kind's target record; 1, or 0 for a null record or a
    // target that cannot be given. Named and unknown actions fill nothing
    // and answer 1 for a record.
    virtual int32_t GetTarget(void* target) = 0;
    // The explicit destination (resolving a name first), or null; only
    // go-to actions have one.
    virtual const DPK_DEST* GetDest() { return nullptr; }

protected:
    CDLAction() = default;
};

class CDLActionGoTo : public CDLAction {
public:
    explicit CDLActionGoTo(CDLCatalog* catalog) : m_catalog(catalog) {}

    // A go-to loaded from a destination value (a link's Dest).
    static std::unique_ptr<CDLActionGoTo> CreateFromDest(const CDPKObjectHandle& dest, CDLCatalog* catalog);

    int32_t GetType() const override { return kDPKActionGoTo; }
    // A DPK_GOTOTARGET.
    int32_t GetTarget(void* target) override;
    const DPK_DEST* GetDest() override;
    // Reads the destination: a dictionary stands for its D entry; an array
    // is an explicit destination, a string or a name names one. Anything
    // else leaves the action without destination.
    virtual void Load(const CDPKObjectHandle& value);

    bool IsNamed() const { return m_named; }
    // The name of a named destination, as the document's bytes.
    const std::string& GetDestName() const { return m_destName; }

protected:
    // Fills a go-to record from the destination; 0 without one or when the
    // page has no boxes.
    int32_t FillGoTo(DPK_GOTOTARGET* target);

    CDLCatalog* m_catalog;
    std::unique_ptr<DPK_DEST> m_dest;
    std::string m_destName;
    bool m_named = false;
};

class CDLActionGoToR : public CDLActionGoTo {
public:
    explicit CDLActionGoToR(CDLCatalog* catalog) : CDLActionGoTo(catalog) {}

    int32_t GetType() const override { return kDPKActionGoToR; }
    // A DPK_GOTORTARGET: the window flag, the file name when it fits, then
    // the go-to's target and its answer.
    int32_t GetTarget(void* target) override;
    // Reads D, NewWindow and the target file F (a string or a file dictionary).
    void Load(const CDPKObjectHandle& value) override;

    const std::string& GetFileName() const { return m_fileName; }

private:
    CDPKObjectHandle m_file;
    std::string m_fileName;
    uint8_t m_newWindow = 1;
};

class CDLActionLaunch : public CDLAction {
public:
    explicit CDLActionLaunch(const CDPKObjectHandle& action);

    int32_t GetType() const override { return kDPKActionLaunch; }
    // A DPK_LAUNCHTARGET; 0 when the file name or the parameters are too
    // long for it (they are never cut).
    int32_t GetTarget(void* target) override;
    // The file name a target file entry gives: a dictionary's Win string,
    // else its F string; a string's own bytes. Anything else leaves out as
    // it is.
    static void ReadFileSpec(const CDPKObjectHandle& value, std::string* out);

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetParameters() const { return m_parameters; }

private:
    std::string m_fileName;
    std::string m_parameters;
};

class CDLActionLinkURI : public CDLAction {
public:
    CDLActionLinkURI(const CDPKObjectHandle& uri, const std::string& baseURI);

    int32_t GetType() const override { return kDPKActionURI; }
    // A DPK_URITARGET; 0 when the address is too long for it.
    int32_t GetTarget(void* target) override;

    const std::string& GetURI() const { return m_uri; }

private:
    std::string m_uri;
};

class CDLActionNamed : public CDLAction {
public:
    int32_t GetType() const override { return kDPKActionNamed; }
    int32_t GetTarget(void* target) override { return target ? 1 : 0; }
};

class CDLActionUnknown : public CDLAction {
public:
    int32_t GetType() const override { return kDPKActionUnknown; }
    int32_t GetTarget(void* target) override { return target ? 1 : 0; }
};

// Reads an explicit destination (an array, or a dictionary whose D is one)
// into *dest: 1 when usable. On failure valid is 0 and the four has-flags
// are cleared.
int32_t DLParseDest(DPK_DEST* dest, const CDPKObjectHandle& value);

// The name-tree search below a node: -1 when the key sorts before the
// node's Limits, 1 after them, else 0 (the key belongs to this node, found
// or not; *out holds the value when found). Kids are searched by bisection.
// The search stops at a node that lies on its own path, beyond
// kDLNameTreeMaxDepth nodes below the first, or after kDLNameTreeMaxNodes
// nodes.
constexpr int32_t kDLNameTreeMaxDepth = 32;
constexpr int32_t kDLNameTreeMaxNodes = 4096;
int32_t DLNameTreeLookup(const CDPKObjectHandle& node, const std::string& key, CDPKObjectHandle* out);
// The value filed under the key below the root, or the null handle.
CDPKObjectHandle DLNameTreeFind(const CDPKObjectHandle& root, const std::string& key);
