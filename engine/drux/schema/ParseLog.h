// The parse log: the diagnostics recorded while the XML parts of a document
// are read, each with a level, a numbered code, an argument and the XPath of
// the element where the problem sat.
//
// A log starts disabled and then records nothing at all; the validation of a
// document enables it. Messages are built from a fixed table only when a
// caller asks for an entry, and only once per entry.
//
// The entries and the part name are guarded by a mutex of the log: the
// stored structure of a document is parsed on a thread of its own while
// the document's other parts are read on the caller's.
#pragma once

#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// Levels of a diagnostic.
enum : int32_t {
    kXPLLevelNotice = 1,
    kXPLLevelWarning = 2,
    kXPLLevelError = 3,
};

// Diagnostic codes recorded by the XML reading machinery itself. The codes
// from 1030 on are recorded by the end-of-element checks of the model.
enum : int64_t {
    kXPLDiagGenericXMLError = 1001,
    kXPLDiagUnexpectedAttribute = 1002,
    kXPLDiagUnexpectedElement = 1003,
    kXPLDiagUnexpectedText = 1004,
    kXPLDiagDeprecatedAttribute = 1005,
    kXPLDiagDeprecatedElement = 1006,
    kXPLDiagDuplicateAttribute = 1007,
    kXPLDiagDuplicateElement = 1008,
    kXPLDiagMissingAttribute = 1009,
    kXPLDiagMissingElement = 1010,
    kXPLDiagMissingText = 1011,
    kXPLDiagNotWellFormed = 1012,
    kXPLDiagInvalidRoot = 1021,
    kXPLDiagAttributeError = 1022,
    kXPLDiagElementError = 1023,
    kXPLDiagTextError = 1024,
};

// One row of the message table. Formats hold at most one placeholder: "%d"
// for a number argument, "%ls" for a text argument.
struct XPLParseMessage {
    int64_t Code;
    const wchar_t* Format;
    int32_t HasArgument;   // 0 no, 1 yes
    int32_t ArgumentKind;  // 1 number, 0 text
};

// The 105 messages in ascending code order.
extern const XPLParseMessage XPLParseMessageTable[];
extern const uint32_t XPLParseMessageCount;

struct XPLParseLogEntry {
    int32_t Level = kXPLLevelWarning;
    int64_t Code = 0;
    CUnicodeString PartName;
    CUnicodeString XPath;
    CUnicodeString Argument;
    CUnicodeString Message;  // empty until first asked for
    int64_t Number = 0;
};

// An entry as handed to callers outside the parser. PartName and Message
// are new[] arrays that the caller frees with delete[].
struct XPLParseDiagnostic {
    int32_t Level;
    int64_t Code;
    wchar_t* PartName;
    wchar_t* Message;
};

class CXPLParseLog {
public:
    CXPLParseLog();
    ~CXPLParseLog();
    CXPLParseLog(const CXPLParseLog&) = delete;
    CXPLParseLog& operator=(const CXPLParseLog&) = delete;

    void Enable(bool enabled) { Enabled = enabled; }
    bool IsEnabled() const { return Enabled; }
    // Replaces the part name, only while enabled.
    void SetPartName(const wchar_t* partName);
    CUnicodeString GetPartName() const;

    // Record an entry with a text argument (null reads as empty) and number 0.
    // A null or empty part name takes the log's part name of this moment.
    void AddNotice(int64_t code, const wchar_t* argument, const wchar_t* partName = nullptr);
    void AddWarning(int64_t code, const wchar_t* argument, const wchar_t* partName = nullptr);
    void AddError(int64_t code, const wchar_t* argument, const wchar_t* partName = nullptr);
    // Record an entry with an empty text argument and a number.
    void AddNoticeNumber(int64_t code, int64_t number);
    void AddWarningNumber(int64_t code, int64_t number);

    // Attaches the path to the most recent entry when that one has none yet.
    void SetXPath(const wchar_t* xpath);

    uint32_t GetCount() const;
    // Forgets every entry recorded so far.
    void Clear();
    // Fills the record from entry `index`, formatting its message on first
    // request. An index out of range leaves level 2, code 0 and no strings.
    void GetEntry(uint32_t index, XPLParseDiagnostic* diagnostic);
    // The entry itself (null when out of range), its message formatted. It
    // stays valid until the next entry is recorded or the log is cleared.
    const XPLParseLogEntry* GetLogEntry(uint32_t index);

private:
    void Add(int32_t level, int64_t code, const wchar_t* argument, const wchar_t* partName,
             int64_t number);
    static void FormatMessage(XPLParseLogEntry& entry);
    // The entry with its message formatted; the caller holds the mutex.
    XPLParseLogEntry* FormattedEntry(uint32_t index);

    std::vector<XPLParseLogEntry> Entries;
    CUnicodeString PartName;
    bool Enabled;
    EosMutexHandle m_mutex = nullptr;
};
