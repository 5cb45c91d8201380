// COLObject, the reference-counted base of every PDF object the kit holds
// (integers, reals, booleans, names, references, strings, dictionaries,
// arrays, streams and separators), and the visitor that walks the
// references an object holds.
//
// An object starts with reference count 0; the handle (or holder) that
// takes it adds the first reference, and the release that drops the count
// to 0 calls Destroy. Counts are plain integers: the objects of a document
// are used by one thread at a time.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class CPDFParser;
class IDPKCBFileOP;

// What COLObject::Visit walks with: a filter on object numbers, the sink of
// the objects found and the parser that resolves their references.
class IOLVisitor {
public:
    virtual ~IOLVisitor();
    virtual bool ShouldVisit(int32_t number, int32_t generation) = 0;
    virtual void Add(const CDPKObjectHandle& object) = 0;
    virtual CPDFParser* GetParser() = 0;
};

class COLObject {
public:
    COLObject(CPDFParser* parser, bool indirect, int32_t number, int32_t generation);
    COLObject(const COLObject&) = delete;
    COLObject& operator=(const COLObject&) = delete;

    // Walks the references the object holds (containers, stream dictionaries
    // and references themselves); other kinds do nothing.
    virtual void Visit(IOLVisitor* visitor);
    virtual ~COLObject();
    // The parser the object came from (null for objects built in memory).
    virtual CPDFParser* GetDocument() const { return m_parser; }
    // Deletes the object; constants override it to do nothing.
    virtual void Destroy();
    // The even kind number.
    virtual int32_t GetKind() const = 0;
    // Writes the object's body text; returns the bytes written.
    virtual int32_t Write(IDPKCBFileOP* file) = 0;

    // "n g obj\r", the body and "endobj\r" for an indirect object; the body
    // alone for a direct one. Returns the bytes written.
    int32_t WriteIndirect(IDPKCBFileOP* file);

    int32_t AddRef() { return ++m_refCount; }
    // Drops one reference; Destroy runs when the count reaches 0.
    void Release();
    int32_t GetRefCount() const { return m_refCount; }

    bool IsIndirect() const { return m_indirect != 0; }
    int32_t GetObjectNumber() const { return m_number; }
    int32_t GetGeneration() const { return m_generation; }
    void SetIndirect(int32_t number, int32_t generation);
    void SetDirect();

protected:
    // Visits one handle: an inline reference is visited as a reference, a
    // held object through its own Visit, anything else is ignored.
    static void VisitHandle(IOLVisitor* visitor, const CDPKObjectHandle& handle);
    // Visits the reference (number, generation): the object it names is
    // handed to the visitor unless it is a page dictionary.
    static void VisitReference(IOLVisitor* visitor, int32_t number, int32_t generation);

    uint8_t m_indirect;
    CPDFParser* m_parser;
    int32_t m_number;
    int32_t m_generation;
    int32_t m_refCount;
};
