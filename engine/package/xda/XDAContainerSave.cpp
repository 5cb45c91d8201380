// The XDA container: saving. An incremental save appends the pending block
// (or merges it with the block before it); a full rewrite writes a package
// that holds one block with the current state of every entry.
//
// A package file is never truncated to be rewritten: the new package is
// written beside it in the same folder, flushed to disk and renamed over it,
// so a failure at any point leaves the old book as it was.
#include "package/xda/XDAContainerImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/EosDiagnostic.h"
#include "foundation/EosFile.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosStream.h"
#include "package/xda/XDANode.h"

namespace {

enum : int {
    kSiteSaveNoPath = 10051135,
    kSiteSaveNoStream = 10051145,
    kSiteSaveHeader = 10051159,
    kSiteSaveWorkOpen = 10051181,
    kSiteSaveNewFileNoPath = 10051203,
    kSiteSaveCommit = 10051226,
    kSiteRewriteHeader = 10051242,
    kSiteRewriteEmpty = 10051246,
    kSiteRewriteCollect = 10051263,
    kSiteRewriteNothing = 10051291,
    kSiteRewriteTables = 10051302,
    kSiteRewriteData = 10051303,
    kSiteRewriteLink = 10051306,
    kSiteIncrementalHeader = 10051327,
    kSiteIncrementalCopy = 10051331,
    kSiteIncrementalEmpty = 10051336,
    kSiteIncrementalAppend = 10051344,
    kSiteAppendTables = 10051453,
    kSiteAppendData = 10051454,
    kSiteAppendLink = 10051455,
    kSiteMergeCollect = 10051467,
    kSiteMergeWorkOpen = 10051478,
    kSiteMergeReadPackage = 10051482,
    kSiteMergeTables = 10051483,
    kSiteMergeData = 10051484,
    kSiteMergeReopen = 10051486,
    kSiteMergePositions = 10051490,
    kSiteMergeExtendSeek = 10051500,
    kSiteMergeExtendWrite = 10051503,
    kSiteMergeCopySeek = 10051515,
    kSiteMergeCopy = 10051516,
    kSiteMergeDataBase = 10051529,
    kSiteMergeLinkOnly = 10051535,
    kSiteMergeLinkNext = 10051537,
    kSiteMergeCut = 10051543,
    kSiteMergeSyncCut = 10051544,
    kSiteLinkOnly = 10051586,
    kSiteLinkCount = 10051593,
    kSiteLinkSyncBlock = 10051594,
    kSiteLinkSyncNext = 10051595,
    kSiteLinkSyncLinked = 10051596,
};

// The name that files written beside a package begin with.
const wchar_t kXDABesidePrefix[] = L"~~XDA";

// A failure after the write that made a save's new state the package's: it
// is told to the diagnostic hook, and the save answers success (0).
int ReportAfterLink(const char* step, int code)
{
    const std::string message = std::string("the book is saved, but ") + step + " failed with " + std::to_string(code);
    EosReportDiagnostic(kEosDiagWarning, "xda", message.c_str());
    return 0;
}

// ---- Writing beside a file and renaming it over -----------------------------------------------

std::string Narrow(const std::wstring& path)
{
    CUnicodeString text(path.c_str());
    const char* bytes = text.ToMultiByte(0);
    return bytes ? std::string(bytes) : std::string();
}

std::wstring Widen(const char* bytes)
{
    CUnicodeString text(bytes, 0);
    return text.GetBuffer();
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos)
        return L".";
    return slash == 0 ? L"/" : path.substr(0, slash);
}

// The file a path finally names (symbolic links followed), or the path
// itself when it does not exist yet.
std::wstring ResolveTarget(const std::wstring& path)
{
    const std::string narrow = Narrow(path);
    if (narrow.empty())
        return path;
    char* real = realpath(narrow.c_str(), nullptr);
    if (!real)
        return path;
    std::wstring resolved = Widen(real);
    std::free(real);
    return resolved.empty() ? path : resolved;
}

// A new work file beside target, in the same folder, open for reading and
// writing; its path in *path and its in-use mark in *mark, which the caller
// ends once the file is removed or in its place (a later open of a book in
// that folder removes such a file only when no living process marks it).
int MakeBesideFile(const std::wstring& target, IEosStream** stream, std::wstring* path, int* mark)
{
    *stream = nullptr;
    wchar_t name[4096];
    FILE* file = EosCreateTempFile(4096, name, FolderOf(target).c_str(), kXDABesidePrefix, mark);
    if (!file)
        return kXDAFileStream;
    std::fclose(file);
    EosFileStreamParam param = {name, 1};
    if (CreateEosStream(stream, kEosKindFile, &param, kEosModeUpdateNew) != kEosOK) {
        EosRemoveFile(name);
        EosReleaseInUse(*mark);
        *mark = -1;
        return kXDAFileStream;
    }
    *path = name;
    return 0;
}

// Makes the written file durable and puts it in place of target, with the
// replaced file's permissions.
int PutInPlace(const std::wstring& written, const std::wstring& target)
{
    return EosRenameFile(written.c_str(), target.c_str()) ? 0 : kXDAFileStream;
}

// False when the package is a file stream and the path no longer names its
// file: another one was renamed over it, whose content a save of this
// package must not replace.
bool StillNamesPackage(IEosStream* package, const std::wstring& path)
{
    const auto* file = dynamic_cast<const CEosFileStream*>(package);
    if (!file || !file->GetIdentity().known)
        return true;
    struct stat info;
    const std::string narrow = Narrow(path);
    return !narrow.empty() && stat(narrow.c_str(), &info) == 0 &&
           static_cast<uint64_t>(info.st_dev) == file->GetIdentity().device &&
           static_cast<uint64_t>(info.st_ino) == file->GetIdentity().inode;
}

}  // namespace

void XDARemoveStaleBesideFiles(const std::wstring& packagePath)
{
    EosRemoveStaleTemporaries(FolderOf(ResolveTarget(packagePath)).c_str(), kXDABesidePrefix, false);
}

// ---- Collecting -----------------------------------------------------------------------------------

int CEosXDAContainer::CopyRecord(__XDA_ENTRYITEM* source, __XDA_ENTRYITEM** out)
{
    *out = nullptr;
    if (!source || !source->live || source->kind == kXDAKindNone)
        return kXDACollect;
    if (source->HasData() && !source->data) {
        CEosEntryBlock* block = source->blockIndex >= 0 &&
                                        source->blockIndex < static_cast<int>(m_blocks.size())
                                    ? m_blocks[source->blockIndex]
                                    : nullptr;
        if (!block || block->OpenEntryData(source) != 0 || !source->data)
            return kXDACollect;
    }
    auto* copy = new (std::nothrow) __XDA_ENTRYITEM;
    if (!copy)
        return kXDACollect;
    copy->blockIndex = source->blockIndex;
    copy->entryId = source->entryId;
    copy->subIndex = source->subIndex;
    copy->live = true;
    copy->kind = source->kind;
    copy->tail = source->tail;
    copy->codeCount = source->codeCount;
    std::memcpy(copy->codes, source->codes, sizeof copy->codes);
    copy->name = source->name;
    copy->readOffset = source->readOffset;
    copy->writeOffset = source->writeOffset;
    copy->check = source->check;
    copy->storedSize = source->storedSize;
    if (source->data) {
        copy->data = source->data->Clone();
        if (!copy->data) {
            delete copy;
            return kXDACollect;
        }
        if (copy->storedSize < 0)
            copy->storedSize = copy->data->GetLength();
    }
    *out = copy;
    return 0;
}

void CEosXDAContainer::OrderGroups(std::vector<Collected>& collected,
                                   std::vector<__XDA_ENTRYITEM*>& records, int blockIndex)
{
    // Untail-marked groups first; then by the entry's first record (id,
    // sub-index, block); equal groups keep the order they were formed in.
    std::stable_sort(collected.begin(), collected.end(), [](const Collected& a, const Collected& b) {
        if (a.groupTail != b.groupTail)
            return !a.groupTail;
        if (a.firstId != b.firstId)
            return a.firstId < b.firstId;
        if (a.firstSub != b.firstSub)
            return a.firstSub < b.firstSub;
        if (a.firstBlock != b.firstBlock)
            return a.firstBlock < b.firstBlock;
        return a.groupOrder < b.groupOrder;
    });
    int64_t id = 100;
    int64_t offset = 4;
    for (Collected& c : collected) {
        __XDA_ENTRYITEM* copy = c.copy;
        copy->blockIndex = blockIndex;
        copy->entryId = id++;
        copy->subIndex = 0;
        if (copy->HasData()) {
            copy->writeOffset = offset;
            offset += copy->storedSize + m_width + copy->codeCount + 2;
        } else {
            copy->writeOffset = 0;
        }
        records.push_back(copy);
    }
}

int CEosXDAContainer::CollectForRewrite(std::vector<__XDA_ENTRYITEM*>& records)
{
    std::vector<Collected> collected;
    auto dropAll = [&]() {
        for (Collected& c : collected)
            delete c.copy;
        collected.clear();
    };
    size_t groupOrder = 0;
    for (auto& entry : m_history) {
        auto& list = entry.second;
        if (list.empty())
            continue;
        // The base version: back from the newest record over appended pieces.
        size_t base = 0;
        for (size_t i = list.size(); i > 0; --i) {
            const __XDA_ENTRYITEM* item = list[i - 1];
            if (!item || !item->live) {
                dropAll();
                return kXDACollect;
            }
            if (item->kind != kXDAKindAppend) {
                base = i - 1;
                break;
            }
        }
        if (list[base]->kind == kXDAKindRemove)
            continue;
        const __XDA_ENTRYITEM* first = list.front();
        bool firstKept = true;
        bool previousTail = false;
        size_t group = 0;
        bool groupTail = false;
        for (size_t i = base; i < list.size(); ++i) {
            __XDA_ENTRYITEM* copy = nullptr;
            if (CopyRecord(list[i], &copy) != 0) {
                dropAll();
                return kXDACollect;
            }
            if (firstKept || (!previousTail && copy->tail)) {
                group = groupOrder++;
                groupTail = copy->tail;
                // Only the entry's first kept record becomes its base: a
                // later group of pieces keeps appending to it.
                if (firstKept)
                    copy->kind = kXDAKindAdd;
            }
            previousTail = copy->tail;
            firstKept = false;
            try {
                collected.push_back({copy, group, groupTail, first->entryId, first->subIndex,
                                     first->blockIndex});
            } catch (...) {
                delete copy;
                dropAll();
                return kXDACollect;
            }
        }
    }
    OrderGroups(collected, records, 0);
    return 0;
}

int CEosXDAContainer::CollectForMerge(int older, std::vector<__XDA_ENTRYITEM*>& records)
{
    std::vector<Collected> collected;
    auto dropAll = [&]() {
        for (Collected& c : collected)
            delete c.copy;
        collected.clear();
    };
    size_t groupOrder = 0;
    for (auto& entry : m_history) {
        auto& list = entry.second;
        std::vector<__XDA_ENTRYITEM*> runA;
        std::vector<__XDA_ENTRYITEM*> runB;
        size_t k = list.size();
        while (k > 0) {
            __XDA_ENTRYITEM* item = list[k - 1];
            if (!item || !item->live) {
                dropAll();
                return kXDACollect;
            }
            if (item->blockIndex < older)
                break;
            --k;
        }
        for (size_t i = k; i < list.size(); ++i)
            (list[i]->blockIndex == older ? runA : runB).push_back(list[i]);
        if (runA.empty() && runB.empty())
            continue;

        std::vector<__XDA_ENTRYITEM*> kept;
        bool becomesAdd = false;
        if (runB.empty()) {
            kept = runA;
        } else if (runA.empty()) {
            kept = runB;
        } else {
            switch (runB.front()->kind) {
            case kXDAKindAppend:
                kept = runA;
                kept.insert(kept.end(), runB.begin(), runB.end());
                break;
            case kXDAKindAdd:
                kept = runB;
                break;
            case kXDAKindReplace:
                kept = runB;
                becomesAdd = runA.front()->kind == kXDAKindAdd || runA.front()->kind == kXDAKindRemove;
                break;
            case kXDAKindRemove:
                if (runA.front()->kind != kXDAKindAdd)
                    kept = runB;
                break;
            default:
                break;
            }
        }
        const __XDA_ENTRYITEM* first = list.front();
        bool firstKept = true;
        bool previousTail = false;
        size_t group = 0;
        bool groupTail = false;
        for (__XDA_ENTRYITEM* item : kept) {
            __XDA_ENTRYITEM* copy = nullptr;
            if (CopyRecord(item, &copy) != 0) {
                dropAll();
                return kXDACollect;
            }
            if (firstKept && becomesAdd)
                copy->kind = kXDAKindAdd;
            if (firstKept || (!previousTail && copy->tail)) {
                group = groupOrder++;
                groupTail = copy->tail;
            }
            previousTail = copy->tail;
            firstKept = false;
            try {
                collected.push_back({copy, group, groupTail, first->entryId, first->subIndex,
                                     first->blockIndex});
            } catch (...) {
                delete copy;
                dropAll();
                return kXDACollect;
            }
        }
    }
    OrderGroups(collected, records, older);
    return 0;
}

void CEosXDAContainer::ReplaceHistoryWith(CEosEntryBlock* block, bool all)
{
    const int index = block->GetIndex();
    if (all) {
        m_history.clear();
    } else {
        // The records of the two merged blocks leave the histories.
        for (auto& entry : m_history) {
            auto& list = entry.second;
            while (!list.empty() && list.back()->blockIndex >= index)
                list.pop_back();
        }
    }
    for (__XDA_ENTRYITEM* item : block->Items())
        if (item->live)
            m_history[item->name].push_back(item);
}

// ---- Appending and merging blocks ----------------------------------------------------------------------
//
// Saving into the package itself never changes what the package reads as,
// except at one write: everything a new block needs is written and made
// durable (flushed and synced to the device) first; then one write links
// it, and that write is made durable before the next one. A save that stops
// at any write (it fails, or the process stops there and later writes never
// reach the file) leaves the package reading entirely as before or entirely
// as after it. That linking write decides the save's answer: once it is
// made the package reads as after the save, which a failure of what
// follows (its sync, a merge's tidying) does not undo; such a failure is
// reported to the diagnostic hook and the save answers success.

int CEosXDAContainer::LinkBlock(IEosStream* output, CEosEntryBlock* block, int64_t offset, int count,
                                int missingSite, int onlySite, int countSite, bool* linked)
{
    if (linked)
        *linked = false;
    const int index = block->GetIndex();
    int rc = EosSyncStream(output);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteLinkSyncBlock);
    if (index == 0) {
        // The count and the first-block offset change in one write.
        rc = m_header->Update(output, count, offset);
        if (rc != 0)
            return EosSiteCode(rc, onlySite);
    } else {
        if (index - 1 >= static_cast<int>(m_blocks.size()) || !m_blocks[index - 1])
            return missingSite;
        // Blocks beyond the count are not read: a block linked behind the
        // newest one counts only once the count grows, in a write of its
        // own; one linked in place of others (a merge) counts at once.
        rc = m_blocks[index - 1]->SetNext(output, offset);
        if (rc == 0 && static_cast<uint32_t>(count) != m_header->blockCount) {
            rc = EosSyncStream(output);
            if (rc != kEosOK)
                return EosSiteCode(rc, kSiteLinkSyncNext);
            rc = m_header->Update(output, count, -1);
        }
        if (rc != 0)
            return EosSiteCode(rc, countSite);
    }
    if (linked)
        *linked = true;
    rc = EosSyncStream(output);
    if (rc != kEosOK)
        ReportAfterLink("the sync after the block was linked", EosSiteCode(rc, kSiteLinkSyncLinked));
    return 0;
}

int CEosXDAContainer::AppendBlock(IEosStream* output, bool merge)
{
    const int n = static_cast<int>(m_blocks.size());
    CEosEntryBlock* pending = m_blocks.back();
    if (merge && n >= 2) {
        CEosEntryBlock* previous = m_blocks[n - 2];
        const int64_t c = std::min(previous->GetBlockOffset(), previous->GetDataBase());
        const int64_t b = output->GetLength();
        bool possible = b > c;
        for (int i = 0; possible && i < n - 2; ++i)
            if (m_blocks[i]->GetBlockOffset() >= c || m_blocks[i]->GetDataBase() >= c)
                possible = false;
        if (possible)
            return MergeBlocks(output);
    }
    // A block written straight into a new package already stands behind
    // its data (committed); any other block is written at the end.
    if (!pending->IsCommitted()) {
        pending->SetNextHeld(0);
        int rc = pending->WriteTables(output, false);
        if (rc != 0)
            return EosSiteCode(rc, kSiteAppendTables);
        rc = pending->WriteData();
        if (rc != 0)
            return EosSiteCode(rc, kSiteAppendData);
    }
    const int rc = LinkBlock(output, pending, pending->GetWriteBlockOffset(), n, kXDARecordMissing,
                             kSiteLinkOnly, kSiteLinkCount, nullptr);
    return EosSiteCode(rc, kSiteAppendLink);
}

int CEosXDAContainer::MergeBlocks(IEosStream* output)
{
    const int n = static_cast<int>(m_blocks.size());
    CEosEntryBlock* previous = m_blocks[n - 2];
    const int64_t c = std::min(previous->GetBlockOffset(), previous->GetDataBase());
    const int64_t b = output->GetLength();

    // 1. The merged block.
    std::vector<__XDA_ENTRYITEM*> records;
    int rc = CollectForMerge(n - 2, records);
    if (rc != 0)
        return EosSiteCode(rc, kSiteMergeCollect);
    std::unique_ptr<CEosEntryBlock> merged(new (std::nothrow)
        CEosEntryBlock(this, n - 2, m_header->version, m_width, m_mode, m_tableFlags));
    if (!merged) {
        for (__XDA_ENTRYITEM* item : records)
            delete item;
        return kSiteMergeCollect;
    }
    for (__XDA_ENTRYITEM* item : records)
        merged->AdoptItem(item);
    merged->SetNextHeld(0);
    CEosEntryBlock* block = merged.get();

    // 2. Written into a work stream that starts with its header.
    IEosStream* work = nullptr;
    rc = MakeWorkStream(&work, nullptr);
    if (rc != 0)
        return kXDAWorkStream;
    m_staging.push_back(work);
    rc = work->Open(kEosModeUpdateNew);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteMergeWorkOpen);
    const bool intoPackage = output == m_package;
    if (intoPackage) {
        rc = m_package->Open(kEosModeRead);
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteMergeReadPackage);
    }
    rc = merged->WriteTables(work, false);
    if (rc != 0)
        rc = EosSiteCode(rc, kSiteMergeTables);
    else if ((rc = merged->WriteData()) != 0)
        rc = EosSiteCode(rc, kSiteMergeData);
    if (intoPackage) {
        const int reopen = m_package->Open(kEosModeUpdate);
        if (rc == 0 && reopen != kEosOK)
            rc = EosSiteCode(reopen, kSiteMergeReopen);
    }
    if (rc != 0)
        return rc;
    const int64_t f = merged->GetWriteBlockOffset();
    const int64_t g = merged->GetWriteDataBase();
    if (f < 0 || g < 1 || work->Flush() != kEosOK)
        return kSiteMergePositions;
    const int64_t h = work->GetLength();

    // 3. Room for two copies behind c.
    const int64_t length = std::max(h, b - c);
    if (h > b - c) {
        if (output->Seek(0, kEosSeekEnd) != kEosOK)
            return kSiteMergeExtendSeek;
        const uint8_t zeros[512] = {};
        for (int64_t left = h - (b - c); left > 0;) {
            const int64_t piece = std::min<int64_t>(left, 512);
            rc = output->Write(zeros, piece);
            if (rc != kEosOK)
                return EosSiteCode(rc, kSiteMergeExtendWrite);
            left -= piece;
        }
    }

    // 4. A copy behind everything the package uses first, linked in place of
    // the two blocks; then a copy over the two blocks, linked in place of
    // the first copy. Each copy carries its own data base.
    const int64_t positions[2] = {c + length, c};
    for (int copyIndex = 0; copyIndex < 2; ++copyIndex) {
        const int64_t at = positions[copyIndex];
        // Once the first copy is linked the package reads as after the
        // save: the second copy only tidies the file.
        auto failed = [&](int code) {
            return copyIndex == 0 ? code : ReportAfterLink("the merged block's second copy", code);
        };
        if (work->Seek(f + 8, kEosSeekStart) != kEosOK ||
            WriteXDAValue(work, m_width, at + g) != kEosOK || work->Flush() != kEosOK)
            return failed(kSiteMergeDataBase);
        if (output->Seek(at, kEosSeekStart) != kEosOK)
            return failed(kSiteMergeCopySeek);
        rc = CopyEosStream(output, work, nullptr, kEosSeekCurrent, kEosSeekStart, 0, h);
        if (rc != kEosOK)
            return failed(EosSiteCode(rc, kSiteMergeCopy));
        bool linked = false;
        rc = LinkBlock(output, block, at, n - 1, kXDARecordMissing, kSiteMergeLinkOnly,
                       kSiteMergeLinkNext, &linked);
        if (!linked)
            return copyIndex == 0 ? rc : ReportAfterLink("the merged block's second copy", rc);
        if (copyIndex == 0) {
            // The package reads the merged block from now on.
            m_retired.push_back(m_blocks[n - 1]);
            m_retired.push_back(m_blocks[n - 2]);
            m_blocks.resize(static_cast<size_t>(n - 2));
            m_blocks.push_back(merged.release());
            ReplaceHistoryWith(block, false);
        }
        block->Rebind(output, at + f, at + g);
    }

    // 5. The first copy is cut off again.
    rc = output->SetLength(c + length);
    if (rc != kEosOK)
        return ReportAfterLink("cutting the merged block's first copy", EosSiteCode(rc, kSiteMergeCut));
    rc = EosSyncStream(output);
    if (rc != kEosOK)
        ReportAfterLink("the sync after the cut", EosSiteCode(rc, kSiteMergeSyncCut));
    return 0;
}

// ---- Save ---------------------------------------------------------------------------------------------

int CEosXDAContainer::SaveBody(const wchar_t* pathArgument, int saveMode, int merge, bool inPlace)
{
    if (!m_header || (m_header->version != kXDAVersion10 && m_header->version != kXDAVersion11))
        return kSiteSaveHeader;
    std::wstring path = pathArgument ? pathArgument : L"";

    // 1. Target.
    bool sameTarget = false;
    int newKind = m_sourceKind;
    switch (m_sourceKind) {
    case kXDASourceFile:
    case kXDASourceWorkFile:
        if (inPlace && !m_packagePath.empty())
            path = m_packagePath;
        if (path.empty())
            return kSiteSaveNoPath;
        if (m_package && path == m_packagePath)
            sameTarget = true;
        else
            newKind = kXDASourceFile;
        break;
    case kXDASourceBuffer:
    case kXDASourceStream:
        if (inPlace || path.empty()) {
            if (!m_package)
                return kSiteSaveNoStream;
            sameTarget = true;
        } else {
            newKind = kXDASourceFile;
        }
        break;
    case kXDASourceMemory:
        if (inPlace || path.empty() || path == m_packagePath)
            sameTarget = true;
        else
            newKind = kXDASourceFile;
        break;
    default:
        return kSiteSaveHeader;
    }
    if (sameTarget && m_sourceKind != kXDASourceFile && m_sourceKind != kXDASourceWorkFile)
        path = m_packagePath;

    const bool incremental = (saveMode & 1) != 0;
    IEosStream* output = nullptr;
    std::wstring besidePath;   // a file written beside its final place
    int besideMark = -1;       // its in-use mark
    std::wstring finalPath;    // where it goes at the end
    IEosStream* workOutput = nullptr;  // rewrite of a package that is not a file
    int rc = 0;

    auto finish = [&](int code) {
        // Whatever the outcome, the package is open for reading again.
        if (!besidePath.empty()) {
            if (output) {
                output->Close();
                delete output;
            }
            EosRemoveFile(besidePath.c_str());
        }
        EosReleaseInUse(besideMark);
        besideMark = -1;
        if (m_package)
            m_package->Open(kEosModeRead);
        LookupSchema();
        return code;
    };

    // 2. and 3. Output.
    if (sameTarget) {
        if (m_readOnly)
            return kXDAReadOnly;
        if (!m_modified && saveMode == 1)
            return 0;
        if (incremental) {
            if (m_blocks.empty() || !m_blocks.back()->IsPending())
                return 0;
            if (m_package->GetAccess() == kEosAccessRead) {
                ReleaseDirectEntryStreams();
                const int64_t position = m_package->Tell();
                if (m_package->Open(kEosModeUpdate) != kEosOK)
                    return finish(kXDAFileStream);
                if (position >= 0)
                    m_package->Seek(position, kEosSeekStart);
            }
            output = m_package;
        } else if (m_sourceKind == kXDASourceFile || m_sourceKind == kXDASourceWorkFile) {
            finalPath = ResolveTarget(m_packagePath);
            rc = MakeBesideFile(finalPath, &output, &besidePath, &besideMark);
            if (rc != 0)
                return finish(kXDAWorkStream);
        } else {
            rc = MakeWorkStream(&workOutput, nullptr);
            if (rc != 0)
                return finish(kXDAWorkStream);
            m_staging.push_back(workOutput);
            rc = workOutput->Open(kEosModeUpdateNew);
            if (rc != kEosOK)
                return finish(EosSiteCode(rc, kSiteSaveWorkOpen));
            output = workOutput;
        }
    } else {
        if (path.empty())
            return finish(kSiteSaveNewFileNoPath);
        finalPath = ResolveTarget(path);
        rc = MakeBesideFile(finalPath, &output, &besidePath, &besideMark);
        if (rc != 0)
            return finish(rc);
    }

    // 4. The pending block first.
    if (!m_blocks.empty() && m_blocks.back()->IsPending()) {
        CEosEntryBlock* pending = m_blocks.back();
        if (pending->HasNoLiveEntries()) {
            m_retired.push_back(pending);
            m_blocks.pop_back();
        } else if (pending->IsDirect()) {
            rc = pending->Commit();
            if (rc != 0)
                return finish(EosSiteCode(rc, kSiteSaveCommit));
        }
    }

    std::unique_ptr<CEosEntryBlock> rewritten;  // the one block of a full rewrite
    bool rewroteEmpty = false;
    // A header that links no block yet.
    // A fresh header carries the effective width, so a stored width byte
    // of 0 (read as 4) is written as 4 and the later header updates of
    // this output keep it.
    auto writeFreshHeader = [&] {
        __XDA_HEADER fresh = *m_header;
        fresh.blockCount = 0;
        fresh.firstBlock = 0;
        const int rc = fresh.Write(output);
        if (rc == 0) {
            m_header->storedWidth = static_cast<uint8_t>(m_header->width);
            m_storedWidth = m_header->width;
        }
        return rc;
    };
    if (incremental) {
        // 5. Incremental save: a package written beside its place starts as
        // a copy of the current one.
        if (!besidePath.empty()) {
            if (m_package) {
                m_package->Flush();
                rc = CopyEosStream(output, m_package, nullptr, kEosSeekStart, kEosSeekStart, 0, 0);
                if (rc != kEosOK)
                    return finish(EosSiteCode(rc, kSiteIncrementalCopy));
            } else {
                rc = writeFreshHeader();
                if (rc != 0)
                    return finish(EosSiteCode(rc, kSiteIncrementalHeader));
            }
        }
    } else {
        // 6. Full rewrite.
        if (output->Seek(0, kEosSeekStart) != kEosOK)
            return finish(kSiteRewriteHeader);
        rc = writeFreshHeader();
        if (rc != 0)
            return finish(EosSiteCode(rc, kSiteRewriteHeader));
    }
    if (m_blocks.empty()) {
        rc = m_header->Update(output, 0, 0);
        if (rc != 0)
            return finish(EosSiteCode(rc, incremental ? kSiteIncrementalEmpty : kSiteRewriteEmpty));
    } else {
        if (m_binaryXML) {
            rc = EmbedSchema();
            if (rc != 0)
                return finish(rc);
        }
        if (incremental) {
            if (m_blocks.back()->IsPending()) {
                rc = AppendBlock(output, merge != 0);
                if (rc != 0)
                    return finish(EosSiteCode(rc, kSiteIncrementalAppend));
            }
        } else {
            std::vector<__XDA_ENTRYITEM*> records;
            rc = CollectForRewrite(records);
            if (rc != 0)
                return finish(EosSiteCode(rc, kSiteRewriteCollect));
            if (records.empty()) {
                rc = m_header->Update(output, 0, 0);
                if (rc != 0)
                    return finish(EosSiteCode(rc, kSiteRewriteNothing));
                rewroteEmpty = true;
            } else {
                rewritten.reset(new (std::nothrow)
                    CEosEntryBlock(this, 0, m_header->version, m_width, m_mode, m_tableFlags));
                if (!rewritten) {
                    for (__XDA_ENTRYITEM* item : records)
                        delete item;
                    return finish(kSiteRewriteTables);
                }
                for (__XDA_ENTRYITEM* item : records)
                    rewritten->AdoptItem(item);
                rc = rewritten->WriteTables(output, true);
                if (rc != 0)
                    rc = EosSiteCode(rc, kSiteRewriteTables);
                else if ((rc = rewritten->WriteData()) != 0)
                    rc = EosSiteCode(rc, kSiteRewriteData);
                else if ((rc = m_header->Update(output, 1, rewritten->GetWriteBlockOffset())) != 0)
                    rc = EosSiteCode(rc, kSiteRewriteLink);
                if (rc != 0)
                    return finish(rc);
            }
        }
    }

    // 7. Finishing: the new bytes take their place.
    if (output->Flush() != kEosOK)
        return finish(kXDAFileStream);
    if (!besidePath.empty()) {
        output->Close();
        delete output;
        output = nullptr;
        if (sameTarget) {
            // Nothing may read the old file while it is replaced, and no
            // other process may hold it. (Records keep their streams until
            // the replacement is done: a refusal leaves everything readable.)
            ReleaseDirectEntryStreams();
            m_package->Close();
            if (m_package->Open(kEosModeUpdate) != kEosOK || !StillNamesPackage(m_package, finalPath))
                return finish(kXDAFileStream);
        }
        rc = PutInPlace(besidePath, finalPath);
        if (rc != 0)
            return finish(rc);
        besidePath.clear();
        // The file is the book now: its mark ends before the book is opened
        // again (closing any descriptor of a file drops the process's locks
        // of its other descriptors).
        EosReleaseInUse(besideMark);
        besideMark = -1;
        // The new file becomes the package, also in place of the old one at
        // the same path: a file stream stays with the file it opened.
        const uint8_t noLock = sameTarget && m_sourceKind == kXDASourceWorkFile ? 1 : 0;
        EosFileStreamParam param = {path.c_str(), noLock};
        IEosStream* made = nullptr;
        if (CreateEosStream(&made, kEosKindFile, &param, kEosModeNone) != kEosOK || !made)
            return finish(kXDAFileStream);
        ReleaseDirectEntryStreams();
        if (m_package) {
            m_package->Close();
            if (m_sourceKind != kXDASourceStream)
                delete m_package;
        }
        m_package = made;
    } else if (workOutput) {
        // A package in memory or in a caller's stream is rewritten in place.
        if (workOutput->Open(kEosModeRead) != kEosOK)
            return finish(kXDAWorkStream);
        // Records read from the package must not see it while it changes;
        // unsaved records read from their staging streams.
        for (CEosEntryBlock* block : m_blocks)
            if (!block->IsPending())
                block->DropData();
        ReleaseDirectEntryStreams();
        if (m_package->Open(kEosModeWrite) != kEosOK ||
            CopyEosStream(m_package, workOutput, nullptr, kEosSeekStart, kEosSeekStart, 0, 0) !=
                kEosOK)
            return finish(kXDAFileStream);
    }

    if (rewritten || rewroteEmpty) {
        // The old blocks are done with; the history reads from the new one.
        for (CEosEntryBlock* block : m_blocks) {
            block->Rebind(nullptr, -1, -1);  // no stream of the old package stays in use
            m_retired.push_back(block);
        }
        m_blocks.clear();
        m_history.clear();
        if (rewritten) {
            CEosEntryBlock* block = rewritten.release();
            m_blocks.push_back(block);
            ReplaceHistoryWith(block, true);
            int64_t last = 99;
            for (__XDA_ENTRYITEM* item : block->Items())
                last = std::max(last, item->entryId);
            m_nextId = last + 2;
        }
        m_groupCounters.clear();
        m_groupId = -1;
    }

    for (CEosEntryBlock* block : m_blocks)
        block->Rebind(m_package, -1, -1);
    m_package->Close();
    ReleaseStaging();
    CloseAllEntryStreams();
    ReleaseReadCache();
    m_schemaPath.clear();
    m_schemaPending = false;

    m_packagePath = path;
    m_sourceKind = newKind;
    m_readOnly = false;
    m_modified = false;
    m_blockCount = static_cast<int>(m_blocks.size());
    if (!m_flat)
        BuildTree();
    return finish(0);
}
