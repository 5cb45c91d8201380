// Helpers of the document core's tests: private folders, an in-memory
// package container that records what it is asked, the project's own XDA
// container made for a test, a small binary-XML schema and its encoder, and
// a content handler that records the events it receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLObject.h"
#include "foundation/EosFile.h"
#include "foundation/EosMemoryStream.h"
#include "foundation/EosStream.h"
#include "foundation/UnicodeString.h"
#include "package/sxc/SXCCodec.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/SAXReader.h"
#include "package/xml/XMLWriter.h"

#include "../../package/PackageTestFiles.h"

namespace druxtest {

using packagetest::Bytes;
using packagetest::ContainerPtr;
using packagetest::Narrow;
using packagetest::ReadFileBytes;
using packagetest::ToBytes;
using packagetest::Wide;
using packagetest::WriteFileBytes;

inline std::string Text(const CUnicodeString& text)
{
    return Narrow(std::wstring(text.GetBuffer(), text.GetLength()));
}

// A text a kit face answers, "(null)" for none.
inline std::string Str(const wchar_t* text)
{
    return text == nullptr ? "(null)" : Narrow(text);
}

// A private folder removed with everything in it at the end of the test.
class TempDir : public packagetest::TempDir {
public:
    TempDir() : packagetest::TempDir(L"lectra-drux-") {}
};

// An owner that refuses every edit request.
class RefusingOwner : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 99; }
    // Answers 0 whatever the kind and leaves the argument untouched.
    int RequestEdit(int kind, void* argument) override { return 0; }
};

// ---- An in-memory package ---------------------------------------------------

// One write as the container received it.
struct WriteRecord {
    std::wstring Path;
    std::vector<int> Codes;   // the chain, its end mark included
    Bytes Key;                // the key of a code 128 step
    // Empty when the step names no algorithm.
    std::wstring Method;
};

// Entries held in memory: their content (binary-XML entries hold their
// encoded bytes) and whether they are binary XML. Every stream it hands out
// stays its own, as the real container's do.
class FakeContainer final : public druxns::IEosContainer {
public:
    struct Entry {
        Bytes Content;
        // Says how Content is stored; nothing in this class encodes or decodes it. The read calls
        // use it to decide which code they report back.
        bool Binary = false;
    };

    // Tests must not release a stream they got from OpenEntryStream, nor use it after the
    // container is gone. This body runs before the members are destroyed, so a stream is deleted
    // while the bytes it reads still exist.
    ~FakeContainer() override
    {
        for (auto& handed : m_streams)
            delete handed.stream;
    }

    // Sets up content without a record in Writes, so the log holds just what the code under test
    // wrote. An entry already at the path is replaced.
    void Put(const std::wstring& path, const Bytes& content, bool binary = false)
    {
        Entries[path] = Entry{content, binary};
    }
    void Put(const std::wstring& path, const std::string& content, bool binary = false)
    {
        Put(path, ToBytes(content), binary);
    }
    // A missing entry and an empty one both give an empty string; look in Entries to tell them
    // apart.
    std::string Get(const std::wstring& path) const
    {
        auto it = Entries.find(path);
        return it == Entries.end() ? std::string() : std::string(it->second.Content.begin(), it->second.Content.end());
    }

    std::map<std::wstring, Entry> Entries;
    std::vector<WriteRecord> Writes;
    std::map<std::wstring, int> Opens;  // OpenEntryStream calls per path
    std::vector<std::wstring> Reads;    // ReadEntry calls
    // Holds the key of the latest open or read, and is empty when that request had none.
    Bytes LastReadKey;
    std::wstring SchemaPath;
    // Stays -1 until SetSchemaVersion is called.
    int SchemaSubset = -1;
    int SchemaVersion = -1;
    // Affects OpenEntryStream alone; ReadEntry still answers from Entries.
    int FailOpenCode = 0;  // answered by OpenEntryStream when not 0
    // Checked before a write is stored or logged, so a failed write leaves Entries and Writes as
    // they were.
    int FailWriteCode = 0;  // answered by every write when not 0

    // The calls that create, open, close and save answer 0 and do nothing, so the entries survive
    // a Close.
    int Create(const wchar_t*, int, int, int, int) override { return 0; }
    int OpenFile(const wchar_t*, bool) override { return 0; }
    int OpenStream(IEosStream*, bool) override { return 0; }
    int OpenFileRevision(const wchar_t*, int) override { return 0; }
    int OpenStreamRevision(IEosStream*, int) override { return 0; }
    int OpenBuffer(const void*, int64_t, int) override { return 0; }
    int Close() override { return 0; }
    int Save(int, int) override { return 0; }
    int SaveAs(const wchar_t*, int, int) override { return 0; }
    // Follows the write log: Put and RemoveEntry do not make the container modified.
    bool IsModified() override { return !Writes.empty(); }
    // The code 7 is this class's answer for operations it does not carry out; the outputs are left
    // untouched.
    int GetPackageBytes(uint8_t*, int64_t*) override { return 7; }

    int AddEntryFromFile(const wchar_t* name, const wchar_t* filePath, const __XDA_ECSITEM* codes,
                         int codeCount, bool) override
    {
        return Store(name, ReadFileBytes(Narrow(filePath)), codes, codeCount);
    }
    int AddEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                           const __XDA_ECSITEM* codes, int codeCount, bool) override
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        return Store(name, Bytes(bytes, bytes + length), codes, codeCount);
    }
    int AddEntryFromStream(const wchar_t* name, IEosStream* stream, const __XDA_ECSITEM* codes,
                           int codeCount, bool) override
    {
        // The stream is opened and closed here, so the caller passes it closed. A null stream, or
        // one that will not open, answers 6.
        if (stream == nullptr || stream->Open(kEosModeRead) != kEosOK)
            return 6;
        uint8_t* bytes = nullptr;
        int64_t length = 0;
        const int rc = ReadEosStreamToBuffer(stream, &bytes, &length);
        // Closed before the result is looked at, so a failed read does not leave it open.
        stream->Close();
        if (rc != 0)
            return rc;
        // The read allocated the buffer with new[], so it is copied and then freed here with
        // delete[], before Store can return early.
        Bytes content(bytes, bytes + length);
        delete[] bytes;
        return Store(name, content, codes, codeCount);
    }
    // Answers 0 for a name that is not there as well, and is not logged in Writes.
    int RemoveEntry(const wchar_t* name) override
    {
        Entries.erase(name);
        return 0;
    }
    // Replacing is the same as adding: Store overwrites by name, a missing entry is created, and
    // the log does not tell the two apart.
    int ReplaceEntryFromFile(const wchar_t* n, const wchar_t* f, const __XDA_ECSITEM* c, int k,
                             bool t) override
    {
        return AddEntryFromFile(n, f, c, k, t);
    }
    int ReplaceEntryFromBuffer(const wchar_t* n, const void* b, int64_t l, const __XDA_ECSITEM* c,
                               int k, bool t) override
    {
        return AddEntryFromBuffer(n, b, l, c, k, t);
    }
    int ReplaceEntryFromStream(const wchar_t* n, IEosStream* s, const __XDA_ECSITEM* c, int k,
                               bool t) override
    {
        return AddEntryFromStream(n, s, c, k, t);
    }
    int AppendEntryFromFile(const wchar_t*, const wchar_t*, const __XDA_ECSITEM*, int) override
    {
        return 7;
    }
    int AppendEntryFromBuffer(const wchar_t*, const void*, int64_t, const __XDA_ECSITEM*, int) override
    {
        return 7;
    }
    int AppendEntryFromStream(const wchar_t*, IEosStream*, const __XDA_ECSITEM*, int) override
    {
        return 7;
    }
    int AddEntryEncoding(const wchar_t*, const __XDA_ECSITEM*, int) override { return 7; }
    bool IsEntryMarked(const wchar_t*) override { return false; }
    int ExtractEntry(const wchar_t*, CUnicodeString&, int, __XDA_ECSITEM*) override { return 7; }

    int OpenEntryStream(const wchar_t* name, IEosStream** stream, int, __XDA_ECSITEM* request,
                        bool) override
    {
        *stream = nullptr;
        // Counted ahead of the checks, so opens that fail or name a missing entry count too.
        ++Opens[name];
        NoteKey(request);
        if (FailOpenCode != 0)
            return FailOpenCode;
        auto it = Entries.find(name);
        if (it == Entries.end())
            return kXDANoEntry;
        // Binary XML stays encoded only when the request asks for it.
        if (request != nullptr && !(it->second.Binary && request->code == kXDACodeBinaryXML))
            request->code = kXDACodeEnd;
        // Every open gets its own copy, so a stream keeps its content when the entry is later
        // replaced or removed.
        auto copy = std::make_unique<Bytes>(it->second.Content);
        // An empty vector may have no storage to point at, so one byte is added. The length is
        // taken from the entry, not the copy: an empty entry gives a buffer of size 1 with length
        // 0.
        if (copy->empty())
            copy->push_back(0);
        const int64_t length = static_cast<int64_t>(it->second.Content.size());
        auto* memory = new CEosMemoryStream(copy->data(), static_cast<int64_t>(copy->size()), length);
        // Moving the pointer leaves the bytes where they are, so the address given to the stream
        // stays valid, also when this vector grows.
        m_streams.push_back({memory, std::move(copy)});
        *stream = memory;
        return 0;
    }
    int ReadEntry(const wchar_t* name, void* buffer, int64_t* length, int,
                  __XDA_ECSITEM* request) override
    {
        Reads.push_back(name);
        NoteKey(request);
        auto it = Entries.find(name);
        if (it == Entries.end())
            return kXDANoEntry;
        // The request carries the answer back. Asking for kXDACodeBinaryXML on a plain entry turns
        // the code into kXDACodeEnd; on a binary one the code stays, and the caller knows the
        // bytes are encoded.
        if (request != nullptr && !(it->second.Binary && request->code == kXDACodeBinaryXML))
            request->code = kXDACodeEnd;
        const int64_t size = static_cast<int64_t>(it->second.Content.size());
        // Callers ask twice: a null buffer gives the size, then a second call brings a buffer with
        // its capacity in length.
        if (buffer == nullptr) {
            *length = size;
            return 0;
        }
        // Copies what fits: for an entry of 10 bytes, a capacity of 4 gives 4 bytes and a capacity
        // of 64 gives 10. A shortened read still answers 0, so length is the sign to check.
        const int64_t n = *length < size ? *length : size;
        if (n > 0)
            std::memcpy(buffer, it->second.Content.data(), static_cast<size_t>(n));
        *length = n;
        return 0;
    }
    int CloseEntryStreams(const wchar_t*) override { return 0; }
    int GetVersion() override { return 0x101; }
    int GetBlockCount() override { return 1; }
    int GetEntryType(const wchar_t* name) override { return Entries.count(name) ? 2 : 0; }
    int ListEntries(const wchar_t*, std::vector<CUnicodeString>&) override { return 7; }
    IEosNode* FindNode(const wchar_t*) override { return nullptr; }
    int GetNodeInfo(__XDA_NODEINFO*, IEosNode*, int) override { return 7; }
    int GetEntryInfo(__XDA_NODEINFO*, const wchar_t*, int) override { return 7; }
    int GetEntryLocation(const wchar_t* name, int64_t* offset, int64_t* size) override
    {
        return Entries.count(name) ? 0 : kXDANoEntry;
    }
    // Answers 1 while no schema path is set; the output is then assigned the empty path.
    int GetSchemaPath(CUnicodeString& path) override
    {
        path = SchemaPath.c_str();
        return SchemaPath.empty() ? 1 : 0;
    }
    int SetSchemaVersion(int subsetType, int schemaVersion) override
    {
        SchemaSubset = subsetType;
        SchemaVersion = schemaVersion;
        return 0;
    }
    int SetSchemaFile(const wchar_t*) override { return 0; }
    int SetTableCompression(int) override { return 0; }
    int VerifyEntries(bool) override { return 0; }
    // Groups have no effect: writes inside one are stored and logged straight away.
    int BeginEntryGroup(const wchar_t*) override { return 0; }
    void EndEntryGroup() override {}

private:
    // Keeps a stream together with the bytes it reads. The stream is a raw pointer deleted by the
    // container's destructor, the bytes free themselves afterwards.
    struct Handed {
        IEosStream* stream;
        std::unique_ptr<Bytes> bytes;
    };

    void NoteKey(const __XDA_ECSITEM* request)
    {
        // Cleared first, so a request without a key does not leave the key of an earlier one
        // behind.
        LastReadKey.clear();
        if (request != nullptr && request->key != nullptr && request->key->key != nullptr)
            LastReadKey.assign(request->key->key, request->key->key + request->key->keyLength);
    }

    int Store(const wchar_t* name, const Bytes& content, const __XDA_ECSITEM* codes, int count)
    {
        if (FailWriteCode != 0)
            return FailWriteCode;
        WriteRecord record;
        record.Path = name;
        for (int i = 0; i < count; ++i) {
            record.Codes.push_back(codes[i].code);
            // The key is copied because the caller's chain may be gone when a test looks at the
            // record. With several such steps the last one's key remains.
            if (codes[i].code == kXDACodeAES && codes[i].key != nullptr) {
                record.Key.assign(codes[i].key->key, codes[i].key->key + codes[i].key->keyLength);
                // A null algorithm becomes an empty text, since a string must not be assigned from
                // a null pointer.
                record.Method = codes[i].key->algorithm ? codes[i].key->algorithm : L"";
            }
        }
        Writes.push_back(record);
        // The content is kept as handed in, with no step of the chain applied. Only the first code
        // decides the flag: binary XML followed by AES marks the entry binary, AES in first place
        // does not.
        Entries[name] = Entry{content, count > 0 && codes[0].code == kXDACodeBinaryXML};
        return 0;
    }

    std::vector<Handed> m_streams;
};

// ---- The project's XDA container -----------------------------------------------

// A container whose work folder and resource folder are below `folder`.
inline ContainerPtr MakeXDAContainer(const TempDir& dir, const std::string& resources = "resources")
{
    const std::wstring base = dir.WFile("work");
    const std::wstring resourceFolder = dir.WFile(resources) + L"/";
    EosCreateDirectory(dir.WFile("work").c_str());
    EosCreateDirectory(dir.WFile(resources).c_str());
    // The settings hold pointers into the two strings above, which must therefore live until the
    // container has been created.
    __XDA_SETTINGS settings = {base.c_str(), resourceFolder.c_str(), 3, 0, 0};
    druxns::IEosContainer* made = nullptr;
    // A fatal assertion cannot be used in a function that returns a value, so a failure is
    // reported here and the function goes on to return whatever pointer was set.
    EXPECT_EQ(0, CreateXDAContainer(1, &settings, &made));
    return ContainerPtr(made);
}

// ---- A binary-XML schema for the tests --------------------------------------------

// The ".bsg" bytes of a schema with two roots:
//   Note (attribute "a"; children Item, any number, text)
//   Memo (attribute "b")
inline Bytes TestSchemaBytes(uint8_t identifierSeed)
{
    const char signature[] = "Lectra binary schema";
    // Copies the 20 letters and leaves out the terminator that the array also holds.
    Bytes out(signature, signature + 20);
    out.push_back(0);
    out.push_back(0);
    // Seed 2 gives the bytes 32 to 47. Seeds 0 to 15 give different identifiers; 16 wraps round to
    // the bytes of seed 0.
    for (int i = 0; i < 16; ++i)
        out.push_back(static_cast<uint8_t>(identifierSeed * 16 + i));
    // Lowest byte first: 5 becomes 05 00 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The length counts characters, not bytes, and each character takes two bytes, low one first:
    // "Note" is the number 4 followed by 8 bytes. The zero high byte limits names to ASCII.
    auto name = [&](const char* n) {
        const size_t length = std::strlen(n);
        u32(static_cast<uint32_t>(length));
        for (size_t i = 0; i < length; ++i) {
            out.push_back(static_cast<uint8_t>(n[i]));
            out.push_back(0);
        }
    };
    // Five records follow, starting with 2 for an element or 1 for an attribute. They refer to
    // each other by position from 0, so inserting or moving one means renumbering the references
    // and the roots.
    u32(5);
    // 0: element Note
    out.push_back(2);
    name("Note");
    out.push_back(4);
    // Least and greatest number of occurrences, here exactly one.
    u32(1);
    u32(1);
    out.push_back(0);
    // Two lists, each a count followed by record numbers: one attribute, record 1, and one child,
    // record 2.
    u32(1);
    u32(1);
    u32(1);
    u32(2);
    // 1: attribute a
    out.push_back(1);
    name("a");
    out.push_back(4);
    out.push_back(0);
    // 2: element Item, 0 to unbounded, text
    out.push_back(2);
    name("Item");
    out.push_back(4);
    u32(0);
    u32(0xFFFFFFFFu);
    out.push_back(0);
    // Both lists are empty: no attributes and no child elements.
    u32(0);
    u32(0);
    // 3: element Memo
    out.push_back(2);
    name("Memo");
    out.push_back(4);
    u32(1);
    u32(1);
    out.push_back(0);
    // One attribute, record 4, and then an empty list of children.
    u32(1);
    u32(4);
    u32(0);
    // 4: attribute b
    out.push_back(1);
    name("b");
    out.push_back(4);
    out.push_back(0);
    // roots
    u32(2);
    // The positions of Note and Memo, after their count.
    u32(0);
    u32(3);
    return out;
}

// The binary form of an XML document under the schema file.
inline Bytes EncodeBinaryXML(const std::string& schemaPath, const std::string& xml)
{
    CSXCCodec* codec = nullptr;
    const std::wstring wide = Wide(schemaPath);
    // The codec's calls answer 0 for failure, the opposite of the container's. An empty result
    // stands for a codec that was not made as well as for a failed encoding.
    if (SXCCreateCodec(&codec, wide.c_str()) == 0 || codec == nullptr)
        return {};
    uint8_t* out = nullptr;
    int64_t length = 0;
    Bytes bytes;
    if (SXCCompressBuffer(&codec, reinterpret_cast<const uint8_t*>(xml.data()),
                          static_cast<int64_t>(xml.size()), &out, &length) != 0 &&
        out != nullptr) {
        bytes.assign(out, out + length);
        // The buffer belongs to the codec, so it goes back once copied and before the codec is
        // destroyed.
        SXCFreeBuffer(&codec, out);
    }
    SXCDestroyCodec(&codec);
    return bytes;
}

// ---- Writing XML for a test ------------------------------------------------------

// The whole content of a stream (opened for reading here), released after.
inline std::string TakeStreamText(IEosStream* stream)
{
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    std::string text;
    stream->Open(kEosModeRead);
    // A failed read leaves the text empty, and the stream is released all the same.
    if (ReadEosStreamToBuffer(stream, &bytes, &length) == kEosOK) {
        text.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
        delete[] bytes;
    }
    // Clears up through the local pointer; the caller's own copy must not be used after this call.
    ReleaseEosStream(&stream);
    return text;
}

// What `write` gives through the project's XML writer (with the base folder,
// without declaration and byte-order mark), and what it answered.
struct WrittenXML {
    // What the callback returned, not a result of the writer's own start or end.
    int Code = 0;
    std::string Text;
};

template <typename Write>
WrittenXML WriteXMLText(const wchar_t* base, Write write)
{
    WrittenXML written;
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    {
        // The writer has a block of its own so that it is gone before the stream it writes to is
        // read and released.
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(base)));
        EosXMLWriterOptions options;
        options.noDeclaration = 1;
        options.noBOM = 1;
        EXPECT_EQ(0, writer->StartDocument(&options));
        // The callback borrows the writer between start and end of the document and must not
        // delete it. The document is ended whatever it answers.
        written.Code = write(writer.get());
        writer->EndDocument();
    }
    written.Text = TakeStreamText(stream);
    return written;
}

// ---- Recording SAX events -----------------------------------------------------------

class EventRecorder : public CEosXMLSAXContentHandler, public CEosXMLSAXErrorHandler {
public:
    int StartElement(const wchar_t* name) override
    {
        // An element a with x="1" and text t is recorded as "<a x=1[t]>"; a nested b gives
        // "<a<b>>". The start tag is not closed, so the ">" always marks an end.
        Events += '<' + Narrow(name);
        return 0;
    }
    int Attribute(const wchar_t* name, const XMLSAXValue& value) override
    {
        Events += ' ' + Narrow(name) + "=";
        // A value of another type leaves the name and "=" with nothing after them, so the
        // attribute still shows.
        if (value.type == XMLSAXValue::kText)
            Events += Narrow(value.text);
        return 0;
    }
    int Characters(const XMLSAXValue& value) override
    {
        // Characters of another type leave no trace in the record.
        if (value.type == XMLSAXValue::kText)
            Events += '[' + Narrow(value.text) + "]";
        return 0;
    }
    int EndElement(const wchar_t* name) override
    {
        Events += ">";
        return 0;
    }

    // Grows over the recorder's whole life; a test that reads a second document with it has to
    // clear this itself.
    std::string Events;
};

}  // namespace druxtest
