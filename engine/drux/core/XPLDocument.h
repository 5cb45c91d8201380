// One document of an open DRUX package: the in-memory form of the
// document's main part, made by the package file when the document is
// opened and destroyed when it is closed.
//
// So far the document holds its identity (its entry in the main entry, its
// part path and folder, its index) and its own load-and-save context; the
// reading of its main part, its pages and everything reached through them
// come with the page model.
#pragma once

#include "drux/core/XEKDoc.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLDocBody;

class CXPLDocument : public CXPLObject, public IXEKDoc {
public:
    // Takes over the context; the owner (the package file) is recorded
    // without taking its context.
    CXPLDocument(CXPLDocContext* context, const CUnicodeString& partPath, int32_t index,
                 CXPLDocBody* body, CXPLObject* owner);
    // Destroys the document's context.
    ~CXPLDocument() override;

    int32_t GetObjectKind() const override { return 16; }
    // Granted unless the document's security descriptor refuses the
    // operation.
    int RequestEdit(int kind, void* argument) override;

    // 0 the document, 34 this face; others null.
    void* QueryInterface(int32_t identifier) override;
    void Release() override { delete this; }

    // Reads the document's main part: 0.
    int LoadPart();

    CUnicodeString PartPath;       // the package path of the main part
    CUnicodeString Folder;         // the folder of the main part, ending in "/"
    CUnicodeString StructurePath;  // the logical structure's part, empty when none
    int32_t Index = 0;
    uint32_t PageCount = 0;
    bool Loaded = false;
    CXPLDocBody* Body = nullptr;  // not owned: the main entry's
};
