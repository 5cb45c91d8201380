/*
 * Presents a compressed binary-XML document in an inner stream as plain XML text. Reading decodes
 * the whole document on the first DecodeBlock and lends the text to the decorator base as a single
 * block. Writing gathers blocks in the base, and EncodeBlock compresses them together and replaces
 * the inner stream's content. Work files live in a private folder made on first need and removed
 * by the destructor. The steps report through site codes, and the decode and encode routines share
 * one cleanup at their end.
 */
#include "package/sxc/EosSXCStream.h"

#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"
#include "package/sxc/SXCCodec.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Call-site codes of the binary-XML stream.
enum : int {
    // Passed to EosSiteCode with a step's result, or returned directly where the step yields no
    // code. One code may cover two calls: kSiteEncodeMemory stands for both creating and writing
    // the memory stream.
    kSiteDecodeMakeSource = 12100121,
    kSiteDecodeOpenSource = 12100124,
    kSiteDecodeCopySource = 12100131,
    kSiteDecodeCloseSource = 12100133,
    kSiteDecodeMakeResult = 12100145,
    kSiteDecodeOpenResult = 12100148,
    kSiteDecodeReadResult = 12100150,
    kSiteEncodeTruncateEmpty = 12100204,
    kSiteEncodeFlushEmpty = 12100205,
    kSiteEncodeMakeSource = 12100222,
    kSiteEncodeOpenSource = 12100225,
    kSiteEncodeBlockCount = 12100231,
    kSiteEncodeWriteBlock = 12100234,
    kSiteEncodeWriteLast = 12100235,
    kSiteEncodeCloseSource = 12100236,
    kSiteEncodeOpenResult = 12100246,
    kSiteEncodeMakeResult = 12100250,
    kSiteEncodeMemory = 12100260,
    kSiteEncodeTruncate = 12100266,
    kSiteEncodeCopy = 12100267,
};

const char* const kArgumentsError = "CEosSXCStream -- Cannot Decorate Stream - Arguments Error!";
const char* const kEmptyPathError = "CEosSXCStream -- Cannot Decorate Stream - Argument path is empty!";

// Counted in wide characters, so each path buffer on the stack takes 16 KiB with a 4-byte wchar_t.
constexpr int kPathRoom = 4096;

// Distinguishes the work files of one process in their names.
std::atomic<unsigned> g_workFileCounter{0};

// A file stream (kind 1) on a path, without an advisory lock; null when it
// cannot be made.
IEosStream* MakeFileStream(const CUnicodeString& path)
{
    IEosStream* stream = nullptr;
    EosFileStreamParam param{path.GetBuffer(), 1};
    // The stream is created unopened; callers pick the mode with Open.
    if (CreateEosStream(&stream, kEosKindFile, &param, kEosModeNone) != kEosOK)
        return nullptr;
    return stream;
}

// Releases the stream and deletes the work file behind it.
void DropWorkFile(IEosStream** stream, CUnicodeString& path)
{
    // The stream is let go before its file is deleted. An empty path means no work file was made,
    // as with a document compressed in memory.
    ReleaseEosStream(stream);
    if (!path.IsEmpty())
        EosRemoveFile(path.GetBuffer());
    path.Empty();
}

// Takes over param.inner whatever the outcome, so a caller that gets null must not release it
// again.
IEosStream* MakeSXCStream(const EosSXCStreamParam& param)
{
    IEosStream* made = nullptr;
    try {
        made = new (std::nothrow) CEosSXCStream(param.inner, param.schemaPath, param.workDirectory);
    } catch (...) {
        // The decorator base released the inner stream.
        return nullptr;
    }
    // When the allocation itself fails no constructor has run, so nothing owns the inner stream
    // yet and it is released here.
    if (!made) {
        IEosStream* inner = param.inner;
        ReleaseEosStream(&inner);
    }
    return made;
}

}  // namespace

void SXCRegisterStreamKind()
{
    EosRegisterSXCStreamMaker(&MakeSXCStream);
}

CEosSXCStream::CEosSXCStream(IEosStream* inner, const wchar_t* schemaPath, const wchar_t* workDirectory)
    : CEosStreamDecorator(inner)
{
    // Null paths are refused, while an empty work directory is allowed and falls back to the
    // temporary directory. An empty schema path has no such fallback.
    if (!schemaPath || !workDirectory)
        throw std::runtime_error(kArgumentsError);
    m_schemaPath = schemaPath;
    m_workDirectory = workDirectory;
    if (m_workDirectory.IsEmpty()) {
        wchar_t temp[kPathRoom];
        if (EosGetTempDirectory(kPathRoom, temp) > 0) {
            m_workDirectory = temp;
            m_workDirectory += L'/';
        }
    }
    if (m_schemaPath.IsEmpty() || m_workDirectory.IsEmpty())
        throw std::runtime_error(kEmptyPathError);
    // Created last because the checks above may throw, and a constructor that throws never reaches
    // this class's destructor, which destroys the codec.
    SXCCreateCodec(&m_codec, m_schemaPath.GetBuffer());
}

CEosSXCStream::CEosSXCStream(const EosSXCStreamParam& param)
    : CEosSXCStream(param.inner, param.schemaPath, param.workDirectory)
{
}

CEosSXCStream::~CEosSXCStream()
{
    // Encodes a document still being written, then closes the inner stream.
    Close();
    // The codec and the private folder must outlast Close, since encoding a pending document uses
    // both.
    SXCDestroyCodec(&m_codec);
    if (!m_privateFolder.IsEmpty())
        EosRemoveDirTree(m_privateFolder.GetBuffer());
}

int CEosSXCStream::GetKind()
{
    return kEosKindSXC;
}

IEosStream* CEosSXCStream::Clone()
{
    if (GetKind() != kEosKindSXC || !m_inner)
        return nullptr;
    IEosStream* inner = m_inner->Clone();
    if (!inner)
        return nullptr;
    // The clone is built through the constructor, so it gets its own codec and its own private
    // folder. MakeSXCStream owns the cloned inner stream from here on, also when it fails.
    EosSXCStreamParam param{inner, m_schemaPath.GetBuffer(), m_workDirectory.GetBuffer()};
    return MakeSXCStream(param);
}

void CEosSXCStream::Reset()
{
    // The block pointers set by DecodeBlock point into this buffer, so nothing may read through
    // them once it is gone.
    delete[] m_text;
    m_text = nullptr;
    m_textLength = 0;
    CEosStreamDecorator::Reset();
}

// Creates an empty file and leaves only its name in path, for a stream or the codec to open later.
// path is set on success alone, which DropWorkFile relies on.
bool CEosSXCStream::MakeWorkFile(const wchar_t* role, CUnicodeString& path)
{
    wchar_t buffer[kPathRoom];
    if (m_privateFolder.IsEmpty()) {
        if (EosCreatePrivateTempDirectory(kPathRoom, buffer, m_workDirectory.GetBuffer(), L"~~SXC") <= 0)
            return false;
        m_privateFolder = buffer;
    }
    std::wstring name = L"~~SXC";
    // fetch_add returns the old value, so numbering starts at 1, and threads working at the same
    // time get different numbers.
    AppendNumberText(name, IntegerText(g_workFileCounter.fetch_add(1) + 1));
    const CUnicodeString prefix((name + (role ? role : L"")).c_str());
    FILE* file = EosCreateTempFile(kPathRoom, buffer, m_privateFolder.GetBuffer(), prefix.GetBuffer());
    if (!file)
        return false;
    std::fclose(file);
    path = buffer;
    return true;
}

int CEosSXCStream::DecodeDocument()
{
    ClearBlock();
    m_position = 0;
    m_length = 0;

    CUnicodeString sourcePath;
    CUnicodeString resultPath;
    IEosStream* source = nullptr;
    IEosStream* result = nullptr;
    int rc = kEosOK;
    do {
        // The stored binary document goes to a work file first.
        if (!MakeWorkFile(L"src", sourcePath) || !(source = MakeFileStream(sourcePath))) {
            rc = kSiteDecodeMakeSource;
            break;
        }
        rc = EosSiteCode(source->Open(kEosModeUpdateNew), kSiteDecodeOpenSource);
        if (rc != kEosOK)
            break;
        rc = EosSiteCode(CopyEosStream(source, m_inner, nullptr, kEosSeekStart, kEosSeekStart, 0, 0),
                         kSiteDecodeCopySource);
        // An empty inner stream ends here with kEosOK and no text: it reads as an empty document,
        // not as a decoding error.
        if (rc != kEosOK || source->GetLength() <= 0)
            break;
        // The codec opens the file by its path, so the stream has to be closed first for the data
        // to be complete there.
        rc = EosSiteCode(source->Close(), kSiteDecodeCloseSource);
        if (rc != kEosOK)
            break;

        if (!MakeWorkFile(L"des", resultPath)) {
            rc = kEosDecodeFailed;
            break;
        }
        int decoded = 0;
        try {
            // An exception from the codec is turned into a plain failure, so that the cleanup
            // below still runs.
            decoded = SXCDecompressToXMLFile(&m_codec, sourcePath.GetBuffer(), resultPath.GetBuffer());
        } catch (...) {
            decoded = 0;
        }
        if (!decoded) {
            rc = kEosDecodeFailed;
            break;
        }

        if (!(result = MakeFileStream(resultPath))) {
            rc = kSiteDecodeMakeResult;
            break;
        }
        rc = EosSiteCode(result->Open(kEosModeRead), kSiteDecodeOpenResult);
        if (rc != kEosOK)
            break;
        uint8_t* text = nullptr;
        int64_t length = 0;
        rc = EosSiteCode(ReadEosStreamToBuffer(result, &text, &length), kSiteDecodeReadResult);
        if (rc != kEosOK)
            break;
        // The input was not empty, so an empty result counts as a failed decode. The buffer has no
        // owner yet and is freed here.
        if (length <= 0) {
            delete[] text;
            rc = kEosDecodeFailed;
            break;
        }
        result->Close();
        // From here the buffer belongs to the stream, and Reset frees it with delete[].
        m_text = text;
        m_textLength = length;
    } while (false);

    // Each break above lands here, so both work files go whether decoding succeeded or not.
    DropWorkFile(&source, sourcePath);
    DropWorkFile(&result, resultPath);
    return rc;
}

int CEosSXCStream::DecodeBlock()
{
    int rc = kEosOK;
    if (!m_inputEnded && !m_text)
        rc = DecodeDocument();
    // If the text is already decoded but the base has no block, the text is lent again from
    // position 0 without another decode.
    if (!m_blockStart && m_text) {
        m_blockStart = m_cursor = m_text;
        m_blockEnd = m_dataEnd = m_text + m_textLength;
        m_position = 0;
        m_length = m_textLength;
    }
    // The whole document is decoded at once, or not at all.
    m_singleBlock = true;
    // Set after a failure too, so the document is not decoded again on the next call; only the
    // first call returns the error.
    m_inputEnded = true;
    return rc;
}

int CEosSXCStream::EncodeDocument()
{
    // An empty document is stored as an empty inner stream, without calling the codec.
    if (m_blocks.empty() || m_length == 0) {
        int rc = EosSiteCode(m_inner->Truncate(), kSiteEncodeTruncateEmpty);
        if (rc == kEosOK)
            rc = EosSiteCode(m_inner->Flush(), kSiteEncodeFlushEmpty);
        return rc;
    }

    CUnicodeString sourcePath;
    CUnicodeString resultPath;
    IEosStream* source = nullptr;
    IEosStream* compressed = nullptr;
    int rc = kEosOK;
    do {
        // A length of exactly kBlockSize still fits one block but takes the file route below.
        if (m_length < kBlockSize) {
            // A document in the first block is compressed in memory.
            uint8_t* bytes = nullptr;
            int64_t size = 0;
            if (!SXCCompressBuffer(&m_codec, m_blocks[0], m_length, &bytes, &size)) {
                rc = kEosEncodeFailed;
                break;
            }
            rc = EosSiteCode(CreateEosStream(&compressed, kEosKindDynamicMemory, nullptr, kEosModeUpdateNew),
                             kSiteEncodeMemory);
            if (rc == kEosOK)
                rc = EosSiteCode(compressed->Write(bytes, size), kSiteEncodeMemory);
            // The codec allocated the bytes, so it frees them, also after a failed write.
            SXCFreeBuffer(&m_codec, bytes);
            if (rc != kEosOK)
                break;
        } else {
            // Larger documents go through work files.
            if (!MakeWorkFile(L"src", sourcePath) || !(source = MakeFileStream(sourcePath))) {
                rc = kSiteEncodeMakeSource;
                break;
            }
            rc = EosSiteCode(source->Open(kEosModeUpdateNew), kSiteEncodeOpenSource);
            if (rc != kEosOK)
                break;
            const size_t count = static_cast<size_t>((m_length - 1) / kBlockSize + 1);
            // A mismatch would make the writes below run past the block list or leave text out.
            if (m_blocks.size() != count) {
                rc = kSiteEncodeBlockCount;
                break;
            }
            for (size_t i = 0; i + 1 < count && rc == kEosOK; ++i)
                rc = EosSiteCode(source->Write(m_blocks[i], kBlockSize), kSiteEncodeWriteBlock);
            if (rc != kEosOK)
                break;
            // Always between 1 and kBlockSize. A length of 2 * kBlockSize + 1 gives count 3 and
            // last 1; 2 * kBlockSize gives count 2 and a full last block.
            const int64_t last = m_length - static_cast<int64_t>(count - 1) * kBlockSize;
            rc = EosSiteCode(source->Write(m_blocks[count - 1], last), kSiteEncodeWriteLast);
            if (rc != kEosOK)
                break;
            rc = EosSiteCode(source->Close(), kSiteEncodeCloseSource);
            if (rc != kEosOK)
                break;
            if (!MakeWorkFile(L"des", resultPath)) {
                rc = kEosEncodeFailed;
                break;
            }
            int encoded = 0;
            try {
                encoded = SXCCompressFile(&m_codec, sourcePath.GetBuffer(), resultPath.GetBuffer());
            } catch (...) {
                encoded = 0;
            }
            if (!encoded) {
                rc = kEosEncodeFailed;
                break;
            }
            if (!(compressed = MakeFileStream(resultPath))) {
                rc = kSiteEncodeMakeResult;
                break;
            }
            rc = EosSiteCode(compressed->Open(kEosModeRead), kSiteEncodeOpenResult);
            if (rc != kEosOK)
                break;
        }
        // The inner stream is emptied only once the compressed result is ready, so a failure up to
        // this point leaves its old content in place. Both routes meet here with the result in
        // compressed.
        rc = EosSiteCode(m_inner->Truncate(), kSiteEncodeTruncate);
        if (rc != kEosOK)
            break;
        rc = EosSiteCode(CopyEosStream(m_inner, compressed, nullptr, kEosSeekStart, kEosSeekStart, 0, 0),
                         kSiteEncodeCopy);
        if (rc != kEosOK)
            break;
        compressed->Close();
    } while (false);

    DropWorkFile(&source, sourcePath);
    DropWorkFile(&compressed, resultPath);
    return rc;
}

// Encodes the whole document at once, whatever the flag says. A stream without changes returns
// early and keeps its buffers.
int CEosSXCStream::EncodeBlock(bool)
{
    if (!m_dirty)
        return kEosOK;
    const int rc = EncodeDocument();
    // The buffered document is gone after encoding, whatever the outcome.
    Reset();
    return rc;
}
