// CPDFParser, the file parser of one PDF document: it finds the newest
// cross-reference section through "startxref", reads classic tables and
// cross-reference streams (and hybrid files that have both), follows Prev
// and XRefStm to older sections, and rebuilds the table by scanning the file
// line by line when the structure is broken. It keeps one entry per object
// number and loads objects on demand, caching them; objects stored in object
// streams are loaded by parsing their whole object stream. It also detects
// linearized files and reads the page part of their hint tables, reads the
// encryption state of the trailer and builds the document information.
//
// Every offset the file gives is relative to the "%PDF-" header, which is
// where the file stream starts (its GetStart).
//
// A parser made without a file stream is an empty object table: objects
// reach it through CacheObject, and references between them resolve.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class COLDict;
class COLNameTable;
class COLString;
class CPDFBaseStream;
class CPDFCryptFilter;
class CPDFLexer;

// One cross-reference entry.
struct CPDFXRefEntry {
    enum : int32_t {
        kUnset = -1,       // no section has defined the object
        kFree = 0,
        kInUse = 1,        // at an offset of the file
        kCompressed = 2,   // in an object stream
    };
    // Header-relative offset of the object's header; -1 when there is none.
    int32_t offset = -1;
    // In use: the object number. Compressed: the object stream's number.
    // Free: the next free object number.
    int32_t number = 0;
    int32_t generation = 0;
    int32_t type = kUnset;
    // The loaded object; kind 0 while nothing is cached.
    CDPKObjectHandle cache;
};

// The document information made by CPDFParser::GetDocInfo: eight
// zero-terminated wide strings, each null when the entry is missing, not a
// string or empty.
struct CPDFDocInfo {
    enum : int32_t {
        kTitle, kAuthor, kSubject, kKeywords, kCreator, kProducer, kCreationDate, kModDate, kCount
    };
    std::unique_ptr<wchar_t[]> fields[kCount];
};

class CPDFParser {
public:
    // An empty object table without a file.
    CPDFParser();
    // Opens the file structure of the whole-file stream (whose start is the
    // header); afterwards IsValid tells whether the document can be used.
    // The parser takes a reference on the stream. With cacheStreams false,
    // loaded stream objects are not kept in the entries.
    CPDFParser(CPDFBaseStream* fileStream, bool cacheStreams);
    ~CPDFParser();
    CPDFParser(const CPDFParser&) = delete;
    CPDFParser& operator=(const CPDFParser&) = delete;

    // ---- Limits on what the file may ask for ----
    // Sections of a Prev and XRefStm chain read at the most.
    static constexpr int32_t kMaxSections = 4096;
    // Objects whose loading is under way at once (a stream's Length that
    // refers to another stream whose Length refers on ...).
    static constexpr int32_t kMaxLoadDepth = 32;
    // Digits read for a number of a classic table's subsection header.
    static constexpr int32_t kMaxHeaderDigits = 20;
    // The width of a field of a cross-reference stream entry.
    static constexpr int32_t kMaxFieldWidth = 4;
    // The highest object number a table without a file takes through
    // CacheObject (the table grows to one entry past the number it is given).
    static constexpr int32_t kMaxCachedObjectNumber = 8388607;
    // The bytes a document may read in all to find where the data of
    // streams without a usable Length ends.
    static constexpr int64_t kMaxStreamEndScan = int64_t(64) << 20;

    // The document's name table (the parser holds one reference).
    COLNameTable* GetNameTable() const { return m_names; }

    // ---- Objects ----
    // The object (number, generation), loaded on first use; the null handle
    // when it does not exist, its generation differs, it is free, it cannot
    // be loaded, or its loading is already under way (a stream whose Length
    // refers back into itself).
    CDPKObjectHandle GetObject(int32_t number, int32_t generation);
    // Keeps an object in the entry of its number as an object in use; a
    // later object with the same number replaces it. A parser over a file
    // takes only numbers its cross-reference table has; a table without a
    // file grows to hold numbers up to kMaxCachedObjectNumber. False, with
    // the table unchanged, for a negative number or one beyond that bound.
    bool CacheObject(int32_t number, int32_t generation, const CDPKObjectHandle& object);
    // Parses the indirect object at a header-relative offset within length
    // bytes (-1: to the end of the file); the null handle when no object
    // header ("N G obj") is there.
    CDPKObjectHandle LoadObjectAt(int32_t offset, int32_t length);
    // The entry of an object number, null outside the table.
    const CPDFXRefEntry* GetEntry(int32_t number) const;

    // ---- What opening found ----
    bool IsValid() const { return m_valid != 0; }
    int32_t GetSize() const { return static_cast<int32_t>(m_entries.size()); }
    int32_t GetRootNumber() const { return m_rootNumber; }
    int32_t GetRootGeneration() const { return m_rootGeneration; }
    // The trailer dictionary of the newest section (for a cross-reference
    // stream, the stream's dictionary).
    const CDPKObjectHandle& GetTrailer() const { return m_trailer; }
    int32_t GetHeaderPosition() const { return m_headerPosition; }
    int32_t GetStartXRef() const { return m_startXRef; }
    // The section at "startxref" is a cross-reference stream.
    bool IsXRefStream() const { return m_xrefStream != 0; }
    // A classic table section named a cross-reference stream (XRefStm).
    bool IsHybrid() const { return m_hybrid; }
    // The table was rebuilt by scanning the file.
    bool WasRepaired() const { return m_repaired; }
    bool HasIdentifier() const { return m_hasIdentifier != 0; }
    const std::string& GetIdentifier(int32_t part) const { return m_identifier[part == 0 ? 0 : 1]; }

    // ---- Linearization ----
    bool IsLinearized() const { return m_linearized != 0; }
    const CDPKObjectHandle& GetLinearizationDict() const { return m_linearizationDict; }
    int32_t GetHintStreamOffset() const { return m_hintOffset; }
    // N of the linearization dictionary (the page count), and O.
    int32_t GetLinearizedPageCount() const { return m_linearizedPageCount; }
    int32_t GetFirstPageObject() const { return m_firstPageObject; }
    // The number of the first object of each page, from the hint tables; null
    // when they could not be read.
    const int32_t* GetFirstObjectTable() const { return m_firstObjects.empty() ? nullptr : m_firstObjects.data(); }

    // ---- Encryption ----
    // The trailer has an Encrypt entry that is not null.
    bool IsEncrypted() const { return m_encrypted != 0; }
    // Its Filter is the standard security handler.
    bool IsStandardSecurity() const { return m_standardHandler != 0; }
    // The encryption version V (0 when the document is not encrypted or V
    // is not an integer), the revision R (-1 when it is not an integer) and
    // the file key length in bits.
    double GetEncryptVersion() const { return m_encryptVersion; }
    int32_t GetRevision() const { return m_revision; }
    int32_t GetKeyLength() const { return m_keyLength; }
    // Metadata counts as encrypted (EncryptMetadata, read for versions 4
    // and 5).
    bool EncryptsMetadata() const { return m_encryptMetadata != 0; }
    // The standard security handler with a version above 2.1: streams and
    // strings decrypt through crypt filters.
    bool UsesCryptFilters() const { return m_standardHandler && m_encryptVersion > 2.1; }
    // The file key a password test computed, or null while there is none.
    const uint8_t* GetFileKey() const { return m_encrypted && m_fileKeyLength > 0 ? m_fileKey : nullptr; }
    int32_t GetFileKeyLength() const { return m_fileKeyLength; }
    // Keeps up to 32 bytes as the file key (the security handler's password
    // test sets it).
    void SetFileKey(const uint8_t* key, int32_t length);
    // Registers a crypt filter under its name (a later one of the same name
    // replaces it).
    void AddCryptFilter(const char* name, std::unique_ptr<CPDFCryptFilter> filter);
    // A copy of the crypt filter registered under the name, or null.
    std::unique_ptr<CPDFCryptFilter> FindCryptFilter(const char* name) const;
    // The crypt filter names for streams and strings, "Identity" unless set.
    const char* GetStmF() const { return m_stmF.c_str(); }
    const char* GetStrF() const { return m_strF.c_str(); }
    void SetCryptFilterNames(const char* streams, const char* strings);

    // Decrypts a string of the indirect object (number, generation) in place
    // with the file key: through the string crypt filter when the document
    // has crypt filters, else with RC4. Without a file key the string stays.
    void DecryptString(COLString* string, const uint8_t* key, int32_t number, int32_t generation);

    // ---- Standard security: passwords and permissions ----
    // 1 when the bytes are the user or the owner password (the file key is
    // then set); 0 otherwise, also when O or U is not a string long enough
    // for the revision or P is not an integer. The user password is tested
    // first; the owner password is tested after it too, and only a matching
    // owner password makes IsOwnerAuthenticated answer 1. A linearized
    // file's hint tables are read again with the key.
    int32_t CheckPassword(const uint8_t* password, int32_t length);
    // The permissions (1 allowed, 0 not): without encryption modify and
    // assemble 0, print and copy 1; with the standard handler and an
    // integer P its bits 4, 11, 3 and 5; all four 1 when O is missing or
    // empty.
    uint8_t CanModify() const { return m_canModify; }
    uint8_t CanAssemble() const { return m_canAssemble; }
    uint8_t CanPrint() const { return m_canPrint; }
    uint8_t CanCopy() const { return m_canCopy; }
    // 1 for a document that is not encrypted, and for an encrypted one once
    // its owner password matched; 0 otherwise.
    uint8_t IsOwnerAuthenticated() const { return m_ownerAuthenticated; }
    // P as the last password test read it.
    int32_t GetPermissionValue() const { return m_permissionValue; }

    // Takes up to want bytes of what is left of kMaxStreamEndScan for the
    // search of a stream's end; answers how many it may read.
    int32_t TakeStreamEndScan(int32_t want);

    // ---- Document information ----
    // Fills the record from the trailer's Info dictionary, which must be an
    // indirect reference; 1 when a record was made (even with every field
    // null), 0 otherwise.
    int32_t GetDocInfo(CPDFDocInfo& info);

private:
    // The text of a string entry of the information dictionary as a new
    // zero-terminated wide string; null when the entry is not a string or
    // is empty.
    static std::unique_ptr<wchar_t[]> GetInfoString(COLDict* info, const char* key);
    // Opening.
    void CheckLinearized();
    int32_t FindStartXRef();
    int32_t ReadTableTrailer(int32_t offset);
    // Takes Size, Root and ID from a trailer dictionary; true when Size is
    // an integer and Root a reference.
    bool TakeTrailerValues(const CDPKObjectHandle& trailer);
    void ReadXRefStreamTrailer(const CDPKObjectHandle& stream);
    int32_t ReadXRefSection(int32_t* offset);
    int32_t ReadXRefTable(int32_t offset, int32_t* trailerPos);
    int32_t ReadXRefStreamChain(int32_t offset);
    int32_t ReadXRefStream(int32_t* offset);
    bool ReadXRefStreamEntries(const CDPKObjectHandle& stream, const int32_t widths[3]);
    bool ReadXRefStreamIndex(const CDPKObjectHandle& dict, std::vector<std::pair<int32_t, int32_t>>* pairs);
    // Notes a section offset; false when it was read before or the chain is
    // too long.
    bool FirstVisit(int32_t offset);
    void ResizeEntries(int64_t size);
    int32_t RepairScan();
    void ReadHintTables();
    // Standard security (PDFParserSecurity.cpp).
    void ReadEncryption();
    void ReadEncryptDict(COLDict* dict);
    void ReadCryptFilters(COLDict* dict);
    static int AddCryptFilterEntry(const char* name, const CDPKObjectHandle& value, void* parser);
    // Objects.
    int32_t LoadObjectStream(int32_t number);
    // A lexer from a header-relative offset over length bytes (-1: to the
    // end of the file), with one reference for the caller; null without a
    // file or for an offset outside the file.
    CPDFLexer* MakeLexer(int32_t offset, int32_t length);
    // Whether the bytes at offset start the header "number G obj".
    bool HeaderNamesObject(int32_t offset, int32_t number);
    // Whether the table's entry of the root leads to the root's header (or
    // to that of the object stream holding it).
    bool RootEntryHoldsRoot();
    // Whether at least half of a sample of the table's entries, spread over
    // it, find the header of their object where they say (headers only are
    // read).
    bool SampledEntriesHoldTheirObjects();
    // The object after "N G obj" from a header-relative offset (the
    // numbers must match when they are given as 0 or more); none when the
    // header is not there.
    CDPKObjectHandle ParseIndirectAt(int32_t offset, int32_t length, int32_t* number, int32_t* generation);
    bool IsLoading(int32_t number) const;

    COLNameTable* m_names;
    CDPKObjectHandle m_trailer;
    CDPKObjectHandle m_xrefStreamDict;
    uint8_t m_linearized = 0;
    CDPKObjectHandle m_linearizationDict;
    int32_t m_hintOffset = -1;
    int32_t m_linearizedPageCount = 0;
    std::vector<int32_t> m_firstObjects;
    int32_t m_firstPageObject = -1;
    bool m_cacheStreams = true;
    CPDFBaseStream* m_fileStream = nullptr;
    int32_t m_fileLength = 0;
    int32_t m_headerPosition = 0;
    int32_t m_startXRef = 0;
    std::vector<CPDFXRefEntry> m_entries;
    int32_t m_declaredSize = 0;
    int32_t m_rootNumber = -1;
    int32_t m_rootGeneration = 0;
    uint8_t m_valid = 1;
    uint8_t m_xrefStream = 0;
    bool m_hybrid = false;
    bool m_repaired = false;
    uint8_t m_hasIdentifier = 0;
    std::string m_identifier[2];
    CDPKObjectHandle m_currentXRefStream;
    std::vector<int32_t> m_visitedSections;
    std::vector<int32_t> m_loading;
    int64_t m_streamEndScan = 0;

    uint8_t m_encrypted = 0;
    uint8_t m_standardHandler = 0;
    double m_encryptVersion = 0;
    int32_t m_revision = -1;
    int32_t m_keyLength = 0;
    CDPKObjectHandle m_owner;
    CDPKObjectHandle m_user;
    CDPKObjectHandle m_ownerKey;
    CDPKObjectHandle m_userKey;
    CDPKObjectHandle m_permissions;
    CDPKObjectHandle m_idArray;
    CDPKObjectHandle m_idFirst;
    int32_t m_permissionValue = 0;
    uint8_t m_canModify = 0;
    uint8_t m_canAssemble = 0;
    uint8_t m_canPrint = 1;
    uint8_t m_canCopy = 1;
    uint8_t m_ownerAuthenticated = 1;
    uint8_t m_encryptMetadata = 0;
    uint8_t m_fileKey[32] = {};
    int32_t m_fileKeyLength = 0;
    std::string m_stmF = "Identity";
    std::string m_strF = "Identity";
    std::map<std::string, std::unique_ptr<CPDFCryptFilter>> m_cryptFilters;
};
