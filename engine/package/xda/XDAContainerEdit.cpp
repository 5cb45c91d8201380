// The XDA container: creating a package, adding, replacing, appending,
// removing and re-encoding entries, entry groups, table compression and the
// binary schema that binary-XML entries need.
#include "package/xda/XDAContainerImpl.h"

#include <new>

#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDANode.h"

namespace {

enum : int {
    kSiteCreateVersion = 10050124,
    kSiteCreateWorkStream = 10050130,
    kSiteCreateWorkOpen = 10050132,
    kSiteCreateNoStream = 10050145,
    kSiteCreateHeader = 10050151,
    kSiteCreateBlock = 10050157,
    kSiteGroupName = 10050311,
    kSiteGroupEmpty = 10050314,
    kSiteRemoveName = 10050355,
    kSiteRemoveBlock = 10050363,
    kSiteRemovePut = 10050369,
    kSiteSchemaNoPackage = 10050589,
    kSiteSchemaNeeds11 = 10050593,
    kSiteSchemaNeeds10 = 10050595,
    kSiteTableFlags = 10050612,
    kSiteFileBody = 10050663,
    kSiteBufferBody = 10050685,
    kSiteWriteCodes = 10051999,
    kSiteWriteName = 10052009,
    kSiteWriteBlock = 10052021,
    kSiteWriteStaging = 10052027,
    kSiteWriteNoSource = 10052030,
    kSiteWriteOpenSource = 10052031,
    kSiteWritePut = 10052034,
    kSitePendingNoHeader = 10052091,
    kSiteEncodeName = 10052505,
    kSiteEncodePieces = 10052510,
    kSiteEncodeBlock = 10052514,
    kSiteEncodeStaging = 10052516,
    kSiteEncodeCodes = 10052527,
    kSiteEncodeOpen = 10052532,
    kSiteEncodePut = 10052537,
    kSiteSchemaName = 10053231,
    kSiteSchemaEmpty = 10053240,
};

const wchar_t kSchemaEntry[] = L"/__ECSEnv/01/Schema.bsg";

bool IsFirstCode(int code)
{
    return code == kXDACodeBinaryXML || code == kXDACodeDeflate || code == kXDACodeAES ||
           code == kXDACodeEnd;
}

const wchar_t* SubsetSuffix(int subsetType)
{
    switch (subsetType) {
    case 1: return L"_A";
    case 2: return L"_P";
    case 4: return L"_I";
    case 8: return L"_M";
    case 16: return L"_Full";
    default: return nullptr;
    }
}

const wchar_t* VersionSuffix(int version)
{
    switch (version) {
    case 0x100: return L"_v1.0";
    case 0x101: return L"_v1.1";
    case 0x102: return L"_v1.2";
    case 0x103: return L"_v1.3";
    case 0x104: return L"_v1.4";
    default: return nullptr;
    }
}

}  // namespace

// ---- Creating a package ---------------------------------------------------------------------------

int CEosXDAContainer::CreateBody(const wchar_t* path, int subsetType, int schemaVersion, int width,
                                 int reserved)
{
    CloseBody();
    m_readOnly = false;
    m_modified = true;
    if (width == 0)
        width = 4;
    m_width = width;
    m_storedWidth = width;
    m_mode = reserved;
    m_subsetType = subsetType;
    m_schemaVersion = schemaVersion;

    auto fail = [&](int code) {
        CloseBody();
        return code;
    };
    if ((!m_noWorkFolder && m_workFolder.empty()) || m_resourceFolder.empty() || reserved != 0 ||
        !IsValidXDAWidth(width))
        return fail(kXDANoFolder);

    m_header = new (std::nothrow) __XDA_HEADER(width);
    if (!m_header)
        return fail(kXDANoObject);
    if (schemaVersion != 0) {
        const int rc = m_header->SetVersion(schemaVersion > kXDAVersion11 ? kXDAVersion11 : kXDAVersion10);
        if (rc != 0)
            return fail(EosSiteCode(rc, kSiteCreateVersion));
    }

    const std::wstring target = path ? path : L"";
    if (target.empty()) {
        std::wstring workPath;
        int rc = MakeWorkStream(&m_package, &workPath);
        if (rc != 0)
            return fail(EosSiteCode(rc, kSiteCreateWorkStream));
        m_sourceKind = m_noWorkFolder ? kXDASourceMemory : kXDASourceWorkFile;
        m_packagePath = workPath;
        rc = m_package->Open(kEosModeUpdateNew);
        if (rc != kEosOK)
            return fail(EosSiteCode(rc, kSiteCreateWorkOpen));
    } else {
        EosFileStreamParam param = {target.c_str(), 0};
        if (CreateEosStream(&m_package, kEosKindFile, &param, kEosModeNone) != kEosOK || !m_package)
            return fail(kSiteCreateNoStream);
        m_sourceKind = kXDASourceFile;
        m_packagePath = target;
        if (m_package->Open(kEosModeUpdateNew) != kEosOK)
            return fail(kXDAFileStream);
    }

    int rc = m_header->Write(m_package);
    if (rc != 0)
        return fail(EosSiteCode(rc, kSiteCreateHeader));
    auto* block = new (std::nothrow)
        CEosEntryBlock(this, 0, m_header->version, m_width, m_mode, m_tableFlags);
    if (!block)
        return fail(kSiteCreateBlock);
    rc = block->BeginDataArea(m_package);
    if (rc != 0) {
        delete block;
        return fail(EosSiteCode(rc, kSiteCreateBlock));
    }
    m_blocks.push_back(block);
    rc = LookupSchema();
    if (rc != 0)
        return fail(rc);
    if (!m_flat)
        BuildTree();
    return 0;
}

// ---- History ----------------------------------------------------------------------------------------

CEosEntryBlock* CEosXDAContainer::PendingBlock() const
{
    if (!m_blocks.empty() && m_blocks.back()->IsPending())
        return m_blocks.back();
    return nullptr;
}

int CEosXDAContainer::EnsurePendingBlock(CEosEntryBlock** block)
{
    *block = nullptr;
    if (!m_header)
        return kSitePendingNoHeader;
    if (CEosEntryBlock* pending = PendingBlock()) {
        *block = pending;
        return 0;
    }
    auto* made = new (std::nothrow) CEosEntryBlock(this, static_cast<int>(m_blocks.size()),
                                                   m_header->version, m_width, m_mode, m_tableFlags);
    if (!made)
        return kEosFailure;
    m_blocks.push_back(made);
    *block = made;
    return 0;
}

bool CEosXDAContainer::HasRecordInBlock(const std::wstring& name, int blockIndex) const
{
    auto it = m_history.find(name);
    return it != m_history.end() && !it->second.empty() &&
           it->second.back()->blockIndex == blockIndex;
}

bool CEosXDAContainer::EntryExists(const std::wstring& name) const
{
    auto it = m_history.find(name);
    if (it == m_history.end() || it->second.empty())
        return false;
    return it->second.back()->HasData();
}

void CEosXDAContainer::AddToHistory(const std::wstring& name, __XDA_ENTRYITEM* item,
                                    bool hadRecordInBlock, int blockIndex, bool tail)
{
    auto it = m_history.find(name);
    if (it == m_history.end()) {
        item->tail = tail;
        m_history[name].push_back(item);
        return;
    }
    auto& list = it->second;
    item->tail = tail;
    if (!hadRecordInBlock) {
        list.push_back(item);
        return;
    }
    if (item->kind != kXDAKindAppend || list.empty()) {
        // A second write in the same unsaved block supersedes the records
        // this block holds for the name; the new one keeps the first's id.
        __XDA_ENTRYITEM* last = nullptr;
        while (!list.empty() && list.back()->blockIndex == blockIndex) {
            last = list.back();
            list.pop_back();
            last->Reset();
        }
        if (last) {
            item->entryId = last->entryId;
            item->subIndex = last->subIndex;
        }
        if (list.empty() || list.back()->kind == kXDAKindRemove) {
            if (item->kind == kXDAKindRemove) {
                item->Reset();  // nothing of the entry is left to remove
                return;
            }
            item->kind = kXDAKindAdd;
        }
        list.push_back(item);
        return;
    }
    item->tail = list.back()->tail;
    list.push_back(item);
}

// ---- Writing entries -----------------------------------------------------------------------------------

int CEosXDAContainer::WriteEntryBody(const wchar_t* name, IEosStream* source,
                                     const __XDA_ECSITEM* codes, int codeCount, int requestKind,
                                     bool tailMark)
{
    if (codeCount != 0 &&
        (!codes || codeCount < 1 || codeCount > kXDACodeSlots || !IsFirstCode(codes[0].code)))
        return kSiteWriteCodes;
    const bool tail = tailMark && m_schemaVersion > kXDAVersion11;
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteWriteName);

    int kind = kXDAKindAdd;
    auto it = m_history.find(normal);
    if (it != m_history.end() && !it->second.empty() && it->second.back()->kind != kXDAKindRemove)
        kind = requestKind == kXDAKindAdd ? kXDAKindReplace : requestKind;

    CEosEntryBlock* block = nullptr;
    rc = EnsurePendingBlock(&block);
    if (rc != 0)
        return EosSiteCode(rc, kSiteWriteBlock);
    const bool had = HasRecordInBlock(normal, block->GetIndex());
    if (!block->IsDirect()) {
        IEosStream* staging = nullptr;
        rc = CurrentStagingStream(&staging);
        if (rc != 0)
            return EosSiteCode(rc, kSiteWriteStaging);
    }
    if (!source)
        return kSiteWriteNoSource;
    rc = source->Open(kEosModeRead);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteWriteOpenSource);
    __XDA_ENTRYITEM* item = nullptr;
    rc = block->PutEntry(normal, source, codes, codeCount, kind, &item);
    source->Close();
    if (rc != 0)
        return EosSiteCode(rc, kSiteWritePut);

    for (int i = 0; codes && i < codeCount && codes[i].code != kXDACodeEnd; ++i)
        if (codes[i].code == kXDACodeBinaryXML)
            m_binaryXML = true;
    CloseEntryStreamsBody(normal);
    AddToHistory(normal, item, had, block->GetIndex(), tail);
    if (!m_flat)
        TreeAddPath(normal);
    m_modified = true;
    return 0;
}

int CEosXDAContainer::WriteFromFile(const wchar_t* name, const wchar_t* filePath,
                                    const __XDA_ECSITEM* codes, int codeCount, int requestKind,
                                    bool tailMark)
{
    if (!name || !*name)
        return kXDABadArgument;
    EosFileStreamParam param = {filePath, 0};
    IEosStream* source = nullptr;
    if (CreateEosStream(&source, kEosKindFile, &param, kEosModeNone) != kEosOK || !source)
        return kXDAWrapStream;
    const int rc = WriteEntryBody(name, source, codes, codeCount, requestKind, tailMark);
    delete source;
    return EosSiteCode(rc, kSiteFileBody);
}

int CEosXDAContainer::WriteFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                      const __XDA_ECSITEM* codes, int codeCount, int requestKind,
                                      bool tailMark)
{
    if (!buffer || length < 0)
        return kXDABadArgument;
    // An empty buffer still needs a valid address for the memory stream.
    static uint8_t empty[1];
    EosMemoryStreamParam param = {length > 0 ? const_cast<void*>(buffer) : empty, length, length};
    IEosStream* source = nullptr;
    if (CreateEosStream(&source, kEosKindMemory, &param, kEosModeNone) != kEosOK || !source)
        return kXDAWrapStream;
    const int rc = WriteEntryBody(name, source, codes, codeCount, requestKind, tailMark);
    delete source;
    return EosSiteCode(rc, kSiteBufferBody);
}

int CEosXDAContainer::RemoveEntryBody(const wchar_t* name)
{
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteRemoveName);
    auto it = m_history.find(normal);
    if (it == m_history.end() || it->second.empty())
        return 0;
    CEosEntryBlock* block = nullptr;
    rc = EnsurePendingBlock(&block);
    if (rc != 0)
        return EosSiteCode(rc, kSiteRemoveBlock);
    const bool had = HasRecordInBlock(normal, block->GetIndex());
    __XDA_ENTRYITEM* item = nullptr;
    rc = block->PutRemoval(normal, &item);
    if (rc != 0)
        return EosSiteCode(rc, kSiteRemovePut);
    CloseEntryStreamsBody(normal);
    if (!m_flat)
        TreeRemovePath(normal);
    AddToHistory(normal, item, had, block->GetIndex(), false);
    m_modified = true;
    return 0;
}

int CEosXDAContainer::AddEntryEncodingBody(const wchar_t* name, const __XDA_ECSITEM* codes,
                                           int codeCount)
{
    if (codeCount == 0)
        return 0;
    if (!codes || codeCount < 0 || codeCount > kXDACodeSlots)
        return kXDABadArgument;
    if (codes[0].code == kXDACodeEnd)
        return 0;
    if (codes[0].code != kXDACodeBinaryXML && codes[0].code != kXDACodeDeflate &&
        codes[0].code != kXDACodeAES)
        return kXDABadArgument;
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteEncodeName);
    std::vector<Piece> pieces;
    rc = CollectPieces(normal, 0, pieces);
    if (rc != 0)
        return EosSiteCode(rc, kSiteEncodePieces);
    CEosEntryBlock* block = nullptr;
    rc = EnsurePendingBlock(&block);
    if (rc != 0)
        return EosSiteCode(rc, kSiteEncodeBlock);
    if (!block->IsDirect()) {
        IEosStream* staging = nullptr;
        rc = CurrentStagingStream(&staging);
        if (rc != 0)
            return EosSiteCode(rc, kSiteEncodeStaging);
    }

    int newCount = 0;
    bool binary = false;
    for (int i = 0; i < codeCount && codes[i].code != kXDACodeEnd; ++i) {
        const int code = codes[i].code;
        if (code != kXDACodeBinaryXML && code != kXDACodeDeflate && code != kXDACodeAES)
            return kSiteEncodeCodes;
        binary = binary || code == kXDACodeBinaryXML;
        ++newCount;
    }

    // Every piece's stored bytes are taken up before any new record is made:
    // recording the first one supersedes records of this block that later
    // pieces still have to read.
    struct Source {
        IEosStream* stream;
        __XDA_ENTRYITEM* piece;
    };
    std::vector<Source> sources;
    auto dropSources = [&]() {
        for (Source& s : sources)
            ReleaseEosStream(&s.stream);
    };
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
        rc = OpenPieceData(*p, kXDARecordMissing, kSiteEncodeOpen);
        if (rc == 0 && p->item->codeCount + newCount > kXDAMaxStoredCodes)
            rc = kSiteEncodeCodes;
        IEosStream* clone = rc == 0 ? p->item->data->Clone() : nullptr;
        if (rc == 0 && !clone)
            rc = kSiteEncodeOpen;
        if (rc != 0) {
            dropSources();
            return rc;
        }
        sources.push_back({clone, p->item});
    }

    bool first = true;
    for (Source& s : sources) {
        uint8_t combined[kXDACodeSlots] = {};
        const int combinedCount = s.piece->codeCount + newCount;
        std::copy(s.piece->codes, s.piece->codes + s.piece->codeCount, combined);
        for (int i = 0; i < newCount; ++i)
            combined[s.piece->codeCount + i] = codes[i].code;
        const bool tail = s.piece->tail;
        rc = s.stream->Open(kEosModeRead);
        if (rc != kEosOK) {
            dropSources();
            return EosSiteCode(rc, kSiteEncodeOpen);
        }
        const bool had = HasRecordInBlock(normal, block->GetIndex());
        __XDA_ENTRYITEM* item = nullptr;
        rc = block->PutEntry(normal, s.stream, codes, codeCount,
                             first ? kXDAKindReplace : kXDAKindAppend, &item);
        ReleaseEosStream(&s.stream);
        if (rc != 0) {
            dropSources();
            return EosSiteCode(rc, kSiteEncodePut);
        }
        item->codeCount = 0;
        for (int i = 0; i < combinedCount; ++i)
            item->AddCode(combined[i]);
        AddToHistory(normal, item, had, block->GetIndex(), tail);
        first = false;
    }
    if (binary)
        m_binaryXML = true;
    CloseEntryStreamsBody(normal);
    m_modified = true;
    return 0;
}

// ---- Groups and table flags -------------------------------------------------------------------------

int CEosXDAContainer::BeginEntryGroup(const wchar_t* name)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    std::wstring normal;
    const int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteGroupName);
    auto it = m_history.find(normal);
    if (it == m_history.end() || it->second.empty() || !it->second.front())
        return kSiteGroupEmpty;
    m_groupId = it->second.front()->entryId;
    return 0;
}

void CEosXDAContainer::EndEntryGroup()
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    m_groupId = -1;
}

int CEosXDAContainer::SetTableCompression(int flags)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (flags & ~3)
        return kSiteTableFlags;
    m_tableFlags = flags;
    if (CEosEntryBlock* pending = PendingBlock())
        pending->SetFlags(flags);
    return 0;
}

// ---- Binary schema --------------------------------------------------------------------------------------

std::wstring CEosXDAContainer::SchemaPathFromResources()
{
    const std::wstring stem = m_resourceFolder + L"Resource/BinarySchema/DRUX";
    const wchar_t* subset = SubsetSuffix(m_subsetType);
    const wchar_t* version = VersionSuffix(m_schemaVersion);
    if (subset && version) {
        const std::wstring exact = stem + subset + version + L".bsg";
        if (EosFileExists(exact.c_str()))
            return exact;
    }
    if (!m_overridePath.empty() && EosFileExists(m_overridePath.c_str()))
        return m_overridePath;
    if (!version)
        version = m_schemaVersion <= 0x100   ? L"_v1.0"
                  : m_schemaVersion == 0x101 ? L"_v1.1"
                  : m_schemaVersion == 0x102 ? L"_v1.2"
                                             : L"_v1.3";
    const std::wstring bySubset = stem + (subset ? subset : L"_Full") + version + L".bsg";
    if (EosFileExists(bySubset.c_str()))
        return bySubset;
    return stem + L"_Full" + version + L".bsg";
}

int CEosXDAContainer::LookupSchema()
{
    if (m_schemaPending || !m_schemaPath.empty())
        return 0;
    std::wstring name;
    const int rc = NormalizeEntryPath(name, kSchemaEntry, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteSchemaName);
    if (!m_noWorkFolder && EntryExists(name)) {
        m_schemaPending = true;
        return 0;
    }
    if (m_resourceFolder.empty() || (m_schemaVersion == 0 && m_overridePath.empty()))
        return 0;
    m_schemaPath = SchemaPathFromResources();
    return m_schemaPath.empty() ? kSiteSchemaEmpty : 0;
}

int CEosXDAContainer::GetSchemaPathBody(std::wstring& path)
{
    LookupSchema();
    if (m_schemaPending && m_schemaPath.empty()) {
        // The package carries its own schema: it is extracted into a work
        // file once. A schema entry that itself needs a schema is refused.
        if (!m_noWorkFolder && !m_extractingSchema) {
            m_extractingSchema = true;
            CUnicodeString extracted;
            const int rc = ExtractEntryBody(kSchemaEntry, extracted, 0, nullptr);
            m_extractingSchema = false;
            if (rc == 0 && !extracted.IsEmpty())
                m_schemaPath = extracted.GetBuffer();
        }
        if (m_schemaPath.empty() && !m_extractingSchema) {
            if (!m_resourceFolder.empty())
                m_schemaPath = SchemaPathFromResources();
            m_schemaPending = false;
        }
    }
    path = m_schemaPath;
    return path.empty() ? 1 : 0;
}

int CEosXDAContainer::SetSchemaVersionBody(int subsetType, int schemaVersion)
{
    if (!m_header || !m_package)
        return kSiteSchemaNoPackage;
    if (schemaVersion < 0x102 && m_header->version != kXDAVersion10)
        return kSiteSchemaNeeds10;
    if (schemaVersion >= 0x102 && m_header->version != kXDAVersion11)
        return kSiteSchemaNeeds11;
    m_subsetType = subsetType;
    m_schemaVersion = schemaVersion;
    m_schemaPath.clear();
    m_schemaPending = false;
    return LookupSchema();
}

int CEosXDAContainer::SetSchemaFileBody(const wchar_t* path)
{
    if (!path || !*path)
        return kEosBadArgument;
    if (!EosFileExists(path))
        return kXDANoSchema;
    m_overridePath = path;
    return 0;
}

int CEosXDAContainer::EmbedSchema()
{
    std::wstring name;
    if (NormalizeEntryPath(name, kSchemaEntry, m_root.c_str()) != 0)
        return kXDASchemaEmbed;
    if (EntryExists(name))
        return 0;
    std::wstring schema;
    if (GetSchemaPathBody(schema) != 0 || schema.empty())
        return kXDANoSchema;
    const __XDA_ECSITEM codes[2] = {{kXDACodeDeflate, nullptr}, {kXDACodeEnd, nullptr}};
    if (WriteFromFile(kSchemaEntry, schema.c_str(), codes, 2, kXDAKindAdd, false) != 0)
        return kXDASchemaEmbed;
    auto& list = m_history[name];
    if (list.empty())
        return kXDASchemaEmbed;
    __XDA_ENTRYITEM* newest = list.back();
    list.pop_back();
    for (__XDA_ENTRYITEM* older : list)
        older->Reset();
    list.clear();
    newest->entryId = 1;
    newest->subIndex = 0;
    newest->kind = kXDAKindAdd;
    list.push_back(newest);
    m_modified = true;
    return 0;
}
