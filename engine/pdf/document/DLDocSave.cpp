// Saving a PDF document: the changed objects of the pages and annotations
// are appended to the file as an incremental update (every byte already in
// the file stays), with a cross-reference table, or a cross-reference
// stream when the file's newest section is one, a trailer whose Prev chains
// to the section before, and a new startxref.
//
// Every offset written counts from the "%PDF-" header, as the parser reads
// them. Records of one object are merged (the last one counts), so each
// object has one entry. A document opened by path writes the update beside
// the book: a temporary file in the book's folder gets the book's bytes and
// the update, is synced and renamed over the book, and the document reads
// the new file from then on; any failure before the rename removes the
// temporary file and leaves the book untouched. A document opened over a
// caller's file operation appends through it.
#include "pdf/document/DLDoc.h"

#include "foundation/CodePage.h"
#include "foundation/EosFile.h"
#include "foundation/EosMD5.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/DLSaveFaults.h"
#include "pdf/parser/DPKCBFileOP.h"
#include "pdf/parser/DPKInternalFileOp.h"
#include "pdf/parser/NewCreatedStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/OLWrite.h"
#include "pdf/parser/PDFFileLock.h"
#include "pdf/parser/PDFParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

// The update as it is written: bytes kept in memory, told apart from the
// file's bytes before them only by the offset they start at.
class CDLUpdateBuffer : public IDPKCBFileOP {
public:
    // base: the header-relative offset of the update's first byte.
    explicit CDLUpdateBuffer(int32_t base) : m_base(base) {}

    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    // The header-relative offset of the next byte written.
    int32_t GetSize() override { return m_base + static_cast<int32_t>(std::min<size_t>(m_bytes.size(), INT32_MAX)); }
    int32_t Seek(int32_t, int32_t) override { return GetSize(); }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* bytes, int32_t count) override
    {
        if (!bytes || count <= 0)
            return 0;
        m_bytes.append(static_cast<const char*>(bytes), static_cast<size_t>(count));
        return count;
    }
    int32_t Close() override { return 0; }
    int32_t Reserved1() override { return 1; }
    int32_t Reserved2() override { return 0; }
    int32_t SetMode(int32_t) override { return 1; }
    int32_t Reserved3() override { return 0; }
    void Reserved4() override {}
    int32_t WriteAlt(const void* bytes, int32_t count) override { return Write(bytes, count); }
    void Reserved5() override {}
    void GetPath(wchar_t* destination) override { destination[0] = 0; }
    void SetPath(const wchar_t*) override {}

    void Text(const char* text) { OLWriteText(this, text); }
    void Number(int64_t value, const char* after) { OLWriteInteger(this, value, after); }
    std::string& Bytes() { return m_bytes; }

private:
    int32_t m_base;
    std::string m_bytes;
};

namespace {

std::atomic<DLSaveClock> g_saveClock{nullptr};
std::atomic<DLSaveFaultHook> g_saveFaultHook{nullptr};
std::atomic<void*> g_saveFaultContext{nullptr};

// Generations are 16-bit in the file's tables.
constexpr int32_t kSaveMaxGeneration = 65535;
// The book's bytes are copied in pieces of at most this many bytes.
constexpr size_t kSaveCopyPiece = size_t(1) << 24;

bool SaveFails(DLSaveStep step)
{
    const DLSaveFaultHook hook = g_saveFaultHook.load();
    return hook && hook(step, g_saveFaultContext.load());
}

int32_t SaveNumberOf(const CDLObjectSlot& record)
{
    const COLObject* object = record.object.GetObject();
    return object ? object->GetObjectNumber() : -1;
}

int32_t SaveGenerationOf(const CDLObjectSlot& record)
{
    const COLObject* object = record.object.GetObject();
    return object ? std::clamp(object->GetGeneration(), 0, kSaveMaxGeneration) : 0;
}

// One table entry: ten digits of offset, five of generation, "n" or "f",
// and the two end-of-line bytes of a 20-byte entry.
void WriteXRefEntry(CDLUpdateBuffer& out, int32_t offset, int32_t generation, bool inUse)
{
    char entry[] = "0000000000 00000 n\r\n";
    // The digits of a value right-aligned in the field that ends at `end`
    // (offsets below 2^31 have at most ten, generations at most five).
    const auto place = [&entry](int32_t value, size_t end, size_t width) {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        const size_t count = std::min(size_t(result.ptr - digits), width);
        std::memcpy(entry + end - count, result.ptr - count, count);
    };
    place(offset, 10, 10);
    place(generation, 16, 5);
    entry[17] = inUse ? 'n' : 'f';
    out.Text(entry);
}

// The runs of consecutive object numbers: (first index, length).
std::vector<std::pair<size_t, size_t>> SaveRuns(const std::vector<CDLObjectSlot>& records)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!runs.empty() && SaveNumberOf(records[i]) == SaveNumberOf(records[i - 1]) + 1)
            ++runs.back().second;
        else
            runs.emplace_back(i, 1);
    }
    return runs;
}

void SaveEnd(CDLUpdateBuffer& out, int32_t startXRef)
{
    out.Text("\nstartxref\n");
    out.Number(startXRef, "\n%%EOF");
}

// ---- Writing beside the book ----

// Writes every byte, going on after short writes and interruptions.
bool SaveWriteRaw(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool SaveWriteAll(int fd, const char* bytes, size_t count)
{
    if (SaveFails(DLSaveStep::kWrite)) {
        errno = EIO;
        return false;
    }
    return SaveWriteRaw(fd, bytes, count);
}

// Copies the first size bytes of source into target at its position.
bool SaveCopyBytes(int source, int target, int64_t size)
{
    off_t from = 0;
    bool plain = false;
    std::vector<char> piece;
    while (from < size) {
        if (SaveFails(DLSaveStep::kCopy)) {
            errno = EIO;
            return false;
        }
        const size_t want = static_cast<size_t>(std::min<int64_t>(size - from, int64_t(kSaveCopyPiece)));
        if (!plain) {
            const ssize_t copied = ::copy_file_range(source, &from, target, nullptr, want, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return false;
            if (errno == EINTR)
                continue;
            // Kernels and file systems without the call: read and write.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            plain = true;
        }
        piece.resize(want);
        const ssize_t got = ::pread(source, piece.data(), want, from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (!SaveWriteRaw(target, piece.data(), static_cast<size_t>(got)))
            return false;
        from += got;
    }
    return true;
}

// The start of the name of the file a save writes beside the book (six
// characters follow). The file is marked in use while the save runs, so that
// one a killed save left is told from one being written and removed when a
// book of that folder opens.
const char kSaveBesidePrefix[] = ".lectra-save-";

// The folder part of a path ("." for a bare name).
std::string SaveFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the book's bytes (read through source, the file the document
// reads) and the update into a new file beside the book and renames it
// over the book. On success *reopened reads the new file.
bool SaveBesideBook(const std::string& path, int source, int64_t size, const std::string& update, FILE** reopened)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string book = resolved;
    std::free(resolved);
    struct stat status {};
    if (::fstat(source, &status) != 0)
        return false;
    const std::string folder = SaveFolderOf(book);
    std::string name;
    int mark = -1;
    int fd = SaveFails(DLSaveStep::kCreate) ? -1 : EosCreateTempFileA(name, folder.c_str(), kSaveBesidePrefix, &mark);
    if (fd < 0)
        return false;
    FILE* readable = nullptr;
    // The book's owner keeps it where the rights allow (a reader saving its
    // own books always can; the answer is not needed).
    if (::fchown(fd, status.st_uid, status.st_gid) != 0)
        errno = 0;
    const bool written = !SaveFails(DLSaveStep::kMode) && ::fchmod(fd, status.st_mode & 07777) == 0 &&
                         SaveCopyBytes(source, fd, size) && SaveWriteAll(fd, update.data(), update.size()) &&
                         !SaveFails(DLSaveStep::kSync) && ::fdatasync(fd) == 0;
    if (written && !SaveFails(DLSaveStep::kReopen)) {
        const int copy = ::dup(fd);
        readable = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
        if (!readable && copy >= 0)
            ::close(copy);
    }
    if (!readable || SaveFails(DLSaveStep::kRename) || ::rename(name.c_str(), book.c_str()) != 0) {
        if (readable)
            std::fclose(readable);
        ::close(fd);
        ::unlink(name.c_str());
        EosReleaseInUse(mark);
        return false;
    }
    ::close(fd);
    EosReleaseInUse(mark);
    // The rename is done: the book is the new file, whole. A folder that
    // cannot be synced leaves it so (after a crash the old book or the new
    // one is there, both whole).
    if (!SaveFails(DLSaveStep::kFolderSync)) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    *reopened = readable;
    return true;
}

}  // namespace

void DLSetSaveFaultHook(DLSaveFaultHook hook, void* context)
{
    g_saveFaultContext.store(context);
    g_saveFaultHook.store(hook);
}

void CDLDoc::SetSaveClock(DLSaveClock clock) { g_saveClock.store(clock); }

int32_t CDLDoc::AssignObjectNumber(const CDPKObjectHandle& handle)
{
    COLObject* object = handle.GetObject();
    if (!object)
        return 0;
    if (object->IsIndirect() && object->GetObjectNumber() > 0 && object->GetGeneration() >= 0)
        return object->GetObjectNumber();
    object->SetIndirect(m_nextObjectNumber, 0);
    if (m_nextObjectNumber < INT32_MAX)
        ++m_nextObjectNumber;
    return object->GetObjectNumber();
}

void CDLDoc::AddChangedObject(const CDPKObjectHandle& object, int32_t state)
{
    CDLObjectSlot record;
    record.object = object;
    record.state = state;
    m_changes.push_back(std::move(record));
}

std::vector<CDLPage*> CDLDoc::LoadedPages() const
{
    std::vector<CDLPage*> pages;
    if (!m_catalog)
        return pages;
    for (int32_t i = 0; i < m_catalog->GetPageCount(); ++i)
        if (CDLPage* page = m_catalog->FindLoadedPage(i))
            pages.push_back(page);
    return pages;
}

void CDLDoc::RemoveStaleSaves(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return;
    const std::string folder = SaveFolderOf(resolved);
    std::free(resolved);
    EosRemoveStaleTemporariesA(folder.c_str(), kSaveBesidePrefix, false);
}

int32_t CDLDoc::Save(int32_t mode)
{
    if (mode == 0 || m_encrypted || !m_parser || !m_catalog || !m_file)
        return 0;
    CSLRenderLock render;
    auto* own = m_ownsFile ? static_cast<CDPKInternalFileOp*>(m_file) : nullptr;
    std::string path;
    if (own) {
        // A book the reader may not write is not saved.
        if (own->GetDescriptor() < 0 || !own->GetNativePath(&path) ||
            ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return 0;
    } else {
        CPDFFileLock lock;
        if (!m_file->SetMode(kDPKModeReadWrite))
            return 0;
    }
    for (CDLPage* page : LoadedPages())
        page->CommitChanges();
    // Records of objects that have no number of their own change nothing
    // that could be written: such a save is done without a byte.
    const bool writable = std::any_of(m_changes.begin(), m_changes.end(), [](const CDLObjectSlot& record) {
        const COLObject* object = record.object.GetObject();
        return object && object->IsIndirect() && object->GetObjectNumber() > 0;
    });
    if (!writable) {
        ClearChangedObjects();
        for (CDLPage* page : LoadedPages())
            page->ClearChanges();
        return 1;
    }
    int64_t size = 0;
    if (own) {
        struct stat status {};
        if (::fstat(own->GetDescriptor(), &status) != 0)
            return 0;
        size = status.st_size;
    } else {
        CPDFFileLock lock;
        size = m_file->GetSize();
    }
    if (size <= 0 || size >= kMaxFileSize)
        return 0;
    int32_t startXRef = 0;
    const std::string update = WriteIncrementalUpdate(static_cast<int32_t>(size), &startXRef);
    // Offsets must stay within the 32 bits every reader of the file takes.
    if (size + int64_t(update.size()) >= kMaxFileSize)
        return 0;
    if (own) {
        FILE* reopened = nullptr;
        if (!SaveBesideBook(path, own->GetDescriptor(), size, update, &reopened))
            return 0;
        CPDFFileLock lock;
        own->Adopt(reopened);
    } else {
        CPDFFileLock lock;
        if (m_file->Seek(0, kDPKSeekEnd) != size)
            return 0;
        int32_t written = 0;
        while (written < static_cast<int32_t>(update.size())) {
            const int32_t piece = m_file->Write(update.data() + written, static_cast<int32_t>(update.size()) - written);
            if (piece <= 0)
                return 0;
            written += piece;
        }
    }
    m_previousSection = startXRef;
    ClearChangedObjects();
    for (CDLPage* page : LoadedPages())
        page->ClearChanges();
    return 1;
}

std::string CDLDoc::WriteIncrementalUpdate(int32_t fileSize, int32_t* startXRef)
{
    // One record per object, the last one counting; only objects that
    // have their own number can be written.
    std::map<int32_t, CDLObjectSlot> merged;
    for (const CDLObjectSlot& record : m_changes) {
        const COLObject* object = record.object.GetObject();
        if (!object || !object->IsIndirect() || object->GetObjectNumber() <= 0)
            continue;
        merged[object->GetObjectNumber()] = record;
    }
    std::vector<CDLObjectSlot> records;
    for (auto& entry : merged)
        records.push_back(std::move(entry.second));

    CDLUpdateBuffer out(fileSize - m_parser->GetHeaderPosition());
    out.Text("\n");
    int32_t freeListHead = 0;
    CDLObjectSlot* lastDeleted = nullptr;
    for (CDLObjectSlot& record : records) {
        if (record.state == kDLRemoved) {
            record.offset = 0;
            if (lastDeleted)
                lastDeleted->offset = SaveNumberOf(record);
            else
                freeListHead = SaveNumberOf(record);
            lastDeleted = &record;
            continue;
        }
        record.offset = out.GetSize();
        record.object.GetObject()->WriteIndirect(&out);
    }
    if (m_parser->IsXRefStream())
        WriteXRefStream(out, records, startXRef);
    else
        WriteXRefTable(out, records, freeListHead, startXRef);
    return std::move(out.Bytes());
}

void CDLDoc::WriteXRefTable(CDLUpdateBuffer& out, const std::vector<CDLObjectSlot>& records, int32_t freeListHead,
                            int32_t* startXRef)
{
    *startXRef = out.GetSize() + 1;
    const std::vector<std::pair<size_t, size_t>> runs = SaveRuns(records);
    // The first subsection starts at 0 with the head of the free list; a
    // run starting at object 1 joins it.
    const bool joined = !runs.empty() && SaveNumberOf(records[runs[0].first]) == 1;
    out.Text("\nxref\n0 ");
    out.Number(joined ? int64_t(runs[0].second) + 1 : 1, "\n");
    WriteXRefEntry(out, freeListHead, kSaveMaxGeneration, false);
    for (size_t r = 0; r < runs.size(); ++r) {
        if (r > 0 || !joined) {
            out.Number(SaveNumberOf(records[runs[r].first]), " ");
            out.Number(int64_t(runs[r].second), "\n");
        }
        for (size_t i = runs[r].first; i < runs[r].first + runs[r].second; ++i) {
            const CDLObjectSlot& record = records[i];
            if (record.state == kDLRemoved)
                WriteXRefEntry(out, record.offset, std::min(SaveGenerationOf(record) + 1, kSaveMaxGeneration), false);
            else
                WriteXRefEntry(out, record.offset, SaveGenerationOf(record), true);
        }
    }
    out.Text("trailer\n");
    CDPKObjectHandle trailer = COLDict::Create(m_parser.get(), false, 0, 0);
    FillTrailer(DLDictOf(trailer), out.GetSize());
    WriteValue(trailer, &out);
    SaveEnd(out, *startXRef);
}

void CDLDoc::WriteXRefStream(CDLUpdateBuffer& out, std::vector<CDLObjectSlot>& records, int32_t* startXRef)
{
    CPDFParser* parser = m_parser.get();
    CDPKObjectHandle dict = COLDict::Create(parser, false, 0, 0);
    auto created = std::make_unique<CNewCreatedStream>();
    created->SetData(parser, nullptr, 0, dict);
    CNewCreatedStream* data = created.get();
    CDPKObjectHandle stream = COLStream::CreateFromCreated(parser, true, 0, 0, std::move(created));
    AssignObjectNumber(stream);
    CDLObjectSlot own;
    own.object = stream;
    own.state = kDLNew;
    own.offset = out.GetSize();
    records.push_back(own);

    CDPKObjectHandle index = COLArray::Create(parser, false, 0, 0);
    for (const auto& run : SaveRuns(records)) {
        DLArrayOf(index)->Add(CDPKObjectHandle::Integer(SaveNumberOf(records[run.first])));
        DLArrayOf(index)->Add(CDPKObjectHandle::Integer(static_cast<int32_t>(run.second)));
    }
    CDPKObjectHandle widths = COLArray::Create(parser, false, 0, 0);
    for (int32_t width : {1, 4, 2})
        DLArrayOf(widths)->Add(CDPKObjectHandle::Integer(width));
    std::vector<uint8_t> entries;
    for (const CDLObjectSlot& record : records) {
        const bool deleted = record.state == kDLRemoved;
        const uint32_t field = static_cast<uint32_t>(record.offset);
        const int32_t generation = deleted ? std::min(SaveGenerationOf(record) + 1, kSaveMaxGeneration)
                                           : SaveGenerationOf(record);
        const uint8_t entry[7] = {uint8_t(deleted ? 0 : 1), uint8_t(field >> 24), uint8_t(field >> 16),
                                  uint8_t(field >> 8), uint8_t(field), uint8_t(generation >> 8), uint8_t(generation)};
        entries.insert(entries.end(), entry, entry + 7);
    }
    data->ReplaceData(entries.data(), static_cast<int32_t>(entries.size()));
    COLDict* entriesDict = DLDictOf(dict);
    entriesDict->Set("Type", CDPKObjectHandle::Name(COLNameTable::FindWellKnown("XRef")));
    entriesDict->Set("Index", index);
    entriesDict->Set("W", widths);
    entriesDict->Set("Length", CDPKObjectHandle::Integer(static_cast<int32_t>(entries.size())));
    entriesDict->Set("Filter", CDPKObjectHandle::Name(COLNameTable::FindWellKnown("FlateDecode")));
    FillTrailer(entriesDict, out.GetSize());
    *startXRef = out.GetSize();
    stream.GetObject()->WriteIndirect(&out);
    SaveEnd(out, *startXRef);
}

void CDLDoc::FillTrailer(COLDict* trailer, int32_t fileSize)
{
    trailer->Set("Size", CDPKObjectHandle::Integer(m_nextObjectNumber));
    trailer->Set("Prev", CDPKObjectHandle::Integer(m_previousSection));
    if (const COLDict* old = DLDictOf(m_parser->GetTrailer())) {
        for (const char* key : {"Root", "Encrypt", "Info"})
            if (DLDictOf(old->Get(key)))
                trailer->Set(key, old->GetDirect(key));
    }
    trailer->Set("ID", BuildFileID(fileSize));
}

CDPKObjectHandle CDLDoc::BuildFileID(int32_t fileSize)
{
    CPDFParser* parser = m_parser.get();
    uint8_t digest[16];
    ComputeFileIDDigest(fileSize, digest);
    CDPKObjectHandle fresh = COLString::Create(parser, false, 0, 0, digest, 16);
    static_cast<COLString*>(fresh.GetObject())->SetHex(true);
    CDPKObjectHandle id = COLArray::Create(parser, false, 0, 0);
    CDPKObjectHandle first = fresh;
    if (const COLDict* old = DLDictOf(m_parser->GetTrailer())) {
        const COLArray* oldId = DLArrayOf(old->Get("ID"));
        const CDPKObjectHandle element = oldId ? oldId->GetAt(0) : CDPKObjectHandle::Null();
        if (element.GetKind() == kOLKindString + 1 && element.GetObject()) {
            const auto* bytes = static_cast<const COLString*>(element.GetObject());
            first = COLString::Create(parser, false, 0, 0, bytes->GetBytes(), bytes->GetLength());
            static_cast<COLString*>(first.GetObject())->SetHex(true);
        }
    }
    DLArrayOf(id)->Add(first);
    DLArrayOf(id)->Add(fresh);
    return id;
}

void CDLDoc::ComputeFileIDDigest(int32_t fileSize, uint8_t digest[16])
{
    CEosMD5 md5;
    char number[32];
    const DLSaveClock clock = g_saveClock.load();
    const int64_t seconds = clock ? clock() : static_cast<int64_t>(std::time(nullptr));
    char* end = std::to_chars(number, number + sizeof number, seconds).ptr;
    md5.Update(number, static_cast<uint32_t>(end - number));
    wchar_t path[kDPKMaxPath] = {};
    if (m_file)
        m_file->GetPath(path);
    path[kDPKMaxPath - 1] = 0;
    char* bytes = path[0] ? WideToMultiByte(path, kCodePageLocale) : nullptr;
    const char* text = bytes && bytes[0] ? bytes : "Untitled.pdf";
    md5.Update(text, static_cast<uint32_t>(std::strlen(text)));
    delete[] bytes;
    end = std::to_chars(number, number + sizeof number, fileSize).ptr;
    md5.Update(number, static_cast<uint32_t>(end - number));
    const COLDict* old = DLDictOf(m_parser->GetTrailer());
    if (const COLDict* info = old ? DLDictOf(old->Get("Info")) : nullptr) {
        for (int32_t i = 0; i < info->GetCount(); ++i) {
            CDPKObjectHandle value = info->GetValueAt(i);
            if (value.IsReference())
                value = m_parser->GetObject(value.GetRefNumber(), value.GetRefGeneration());
            if (value.IsName()) {
                md5.Update(value.GetName(), static_cast<uint32_t>(std::strlen(value.GetName())));
            } else if (value.GetKind() == kOLKindString + 1 && value.GetObject()) {
                const auto* string = static_cast<const COLString*>(value.GetObject());
                const uint8_t* start = string->GetBytes();
                const int32_t length = string->GetLength();
                const void* zero = start ? std::memchr(start, 0, static_cast<size_t>(length)) : nullptr;
                const int32_t used = zero ? int32_t(static_cast<const uint8_t*>(zero) - start) : length;
                if (start && used > 0)
                    md5.Update(start, static_cast<uint32_t>(used));
            }
        }
    }
    md5.Final();
    std::memcpy(digest, md5.digest, 16);
}
