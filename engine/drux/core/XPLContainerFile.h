// A file stored in the package (an image, a font file, a media file, an
// attached file, the data of an extension part): the model holds it by its
// package path and its data stays in the package until someone reads it.
// Through its editor the data can be replaced by a local file or by bytes
// in memory, copied into another part (of this or another package) and
// written back at the next save.
#pragma once

#include "drux/core/XPLFileData.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXEKStream2FileOp;
class IEosXMLSAXWriter;
class IXEKCBFileOP;
struct __XEK_EXTPARTINFO;
struct XMLSAXValue;
struct XPLCryptInfo;

// Result codes of the part object's call sites.
enum : int {
    kXPLPartOpenNoSource = 20910194,
    kXPLPartOpenStream = 20910188,
    kXPLPartOpenRead = 20910189,
    kXPLPartCopyOpen = 20910327,
    kXPLPartCopyWrite = 20910328,
    kXPLPartWriteNoPath = 20910357,
    kXPLPartWriteFile = 20910360,
    kXPLPartWriteData = 20910362,
    kXPLPartRewriteRead = 20910367,
    kXPLPartRewriteWrite = 20910368,
    kXPLPartNothingToRewrite = 20910371,
    kXPLExtPartNoDataEditor = 20430085,
    kXPLExtPartSourceFile = 20430087,
    kXPLExtPartSourceData = 20430089,
    kXPLExtPartWritePartID = 20430101,
    kXPLExtPartWriteName = 20430102,
    kXPLExtPartWriteVersion = 20430103,
    kXPLExtPartWriteAuthor = 20430104,
    kXPLExtPartWriteCompany = 20430105,
    kXPLExtPartWriteData = 20430109,
};

// Where a part moves when its object is attached to another document: the
// new folder, and the segments to read the part with and to write it with.
struct XPLAttachRecord {
    CUnicodeString Folder;
    int64_t ReadSegmentID = 0;
    int64_t SegmentID = 0;

    // The record that keeps a part in the folder it is in (none for an
    // empty path), with the segments of the unit that owns it.
    static XPLAttachRecord InFolderOf(const CUnicodeString& path, int64_t readSegmentID, int64_t segmentID);
};

// The record a move into the context follows: the context's own while
// resource parts move in from another book (their data files then go into
// the fresh folder it names, so that they never land on a part of the same
// name this package has), else the given one.
const XPLAttachRecord& XPLMoveRecord(const CXPLDocContext& context, const XPLAttachRecord& record);

class CXPLContainerFile : public CXPLObject {
public:
    CXPLContainerFile() = default;
    // Destroys every callback still handed out, then the editor.
    ~CXPLContainerFile() override;

    int32_t GetObjectKind() const override { return 21; }
    CXPLEditorObject* GetEditor() override;

    const CUnicodeString& GetPath() const { return Path; }
    void SetPath(const wchar_t* path) { Path = path; }
    // Makes the path absolute against the folder; ".." stops at the package
    // root, so the path always names an entry of the package.
    void MakePathAbsolute(const CUnicodeString& folder);

    // The part's name and bytes: the replacement when the editor replaced
    // them, else the package's part read with the record.
    int ReadData(const XPLCryptInfo& crypt, XPLFileData* data);
    // A read-only callback over the same data, kept until released.
    int OpenFileOP(const XPLCryptInfo& crypt, IXEKCBFileOP** callback);
    // Closes the callback, and destroys it when it is one of this object's.
    void ReleaseFileOP(IXEKCBFileOP* callback);

    CUnicodeString Path;
    std::vector<CXEKStream2FileOp*> OpenFileOps;  // owned
};

// The text form of a part reference: the whole text becomes its path,
// unchanged. 5 for a value that is not text.
int XPLConvertText(CXPLContainerFile* target, const XMLSAXValue& value);

class CXPLContainerFileEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLContainerFileEditor(CXPLContainerFile* file) : CXPLTrackingEditorObject(file) {}

    CXPLContainerFile* GetFile() const { return static_cast<CXPLContainerFile*>(Object); }

    // A local file that replaces the part's data: 5 for an empty path.
    // Forgets any earlier replacement and reports the change.
    int SetSourceFile(const wchar_t* path);
    int SetSourcePath(const CUnicodeString& path);
    // Bytes that replace the part's data (copied): 5 without data, 1 when
    // the copy fails.
    int SetSourceData(const XPLFileData& data);
    // Copies the part into a part of the target context (this one without a
    // target), read with the source segment's record and written with the
    // target segment's save record.
    int CopyToPart(int64_t sourceSegmentID, int64_t targetSegmentID, CXPLDocContext* target,
                   const CUnicodeString& targetPath);
    // Moves the part into the record's folder of the new context's package,
    // then the object takes the new context.
    void AttachContext(CXPLDocContext& context, const XPLAttachRecord& record);
    using CXPLTrackingEditorObject::AttachContext;
    // Writes a replaced part (or, while the whole document is rewritten, the
    // part's own data) into the package being saved.
    int WriteBack(const XPLCryptInfo& readCrypt, const XPLCryptInfo& writeCrypt);

    CUnicodeString SourceFile;
    XPLFileData SourceData;
};

// An extension part of a document: data another application keeps in the
// book (the reader's annotations, for one), described by an identifier of
// its kind (PartID), a name, a version, an author and a company, and the
// package part that holds its bytes.
class CXPLExtensionPart : public CXPLObject {
public:
    CXPLExtensionPart() = default;
    ~CXPLExtensionPart() override;

    int32_t GetObjectKind() const override { return 14; }
    // Takes the owner, then becomes the owner of its data part.
    int SetOwner(CXPLObject* owner) override;
    CXPLEditorObject* GetEditor() override;

    // Whether the record describes this part: the PartID compared without
    // regard to case, the other four texts exactly (a null text matches an
    // empty one only).
    bool MatchesInfo(const __XEK_EXTPARTINFO& info) const;
    // Takes the five texts of the record (null empties a text).
    void SetInfo(const __XEK_EXTPARTINFO& info);

    CUnicodeString PartID;
    CUnicodeString Name;
    CUnicodeString Version;
    CUnicodeString Author;
    CUnicodeString Company;
    CXPLContainerFile Data;
};

class CXPLExtensionPartEditor : public CXPLEditorObject {
public:
    explicit CXPLExtensionPartEditor(CXPLExtensionPart* part) : CXPLEditorObject(part) {}

    CXPLExtensionPart* GetPart() const { return static_cast<CXPLExtensionPart*>(Object); }

    // Takes the record's texts and its data: the source file when the record
    // names one (the buffer is then ignored), else a copy of the buffer. The
    // bytes reach the package when the document is saved. 20430085 when the
    // data part's editor is refused; 5 for an empty path or a buffer without
    // bytes; 20430087 (file) or 20430089 (buffer) for a generic failure.
    int SetPart(const __XEK_EXTPARTINFO* info);
    // The content of one "ExtPart" element: the five attributes, always, and
    // the "Data" element with the part's path relative to the writer's base
    // folder. 5 for a null writer.
    int WriteXML(IEosXMLSAXWriter* writer);
};

// The extension record of a document: its extension parts.
class XPL_EXTENSION : public CXPLObject {
public:
    XPL_EXTENSION() = default;
    // Destroys every part of the list (null entries are skipped), then the
    // list.
    ~XPL_EXTENSION() override;

    int32_t GetObjectKind() const override { return 15; }

    std::vector<CXPLExtensionPart*>* ExtParts = nullptr;  // owned
};
