// IXEKDRUXFileEditor: the write side of a package file (identifier 114). It
// builds a new package document by document, removes documents, saves the
// package in place and writes the whole package into a new file.
//
// The package file owns the editor; callers never release it. A save under
// a new path never touches the package it copies, and leaves nothing at the
// new path unless it succeeded: the new package is written beside that path
// and put in its place only once it is complete.
#pragma once

#include "drux/core/XEKDocEditor.h"
#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKDoc;

class IXEKDRUXFileEditor : public IXEKUnknown {
public:
    // Every document written into a new package at the path, with the
    // format version (256 to 259) and subset type (1, 8 or 16).
    virtual int SaveAs(const wchar_t* path, int32_t version, int32_t subsetType, IXEKSaveProgress* progress) = 0;
    // The main entry (when it changed), then the package's commit.
    virtual int Save(const __XEK_SAVEOPTIONS& options) = 0;
    // A new empty document at the index (0 to the document count).
    virtual int InsertDoc(int32_t index, IXEKDoc** document) = 0;
    virtual int RemoveDoc(int32_t index) = 0;

    int SaveWithFlags(uint8_t incremental, uint8_t merge)
    {
        __XEK_SAVEOPTIONS options;
        options.Incremental = incremental;
        options.Merge = merge;
        return Save(options);
    }
};
