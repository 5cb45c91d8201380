// The document load-and-save context: the per-document hub through which
// every model object reaches the package and the document-wide state.
//
// Reading a part (ParsePart, ReadPartBytes, OpenPartStream) and writing one
// (WritePartBytes and its siblings) go through the context, so that
// decryption, encryption, binary XML and the choice of the target package
// are handled in one place. Reads always come from the document's own
// package; writes go to the save target while one is set.
//
// A context belongs to one document and is used by the thread that works on
// that document; it has no lock. The schema set it refers to is shared and
// guards itself, and so does the container. The one exception is the
// stored structure, parsed on a thread of its own: it reads its parts
// whole first (ReadPartForParse, under the container's lock) and parses
// the bytes away from the container (ParsePartBytes); the parse log and
// the binary schema guard themselves for it.
#pragma once

#include "drux/schema/ParseLog.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"
#include "drux/security/XPLCryptInfo.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CEosXMLSAXContentHandler;
class CEosXMLSAXErrorHandler;
class CSXCSchema;
class CXMLDOMDocument;
class CXPLFontEngine;
class CXPLForms;
class CXPLIDRemapTable;
class CXPLObject;
class CXPLPieceStyle;
class CXPLRoadMap;
class CXPLSchemaSet;
class CXPLSecurity;
class CXPLStructureRoot;
class CXPLStructureView;
class IEosStream;
class ISAXReader;
struct XPLAttachRecord;
struct XPLFormsCopyContext;
class IXPLPageLookup;

namespace druxns {
class IEosContainer;
}
using IEosContainer = druxns::IEosContainer;

// Result codes of the context's call sites.
enum : int {
    kXPLContextNoFontEngine = 21050130,
    kXPLContextDirectSize = 21050353,
    kXPLContextDirectRead = 21050356,
    kXPLContextStreamOpen = 21050360,
    kXPLContextStreamOpenRead = 21050362,
    kXPLContextStreamRead = 21050363,
    kXPLContextParseOpen = 21050405,
    kXPLContextParseNoStream = 21050406,
    kXPLContextSchemaNoStream = 21050424,
    kXPLContextNoSchemaPath = 21050441,
    kXPLContextParseOpenRead = 21050476,
    kXPLContextParseFailed = 21050481,
};

// A part read whole for a later parse: its bytes (binary XML kept
// encoded) and the reader made for them. Parsing it touches neither the
// container nor the context's schema of binary parts.
struct XPLPartBytes {
    XPLPartBytes();
    ~XPLPartBytes();
    XPLPartBytes(XPLPartBytes&&) noexcept;
    XPLPartBytes& operator=(XPLPartBytes&&) noexcept;

    std::vector<uint8_t> Bytes;
    bool Binary = false;
    std::unique_ptr<ISAXReader> Reader;
};

// The encoding with which the model writes the parts it stores (unit data,
// clusters, fonts): deflate, the container's code 2.
inline constexpr int kXPLPartEncoding = 2;

// Subsets of the format a document is written in: subset A (1) and the full
// format (16), the two the writers tell apart.
inline constexpr uint32_t kXPLSubsetA = 1;
inline constexpr uint32_t kXPLSubsetFull = 16;

// The package's own binary-XML schema entry.
extern const wchar_t kXPLPackageSchemaEntry[];  // "/__ECSEnv/01/Schema.bsg"

// The XML layer's helper object, made when a context is opened and freed
// when it is closed. The DOM reads its parts through it.
class CXPLXMLHelper {};

class CXPLDocContext {
public:
    explicit CXPLDocContext(const CUnicodeString& resourceFolder);
    ~CXPLDocContext();
    CXPLDocContext(const CXPLDocContext&) = delete;
    CXPLDocContext& operator=(const CXPLDocContext&) = delete;

    // ---- Set-up ------------------------------------------------------------
    int OpenXMLHelper();
    int CloseXMLHelper();
    // Keeps the package and makes the road map of its part names over it.
    int SetContainer(IEosContainer* container);
    int CloseRoadMap();
    // Keeps the format version word and the subset value, tells the
    // container (which finds its binary schema by them) and takes the
    // schema set of the pair.
    void SetVersion(int32_t version, uint32_t subset);
    // Millimetres per document unit: a negative value, or one of magnitude
    // below 0.0001, becomes 0.1.
    void SetDefaultUnit(double millimetres);
    double PointsToUnits(double points) const { return points * PointsToUnit; }
    // Makes and starts the font engine when there is none: 0, or the start's
    // code (21050130 for a generic failure; the engine is then dropped).
    int EnsureFontEngine();
    int CloseFontEngine();
    void SetRewriteAll(bool rewriteAll) { RewriteAll = rewriteAll; }
    // The package to write to: the save target while one is set, else the
    // document's own package.
    IEosContainer* GetContainer() const;
    bool IsSavingToTarget() const { return SaveTarget != nullptr; }
    CXPLPieceStyle* GetDefaultPieceStyle() const { return DefaultPieceStyle; }
    int RebuildStructure();
    CXPLStructureView* GetStructureView() const;
    // The paragraph sequence of the structure changed (a section or story
    // editor inserted, moved or removed paragraphs): the structure root
    // refreshes what it keeps of it. Nothing without a structure root.
    int NotifyStructureChanged();

    // ---- Security ----------------------------------------------------------
    // The descriptor to be written (the pending one of the descriptor's
    // editor, when there is one), else the document's own; null without.
    CXPLSecurity* GetSecurity() const;
    // Key records for reading (the document's own descriptor) and for
    // writing (GetSecurity's); empty without security. A protected
    // descriptor that cannot give the key (no password opened it) gives a
    // record that carries the refusal: every read and write with it fails
    // with that code.
    XPLCryptInfo GetDocumentCryptInfo() const;
    XPLCryptInfo GetSaveCryptInfo() const;
    XPLCryptInfo GetPartCryptInfo(int32_t segmentKind, const CUnicodeString& path,
                                  int64_t fallbackSegmentID) const;
    XPLCryptInfo GetSavePartCryptInfo(int32_t segmentKind, const CUnicodeString& path,
                                      int64_t fallbackSegmentID) const;

    // ---- Part I/O (package paths; 0 or a code) -----------------------------
    // The entry as a stream (closed; it stays the container's), decrypted
    // with the record. 1 without a container.
    int OpenPartStream(const CUnicodeString& path, const XPLCryptInfo& crypt, IEosStream** stream,
                       int mode = 0);
    // The whole part in a new[] buffer that the caller frees; null and 0 on
    // failure. `direct` reads the entry at once, else through its stream.
    int ReadPartBytes(const CUnicodeString& path, const XPLCryptInfo& crypt, uint8_t** buffer,
                      int64_t* size, bool direct);
    // Feeds the part's SAX events (text or binary XML) to the handlers.
    int ParsePart(const CUnicodeString& path, const XPLCryptInfo& crypt,
                  CEosXMLSAXContentHandler* content, CEosXMLSAXErrorHandler* error);
    // An unencrypted part (the main entry).
    int ParsePart(const CUnicodeString& path, CEosXMLSAXContentHandler* content,
                  CEosXMLSAXErrorHandler* error);
    // The part's bytes read whole, decrypted, with the reader of its kind
    // made: ParsePartBytes may then run on another thread.
    int ReadPartForParse(const CUnicodeString& path, const XPLCryptInfo& crypt, XPLPartBytes& part);
    // Feeds the SAX events of a part read by ReadPartForParse to the
    // handlers; its reader is used up.
    int ParsePartBytes(XPLPartBytes& part, CEosXMLSAXContentHandler* content, CEosXMLSAXErrorHandler* error);
    int WritePartBytes(const CUnicodeString& path, const uint8_t* bytes, int64_t length,
                       const XPLCryptInfo& crypt, int encoding);
    int WritePartFromFile(const CUnicodeString& path, const CUnicodeString& filePath,
                          const XPLCryptInfo& crypt, int encoding);
    int WritePartFromStream(const CUnicodeString& path, IEosStream* stream,
                            const XPLCryptInfo& crypt, int encoding);
    int WritePartXML(const CUnicodeString& path, const CXMLDOMDocument* document,
                     const XPLCryptInfo& crypt, int encoding);

    // ---- Unit IDs ----------------------------------------------------------
    // Sets the highest unit ID, making the table when there is none; the
    // table is answered.
    CXPLIDRemapTable* SetMaxUnitID(int64_t id);
    int64_t GetMaxUnitID() const;
    // The highest unit ID plus one, which becomes the highest; 0 (nothing
    // changes) without a table.
    int64_t NextUnitID();
    // From version 1.1 as NextUnitID; in older documents the next temporary
    // ID, -1, -2, ...
    int64_t NewUnitID();
    // The next number of the document's time lines (the counter raised by
    // one), for time lines made by an editor.
    int64_t NextTimeLineID() { return ++TimeLineIDs; }
    // Raises the highest unit ID by the number of temporary IDs handed out
    // and starts them again from 0.
    void CommitTemporaryIDs();

    // ---- Objects in change -------------------------------------------------
    // Whether the object was added (false when it was in the set already).
    bool AddToEditSet(CXPLObject* object);
    void RemoveFromEditSet(CXPLObject* object);
    bool IsInEditSet(const CXPLObject* object) const;

    // ---- State -------------------------------------------------------------
    CUnicodeString ResourceFolder;
    CUnicodeString BinarySchemaPath;
    CSXCSchema* BinarySchema = nullptr;  // owned copy of the first binary part's schema
    EosMutexHandle ReaderMutex = nullptr;  // guards the making of BinarySchema
    IEosContainer* Container = nullptr;   // not owned
    IEosContainer* SaveTarget = nullptr;  // not owned
    CXPLRoadMap* RoadMap = nullptr;       // owned
    bool RewriteAll = false;
    bool Validating = false;
    // Set when a font is marked for embedding: the next save embeds the
    // marked fonts.
    bool EmbedFonts = false;
    // Set by a reader that shows pages without their animations: every page
    // stops its time lines when it binds its resources.
    uint8_t StopTimeLines = 0;
    CXPLXMLHelper* XMLHelper = nullptr;   // owned
    CXPLFontEngine* FontEngine = nullptr;  // owned
    double Unit = 0.1;
    double PointsToUnit = kMillimetresPerPoint / 0.1;
    CXPLSecurity* Security = nullptr;              // not owned
    CXPLPieceStyle* DefaultPieceStyle = nullptr;   // owned
    CXPLStructureRoot* StructureRoot = nullptr;    // not owned
    // The document's forms, which controls read and write their values in;
    // null when the document has none. Not owned: the document's.
    CXPLForms* Forms = nullptr;
    // While pages of another book are copied in with its forms: the forms and
    // control styles that took new names, which copied controls follow. Not
    // owned.
    const XPLFormsCopyContext* FormsCopy = nullptr;
    int32_t Version = 259;
    uint32_t Subset = 16;
    CXPLSchemaSet* SchemaSet = nullptr;  // not owned: the sets live as long as the kit
    CXPLParseLog ParseLog;
    int64_t TemporaryIDs = 0;
    int64_t TimeLineIDs = 0;
    CXPLIDRemapTable* UnitIDs = nullptr;  // owned
    std::set<const CXPLObject*> EditSet;
    // The document's pages, as Goto destinations look them up: under the
    // document's read lock, and without it for work that runs while the
    // document is held already. Not owned; null without a document.
    const IXPLPageLookup* PageLookup = nullptr;
    const IXPLPageLookup* UnlockedPageLookup = nullptr;
    // While resource parts move in from another book: the fresh folder
    // their units' data files go to and the segments they are read and
    // written under. Every move into this context follows it while it is
    // set (XPLMoveRecord). Not owned.
    const XPLAttachRecord* ImportRecord = nullptr;

    static constexpr double kMillimetresPerPoint = 0.35277777777777775;

private:
    int WriteChecks(const CUnicodeString& path, IEosContainer** target) const;
    // The reader of a text or binary XML part; the binary one over the
    // package's schema, made from the first binary part under the reader
    // mutex and kept.
    int MakePartReader(bool binary, std::unique_ptr<ISAXReader>& reader);
};
