// The package container interface through which a DRUX book's package is
// created, opened, queried, read, changed and saved, and the factory that
// makes the XDA container behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/UnicodeString.h"
#include "package/xda/XDAFormat.h"

class IEosStream;
class IEosNode;

// What IEosContainer::GetNodeInfo reports about a node.
struct __XDA_NODEINFO {
    CUnicodeString name;
    CUnicodeString path;
    bool isDirectory = false;
    bool isRemoved = false;
    int64_t location = 0;        // package offset of an entry record
    int64_t storedSize = 0;      // stored size of the current version
    int64_t totalStoredSize = 0; // accumulated stored size
    std::vector<int> blocks;     // indices of the blocks holding records
    uint8_t codes[kXDACodeSlots] = {};
    int codeCount = 0;
    bool tailMark = false;
};

// The settings the package file object hands to the factory, in this order.
struct __XDA_SETTINGS {
    const wchar_t* baseFolder;      // where the work folder is made; empty: the temporary directory
    const wchar_t* resourceFolder;  // the resource bundle's folder
    uint8_t tableFlags;             // bit 0 name table, bit 1 entry table compressed
    uint8_t noWorkFolder;           // no work folder: new packages without a path live in memory
    uint8_t flatMode;               // no directory tree
};

namespace druxns {

class IEosContainer {
public:
    virtual ~IEosContainer() = default;

    virtual int Create(const wchar_t* path, int subsetType, int schemaVersion, int offsetWidth,
                       int reserved) = 0;
    virtual int OpenFile(const wchar_t* path, bool readOnly) = 0;
    virtual int OpenStream(IEosStream* stream, bool readOnly) = 0;
    virtual int OpenFileRevision(const wchar_t* path, int revision) = 0;
    virtual int OpenStreamRevision(IEosStream* stream, int revision) = 0;
    virtual int OpenBuffer(const void* buffer, int64_t length, int revision) = 0;
    virtual int Close() = 0;
    // saveMode bit 0: incremental; merge: the new block may merge with the one before.
    virtual int Save(int saveMode, int merge) = 0;
    virtual int SaveAs(const wchar_t* path, int saveMode, int merge) = 0;
    virtual bool IsModified() = 0;
    // Without a buffer the package size is returned in *length.
    virtual int GetPackageBytes(uint8_t* buffer, int64_t* length) = 0;

    virtual int AddEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                                 const __XDA_ECSITEM* codes, int codeCount, bool tailMark) = 0;
    virtual int AddEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                   const __XDA_ECSITEM* codes, int codeCount, bool tailMark) = 0;
    virtual int AddEntryFromStream(const wchar_t* name, IEosStream* stream,
                                   const __XDA_ECSITEM* codes, int codeCount, bool tailMark) = 0;
    virtual int RemoveEntry(const wchar_t* name) = 0;
    virtual int ReplaceEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                                     const __XDA_ECSITEM* codes, int codeCount, bool tailMark) = 0;
    virtual int ReplaceEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                       const __XDA_ECSITEM* codes, int codeCount, bool tailMark) = 0;
    virtual int ReplaceEntryFromStream(const wchar_t* name, IEosStream* stream,
                                       const __XDA_ECSITEM* codes, int codeCount, bool tailMark) = 0;
    virtual int AppendEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                                    const __XDA_ECSITEM* codes, int codeCount) = 0;
    virtual int AppendEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                      const __XDA_ECSITEM* codes, int codeCount) = 0;
    virtual int AppendEntryFromStream(const wchar_t* name, IEosStream* stream,
                                      const __XDA_ECSITEM* codes, int codeCount) = 0;
    virtual int AddEntryEncoding(const wchar_t* name, const __XDA_ECSITEM* codes, int codeCount) = 0;
    virtual bool IsEntryMarked(const wchar_t* name) = 0;

    // Reading. revision n >= 1 sees blocks 0 to n - 1 only, 0 all of them.
    // request: null or code 255 decodes fully, 0 delivers the stored bytes,
    // another code X delivers the content still encoded with X when every
    // piece starts with X (otherwise the request's code is set to 255).
    virtual int ExtractEntry(const wchar_t* name, CUnicodeString& filePath, int revision,
                             __XDA_ECSITEM* request) = 0;
    // The stream is handed out closed and stays the container's.
    virtual int OpenEntryStream(const wchar_t* name, IEosStream** stream, int revision,
                                __XDA_ECSITEM* request, bool cache) = 0;
    virtual int ReadEntry(const wchar_t* name, void* buffer, int64_t* length, int revision,
                          __XDA_ECSITEM* request) = 0;
    // A name, or "*" for every entry.
    virtual int CloseEntryStreams(const wchar_t* name) = 0;

    virtual int GetVersion() = 0;
    virtual int GetBlockCount() = 0;
    // 0 none, 1 directory, 2 file.
    virtual int GetEntryType(const wchar_t* name) = 0;
    virtual int ListEntries(const wchar_t* directory, std::vector<CUnicodeString>& names) = 0;
    // Nodes stay valid until the tree is rebuilt or the package is closed.
    virtual IEosNode* FindNode(const wchar_t* name) = 0;
    virtual int GetNodeInfo(__XDA_NODEINFO* info, IEosNode* node, int revision) = 0;
    virtual int GetEntryInfo(__XDA_NODEINFO* info, const wchar_t* name, int revision) = 0;
    virtual int GetEntryLocation(const wchar_t* name, int64_t* offset, int64_t* size) = 0;

    // 1 when the path is empty, else 0.
    virtual int GetSchemaPath(CUnicodeString& path) = 0;
    virtual int SetSchemaVersion(int subsetType, int schemaVersion) = 0;
    virtual int SetSchemaFile(const wchar_t* path) = 0;
    virtual int SetTableCompression(int flags) = 0;
    virtual int VerifyEntries(bool allVersions) = 0;
    virtual int BeginEntryGroup(const wchar_t* name) = 0;
    virtual void EndEntryGroup() = 0;
};

}  // namespace druxns

// Makes a container (mode must be 1). 0, 5, 8, 5060, 10010036, 10010102 or
// 10010173. The caller releases the container by deleting it.
int CreateXDAContainer(int mode, const __XDA_SETTINGS* settings, druxns::IEosContainer** container);
