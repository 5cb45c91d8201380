// The XDA package container behind IEosContainer. Internal to the package
// library: callers use XDAContainer.h.
//
// Every locked entry point takes the container's read-write lock and calls
// an unlocked body; bodies call each other, never the entry points, because
// the lock is not re-entrant.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/EosSync.h"
#include "package/xda/XDAContainer.h"
#include "package/xda/XDAEntryBlock.h"

class CEosFileStream;
class CEosXDANode;

// One stream handed out for an entry.
struct XDAOpenEntry {
    IEosStream* stream = nullptr;  // owned by the registry
    std::wstring workPath;         // work file behind the stream, empty if none
    int code = kXDACodeEnd;        // code the stream still carries; 255 fully decoded
    std::vector<uint8_t> key;      // key bytes of the request
    int revision = 0;
    bool direct = false;           // reads the stored bytes inside the package
    bool chain = false;            // the stream is a decoder chain
    bool dead = false;             // reopening failed
};

// The stored bytes of an entry inside the open package file, for a read that
// takes them straight from it; valid only until the container changes.
struct XDAStoredSpan {
    CEosFileStream* file = nullptr;
    int64_t offset = 0;
    int64_t length = 0;
};

// Where the source kinds of a package come from.
enum : int {
    kXDASourceNone = 0,
    kXDASourceFile = 1,
    kXDASourceBuffer = 2,
    kXDASourceStream = 3,
    kXDASourceWorkFile = 4,
    kXDASourceMemory = 5,
};

// Removes the files a stopped save (its process killed) left beside
// packages in the folder of the package's file (links followed), leaving
// those a living process is writing (XDAContainerSave.cpp).
void XDARemoveStaleBesideFiles(const std::wstring& packagePath);

class CEosXDAContainer : public druxns::IEosContainer {
public:
    CEosXDAContainer(const std::wstring& workFolder, const std::wstring& resourceFolder,
                     int tableFlags, bool noWorkFolder, bool flatMode);
    ~CEosXDAContainer() override;
    CEosXDAContainer(const CEosXDAContainer&) = delete;
    CEosXDAContainer& operator=(const CEosXDAContainer&) = delete;

    bool HasLock() const { return m_lock != nullptr; }

    // ---- IEosContainer ----
    int Create(const wchar_t* path, int subsetType, int schemaVersion, int offsetWidth,
               int reserved) override;
    int OpenFile(const wchar_t* path, bool readOnly) override;
    int OpenStream(IEosStream* stream, bool readOnly) override;
    int OpenFileRevision(const wchar_t* path, int revision) override;
    int OpenStreamRevision(IEosStream* stream, int revision) override;
    int OpenBuffer(const void* buffer, int64_t length, int revision) override;
    int Close() override;
    int Save(int saveMode, int merge) override;
    int SaveAs(const wchar_t* path, int saveMode, int merge) override;
    bool IsModified() override { return m_modified.load(); }
    int GetPackageBytes(uint8_t* buffer, int64_t* length) override;
    int AddEntryFromFile(const wchar_t* name, const wchar_t* filePath, const __XDA_ECSITEM* codes,
                         int codeCount, bool tailMark) override;
    int AddEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                           const __XDA_ECSITEM* codes, int codeCount, bool tailMark) override;
    int AddEntryFromStream(const wchar_t* name, IEosStream* stream, const __XDA_ECSITEM* codes,
                           int codeCount, bool tailMark) override;
    int RemoveEntry(const wchar_t* name) override;
    int ReplaceEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                             const __XDA_ECSITEM* codes, int codeCount, bool tailMark) override;
    int ReplaceEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                               const __XDA_ECSITEM* codes, int codeCount, bool tailMark) override;
    int ReplaceEntryFromStream(const wchar_t* name, IEosStream* stream, const __XDA_ECSITEM* codes,
                               int codeCount, bool tailMark) override;
    int AppendEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                            const __XDA_ECSITEM* codes, int codeCount) override;
    int AppendEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                              const __XDA_ECSITEM* codes, int codeCount) override;
    int AppendEntryFromStream(const wchar_t* name, IEosStream* stream, const __XDA_ECSITEM* codes,
                              int codeCount) override;
    int AddEntryEncoding(const wchar_t* name, const __XDA_ECSITEM* codes, int codeCount) override;
    bool IsEntryMarked(const wchar_t* name) override;
    int ExtractEntry(const wchar_t* name, CUnicodeString& filePath, int revision,
                     __XDA_ECSITEM* request) override;
    int OpenEntryStream(const wchar_t* name, IEosStream** stream, int revision,
                        __XDA_ECSITEM* request, bool cache) override;
    int ReadEntry(const wchar_t* name, void* buffer, int64_t* length, int revision,
                  __XDA_ECSITEM* request) override;
    int CloseEntryStreams(const wchar_t* name) override;
    int GetVersion() override;
    int GetBlockCount() override;
    int GetEntryType(const wchar_t* name) override;
    int ListEntries(const wchar_t* directory, std::vector<CUnicodeString>& names) override;
    IEosNode* FindNode(const wchar_t* name) override;
    int GetNodeInfo(__XDA_NODEINFO* info, IEosNode* node, int revision) override;
    int GetEntryInfo(__XDA_NODEINFO* info, const wchar_t* name, int revision) override;
    int GetEntryLocation(const wchar_t* name, int64_t* offset, int64_t* size) override;
    int GetSchemaPath(CUnicodeString& path) override;
    int SetSchemaVersion(int subsetType, int schemaVersion) override;
    int SetSchemaFile(const wchar_t* path) override;
    int SetTableCompression(int flags) override;
    int VerifyEntries(bool allVersions) override;
    int BeginEntryGroup(const wchar_t* name) override;
    void EndEntryGroup() override;

    // ---- Services for the entry blocks ----
    void AssignEntryId(__XDA_ENTRYITEM* item);
    // Appends loaded records to their names' histories, in order.
    void AddLoadedRecords(const std::vector<__XDA_ENTRYITEM*>& items);
    // The current staging stream, made when needed. 0 or 5065.
    int CurrentStagingStream(IEosStream** stream);
    // A closed work file that holds one large entry joins the staging list.
    void AddStagingFile(IEosStream* stream);
    // A new work stream, not open: a private work file, or growable memory in
    // no-work-folder mode. 0 or 5065.
    int MakeWorkStream(IEosStream** stream, std::wstring* path);
    // Stacks decoders (or encoders) over base, from the last code inwards to
    // code index from outermost. keys[i] serves code 128 at index i. base is
    // taken over whatever the result.
    int BuildChain(IEosStream* base, const uint8_t* codes, const __XDA_KEYRECORD* const* keys,
                   int count, int from, bool encoding, IEosStream** chain);
    int GetVersionHeld() const;
    int GetSchemaVersionHeld() const { return m_schemaVersion; }
    bool IsNoWorkFolder() const { return m_noWorkFolder; }

private:
    struct Piece {
        __XDA_ENTRYITEM* item;
        CEosEntryBlock* block;
    };
    struct Collected {
        __XDA_ENTRYITEM* copy;
        size_t groupOrder;    // order in which the group was formed
        bool groupTail;       // tail mark of the record that started the group
        int64_t firstId;      // entry's first history record: id, sub-index, block
        int firstSub;
        int firstBlock;
    };

    // Bodies.
    void CloseBody();
    int OpenCommon(IEosStream* stream, bool readOnly, int revision);
    int OpenFileBody(const wchar_t* path, bool readOnly, int revision);
    int CreateBody(const wchar_t* path, int subsetType, int schemaVersion, int width, int reserved);
    int WriteEntryBody(const wchar_t* name, IEosStream* source, const __XDA_ECSITEM* codes,
                       int codeCount, int requestKind, bool tailMark);
    int WriteFromFile(const wchar_t* name, const wchar_t* filePath, const __XDA_ECSITEM* codes,
                      int codeCount, int requestKind, bool tailMark);
    int WriteFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                        const __XDA_ECSITEM* codes, int codeCount, int requestKind, bool tailMark);
    int RemoveEntryBody(const wchar_t* name);
    int AddEntryEncodingBody(const wchar_t* name, const __XDA_ECSITEM* codes, int codeCount);
    // span, when given, receives the entry's stored bytes inside the open
    // package file when the record reads them unchanged from there (its
    // file stays null otherwise).
    int ReadCore(const std::wstring& name, XDAOpenEntry** record, int revision,
                 __XDA_ECSITEM* request, bool cache, bool workFile, XDAStoredSpan* span = nullptr);
    int CollectPieces(const std::wstring& name, int revision, std::vector<Piece>& pieces);
    int OpenPieceData(const Piece& piece, int missingCode, int openCode);
    int AssemblePiece(const Piece& piece, int requestCode, const __XDA_KEYRECORD* key,
                      IEosStream* target);
    // Inflates the record's outermost deflate layers (those applied last,
    // which need no key) to their end. 0, 6008 for damaged deflate data,
    // 5025 when they cannot be read.
    int CheckOuterDeflate(__XDA_ENTRYITEM* item);
    void RegisterOpenEntry(const std::wstring& name, XDAOpenEntry* record);
    void CloseEntryStreamsBody(const std::wstring& name);
    void CloseAllEntryStreams();
    void ReleaseDirectEntryStreams();
    int ExtractEntryBody(const wchar_t* name, CUnicodeString& filePath, int revision,
                         __XDA_ECSITEM* request);
    IEosNode* FindNodeBody(const wchar_t* name);
    int GetNodeInfoBody(__XDA_NODEINFO* info, IEosNode* node, int revision);
    int GetEntryLocationBody(const wchar_t* name, int64_t* offset, int64_t* size);
    int VerifyBody(bool allVersions);

    // Edits.
    int EnsurePendingBlock(CEosEntryBlock** block);
    CEosEntryBlock* PendingBlock() const;
    bool HasRecordInBlock(const std::wstring& name, int blockIndex) const;
    void AddToHistory(const std::wstring& name, __XDA_ENTRYITEM* item, bool hadRecordInBlock,
                      int blockIndex, bool tail);
    bool EntryExists(const std::wstring& name) const;

    // Directory tree.
    int BuildTree();
    int TreeAddPath(const std::wstring& name);
    int TreeRemovePath(const std::wstring& name);
    void DropTree();

    // Binary schema.
    int LookupSchema();
    std::wstring SchemaPathFromResources();
    int GetSchemaPathBody(std::wstring& path);
    int SetSchemaVersionBody(int subsetType, int schemaVersion);
    int SetSchemaFileBody(const wchar_t* path);
    int EmbedSchema();

    // Saving.
    int SaveBody(const wchar_t* path, int saveMode, int merge, bool inPlace);
    int CollectForRewrite(std::vector<__XDA_ENTRYITEM*>& records);
    int CollectForMerge(int older, std::vector<__XDA_ENTRYITEM*>& records);
    int CopyRecord(__XDA_ENTRYITEM* source, __XDA_ENTRYITEM** copy);
    void OrderGroups(std::vector<Collected>& collected, std::vector<__XDA_ENTRYITEM*>& records,
                     int blockIndex);
    int AppendBlock(IEosStream* output, bool merge);
    int MergeBlocks(IEosStream* output);
    // Makes output durable, links block at offset as block index of a chain
    // of count blocks, and makes that durable; *linked (when given) tells
    // whether the linking write was made, whatever the result.
    int LinkBlock(IEosStream* output, CEosEntryBlock* block, int64_t offset, int count,
                  int missingSite, int onlySite, int countSite, bool* linked);
    void ReplaceHistoryWith(CEosEntryBlock* block, bool all);
    void ReleaseStaging();
    void ReleaseReadCache();
    void DeleteBlocks();

    EosRWLockHandle m_lock = nullptr;

    IEosStream* m_package = nullptr;
    int m_sourceKind = kXDASourceNone;
    std::wstring m_packagePath;
    bool m_readOnly = true;
    std::atomic<bool> m_modified{false};

    __XDA_HEADER* m_header = nullptr;
    int m_width = 4;
    int m_storedWidth = 4;
    int m_mode = 0;
    int m_tableFlags = 0;
    int m_blockCount = 0;

    std::vector<CEosEntryBlock*> m_blocks;   // chain order, oldest first
    std::vector<CEosEntryBlock*> m_retired;  // taken out of the chain, kept until close
    std::wstring m_root = L"/";
    std::map<std::wstring, std::vector<__XDA_ENTRYITEM*>> m_history;
    CEosXDANode* m_tree = nullptr;

    std::wstring m_resourceFolder;  // ends with "/"
    std::wstring m_workFolder;      // empty in no-work-folder mode
    bool m_noWorkFolder;
    bool m_flat;

    int m_subsetType = 0;
    int m_schemaVersion = 0;
    std::wstring m_schemaPath;
    std::wstring m_overridePath;
    bool m_schemaPending = false;
    bool m_binaryXML = false;
    bool m_extractingSchema = false;

    std::map<std::wstring, std::vector<XDAOpenEntry*>> m_openEntries;
    std::vector<IEosStream*> m_staging;    // newest (current) first
    std::vector<IEosStream*> m_readCache;  // newest last
    int64_t m_nextId = 100;
    int64_t m_groupId = -1;
    std::map<int64_t, int> m_groupCounters;
};
