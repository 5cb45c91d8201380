// The main entry of a package ("/__main.xml"): its format version, physical
// model and subset, and one document body per document with the paths of
// its document part and security part, its document information and its
// revision track.
//
// The package file reads it first (to learn the version), keeps it, and
// opens documents by the index of their body. Through the editors it adds
// and removes documents, attaches security descriptors, records revisions
// and writes the main entry back at a save.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDocInfo;
class CXPLSecurity;
class IEosStream;
class IEosXMLSAXWriter;

namespace druxns {
class IEosContainer;
}

// The package path of the main entry.
extern const wchar_t kXPLMainEntryPath[];  // "/__main.xml"

// Result codes of the main entry's call sites.
enum : int {
    kXPLMainEntryNoVersion = 20,
    kXPLMainEntryNoSubset = 21,
    kXPLMainEntryBadSubset = 3001,
    kXPLMainEntryBadVersion = 3002,
    kXPLMainEntryMissingDocRoot = 1182,
    kXPLTrackEmpty = 20830089,
    kXPLTrackBadRevision = 20830092,
    kXPLSecurityNoPath = 20830202,
    kXPLSecurityBadIndex = 20830203,
    kXPLSecurityNoDocInfo = 20830207,
    kXPLSecurityParseFailed = 20830218,
    kXPLSecurityReadFailed = 20830221,
    kXPLSecurityNoXMLHelper = 20830223,
    kXPLSecurityNotXML = 20830225,
    kXPLSecurityNoRoot = 20830228,
    kXPLSecurityLocalFailed = 20830229,
    kXPLTrackWriteEmpty = 20840056,
    kXPLTrackWriteStart = 20840060,
    kXPLTrackWriteSeq = 20840063,
    kXPLTrackWriteRevision = 20840064,
    kXPLTrackWriteEnd = 20840066,
    kXPLBodyEmptyDocRoot = 20840077,
    kXPLBodyNewDocInfo = 20840084,
    kXPLBodyWriteSecDescription = 20840103,
    kXPLBodyNoDocInfo = 20840107,
    kXPLBodyDocInfoStart = 20840108,
    kXPLBodyDocInfoContent = 20840109,
    kXPLBodyDocInfoEnd = 20840110,
    kXPLBodyWriteDocRoot = 20840117,
    kXPLMainEntryInsertBody = 20840133,
    kXPLMainEntryNoStream = 20840228,
    kXPLMainEntryWriteCopy = 20840232,
    kXPLMainEntryWriteOwn = 20840234,
    kXPLMainEntryStore = 20840241,
    kXPLMainEntryStartDocument = 20840262,
    kXPLMainEntryStartRoot = 20840263,
    kXPLMainEntryWriteVersion = 20840286,
    kXPLMainEntryBadPhysicalModel = 20840298,
    kXPLMainEntryWritePhysicalModel = 20840300,
    kXPLMainEntrySubsetNeeds11 = 20840312,
    kXPLMainEntryWriteSubset = 20840322,
    kXPLMainEntryNoBody = 20840325,
    kXPLMainEntryTrackStart = 20840335,
    kXPLMainEntryTrackContent = 20840336,
    kXPLMainEntryTrackEnd = 20840337,
    kXPLMainEntryNoBodyEditor = 20840340,
    kXPLMainEntryBodyStart = 20840341,
    kXPLMainEntryBodyContent = 20840342,
    kXPLMainEntryBodyEnd = 20840343,
    kXPLMainEntryEndRoot = 20840346,
    kXPLMainEntryEndDocument = 20840347,
};

// Whether a document is protected, as far as its main entry tells.
enum XPLProtectionState : int32_t {
    kXPLUnprotected = 0,      // the body names no security part
    kXPLSecurityLoaded = 1,   // the descriptor was loaded; it tells the protection
    kXPLProtectionError = 2,  // a security part is named but could not be loaded
};

// One revision of a document: the package's physical sequence number (its
// block) and the document's revision number.
struct __XPL_DOCREVISION {
    int PhysicalSeqNumber = 0;
    int RevisionNumber = 0;
};

class CXPLRevisionTrack : public CXPLObject {
public:
    CXPLRevisionTrack() = default;
    ~CXPLRevisionTrack() override;

    int32_t GetObjectKind() const override { return 18; }
    CXPLEditorObject* GetEditor() override;

    // The greatest revision number; 0 for no revisions.
    int32_t GetLastRevisionNumber() const;
    // The sequence number of the first record with that revision number; 0
    // for a number of 0 or less or one not found.
    int32_t GetSeqNumberOfRevision(int32_t revision) const;
    // The revision number of the first record with that sequence number; 0
    // likewise.
    int32_t GetRevisionOfSeqNumber(int32_t sequence) const;
    // End hook of RevisionTrack: 20830089 without revisions, 20830092 for a
    // number of 0 or less, else 0.
    int CompleteLoad();

    std::vector<__XPL_DOCREVISION>* DocRevisions = nullptr;  // owned
};

class CXPLMainEntry;

class CXPLDocBody : public CXPLObject {
public:
    CXPLDocBody() = default;
    // Destroys the document information, the revision track and the
    // security descriptor.
    ~CXPLDocBody() override;

    int32_t GetObjectKind() const override { return 19; }
    CXPLEditorObject* GetEditor() override;

    void SetRevisionTrack(CXPLRevisionTrack* track) { RevisionTrack = track; }
    void SetSecurity(CXPLSecurity* security) { Security = security; }
    // End hook of DocBody: the paths become absolute package paths, and the
    // body takes the last revision track read before it. Always 0.
    int CompleteLoad(CXPLMainEntry* mainEntry);

    CUnicodeString SecDescription;
    CUnicodeString DocRoot;
    CXPLRevisionTrack* RevisionTrack = nullptr;  // owned
    CXPLDocInfo* DocInfo = nullptr;              // owned
    CXPLSecurity* Security = nullptr;            // owned
    // Why the named security part could not be loaded (0 when it was, or
    // was never asked for).
    int SecurityError = 0;
};

class CXPLMainEntry : public CXPLObject {
public:
    CXPLMainEntry() = default;
    // Destroys every remaining revision track and every body.
    ~CXPLMainEntry() override;

    int32_t GetObjectKind() const override { return 20; }
    CXPLEditorObject* GetEditor() override;

    // Reads "/__main.xml" of the context's package: first with the probe
    // tree, which gives the version and subset (20 when the version read is
    // 0, 21 when the subset is), then takes the schema set of the pair into
    // the context and reads the whole entry with its tree. The main entry
    // takes the context. 0 or a code.
    int Load(CXPLDocContext* context);
    // The first step of Load: the main entry takes the context and reads
    // the version and subset with the probe tree. 5 without a context, 8
    // without a probe tree, 20 or 21 as Load, or the parse's code.
    int Probe(CXPLDocContext* context);
    // The last step of Load: reads the whole entry with the tree of the
    // context's schema set (8 when there is none).
    int ReadWhole(CXPLDocContext* context);

    int32_t GetDocBodyCount() const;
    CXPLDocBody* GetDocBody(int32_t index) const;
    CXPLDocInfo* GetDocInfo(int32_t index) const;
    CXPLRevisionTrack* GetRevisionTrack(int32_t index) const;
    CUnicodeString GetDocRoot(int32_t index) const;
    CUnicodeString GetSecDescription(int32_t index) const;
    // The index of the first body whose DocID equals the ID without regard
    // to case; -1 when none, for an empty ID or without bodies.
    int32_t FindDocBody(const CUnicodeString& docID) const;
    // The body's security descriptor, loaded on first request; null when
    // the body names none or loading failed. A failure is kept in the body
    // (SecurityError) and, when `code` is given, handed out there.
    CXPLSecurity* GetSecurity(int32_t index, int* code = nullptr);
    // The document's protection: a security part that is named but cannot
    // be loaded never makes the document look unprotected.
    XPLProtectionState GetProtectionState(int32_t index, int* code = nullptr);
    // Destroys the loaded descriptor, so that the next request loads it again.
    void DropSecurity(int32_t index);

    DRUX_VERSION Version = DRUX_VERSION(259);
    DRUX_PHYSICALMODEL_TYPE PhysicalModel = DRUX_PHYSICALMODEL_TYPE(1);
    DRUX_SUBSET SubsetType = DRUX_SUBSET(16);
    std::vector<CXPLRevisionTrack*>* RevisionTracks = nullptr;  // owned
    std::vector<CXPLDocBody*>* DocBodies = nullptr;             // owned

private:
    int LoadSecurity(CXPLDocBody* body, CXPLSecurity** out);
};

class CXPLRevisionTrackEditor : public CXPLEditorObject {
public:
    explicit CXPLRevisionTrackEditor(CXPLRevisionTrack* track) : CXPLEditorObject(track) {}
    CXPLRevisionTrack* GetTrack() const { return static_cast<CXPLRevisionTrack*>(Object); }

    // Appends a record and reports the change.
    int AppendRevision(int32_t sequence, int32_t revision);
    // One DocRevision element per record: 5 for a null writer, 20840056
    // without records.
    int Write(IEosXMLSAXWriter* writer);
};

class CXPLDocBodyEditor : public CXPLEditorObject {
public:
    explicit CXPLDocBodyEditor(CXPLDocBody* body) : CXPLEditorObject(body) {}
    CXPLDocBody* GetBody() const { return static_cast<CXPLDocBody*>(Object); }

    // 20840077 for an empty path. A body without document information gets
    // a new one, filled as for a new document (failure: its code, 20840084
    // for a generic one). Reports the change.
    int SetDocRoot(const CUnicodeString& path);
    int SetSecDescription(const CUnicodeString& path);
    // The content of the DocBody element: 5 for a null writer.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
};

class CXPLMainEntryEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLMainEntryEditor(CXPLMainEntry* mainEntry) : CXPLTrackingEditorObject(mainEntry) {}
    CXPLMainEntry* GetMainEntry() const { return static_cast<CXPLMainEntry*>(Object); }

    // A new body for the document part, inserted before position index (0 to
    // the number of bodies; 5 for any other index, nothing changes).
    int InsertDocBody(int32_t index, const CUnicodeString& docRoot);
    // 8 without bodies, 5 for an index outside the list.
    int RemoveDocBody(int32_t index);
    // The body takes the descriptor (destroying one it held before) and its
    // part path: 1 for a null descriptor or a bad index, 8 when the body's
    // editor is refused.
    int SetDocBodySecurity(int32_t index, CXPLSecurity* security);
    // Appends {sequence, greatest revision + 1} to the body's revision track
    // (made when missing) unless the sequence number is 0 or less or the
    // greatest revision is the largest 32-bit value: 1 for a bad index, 8
    // when the track's editor is refused.
    int AddRevision(int32_t index, int32_t sequence);

    // Writes "/__main.xml" into the container. Without a change and not as a
    // copy nothing is written. As a copy: with the given version and subset
    // and without revisions; otherwise with the entry's own and with them.
    int Save(druxns::IEosContainer* container, bool asCopy, int32_t version, uint32_t subset);
    int WriteMainEntry(IEosStream* stream, int32_t version, uint32_t subset, bool withoutRevisions);
};
