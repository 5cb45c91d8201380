/*
 * Records diagnostics as bare codes with their arguments and turns them into text only when an
 * entry is read. The public Add methods all funnel into Add, which stores an entry under the
 * mutex; SetXPath may then complete the newest entry. Reading goes through FormattedEntry, which
 * looks the code up in the sorted message table, builds the text and keeps it in the entry. The
 * order therefore matters: record, attach the path, then read. Entries and the part name are
 * touched only with the mutex held, and the private helpers expect their caller to hold it.
 */
#include "drux/schema/ParseLog.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <cwchar>
#include <string>

// FindMessage searches this table by halving it, so a new row must go in at its place in ascending
// code order, and a code may appear only once. The last two numbers steer FormatMessage: with 0 in
// the first, the format is copied as it stands and the entry's argument is ignored.
const XPLParseMessage XPLParseMessageTable[] = {
    {1001, L"Generic XML parsing error.", 0, 0},
    {1002, L"XML attribute \"%ls\" is unexpected.", 1, 0},
    {1003, L"XML element \"%ls\" is unexpected.", 1, 0},
    {1004, L"XML text node is unexpected.", 0, 0},
    {1005, L"XML attribute \"%ls\" is deprecated.", 1, 0},
    {1006, L"XML element \"%ls\" is deprecated.", 1, 0},
    {1007, L"Duplicated XML attribute \"%ls\".", 1, 0},
    {1008, L"Duplicated XML element \"%ls\".", 1, 0},
    {1009, L"Missing required XML attribute \"%ls\".", 1, 0},
    {1010, L"Missing required XML element \"%ls\".", 1, 0},
    {1011, L"Missing required XML text.", 0, 0},
    {1012, L"XML file is not well-formed.", 0, 0},
    {1021, L"Invalid XML root element.", 0, 0},
    {1022, L"Error when parsing XML attribute \"%ls\".", 1, 0},
    {1023, L"Error when parsing XML element \"%ls\".", 1, 0},
    {1024, L"Error when parsing XML text node.", 0, 0},
    {1030, L"Text object %d has specified invalid Font. Default font is used.", 1, 1},
    {1031, L"Text object %d contains error in CGTransform.", 1, 1},
    {1032, L"Text object %d has invalid Size.", 1, 1},
    {1040, L"ColorSpace object %d has an empty Palette.", 1, 1},
    {1041, L"ColorSpace object %d has unmatched color count in palette.", 1, 1},
    {1050, L"Embedded Font Cluster %d has invalid filename.", 1, 1},
    {1051, L"Error when parsing font %d in Embedded Font Cluster.", 1, 1},
    {1052, L"Font object %d has specified invalid Embedded Font Cluster.", 1, 1},
    {1053, L"Font object %d has specified invalid Size.", 1, 1},
    {1054, L"Font object %d has no name.", 1, 1},
    {1060, L"Path object %d contains no data.", 1, 1},
    {1061, L"Path object %d has no Start point.", 1, 1},
    {1062, L"Path object %d has invalid AbbreviatedData.", 1, 1},
    {1063, L"Path object %d has invalid Width/Height in Rect operation.", 1, 1},
    {1064, L"Path object %d has invalid Radius in Ellipse operation.", 1, 1},
    {1065, L"Path object %d has invalid Eccentricity in Ellipse operation.", 1, 1},
    {1070, L"Shading object %d has specified invalid ColorSpace.", 1, 1},
    {1071, L"Shading object %d has insufficient data.", 1, 1},
    {1072, L"Shading object %d has redundant data.", 1, 1},
    {1073, L"Radial Shading object %d has invalid Eccentricity.", 1, 1},
    {1074, L"Shading object %d has invalid Function.", 1, 1},
    {1075, L"Shading object has invalid sample point.", 1, 1},
    {1080, L"Pattern object %d has invalid Size.", 1, 1},
    {1081, L"Pattern object %d has invalid Cell data.", 1, 1},
    {1082, L"Pattern object %d has invalid Step.", 1, 1},
    {1090, L"Action object has no Action Type.", 0, 0},
    {1091, L"Action object has no Area in Region.", 0, 0},
    {1092, L"Action object has no FileLoc.", 0, 0},
    {1093, L"Action object has no URL.", 0, 0},
    {1094, L"Action object has no Script.", 0, 0},
    {1100, L"Video object %d has invalid Border style.", 1, 1},
    {1101, L"Video object %d has invalid Poster data.", 1, 1},
    {1102, L"Video object %d has invalid UnitSize data.", 1, 1},
    {1103, L"Video object %d has invalid Size data.", 1, 1},
    {1104, L"Video object %d has invalid FileLoc data.", 1, 1},
    {1110, L"Composite Graphic Unit %d has invalid Size.", 1, 1},
    {1111, L"Composite Graphic Unit %d has invalid Mask.", 1, 1},
    {1120, L"Image File Cluster %d has invalid filename.", 1, 1},
    {1121, L"Error when parsing Image File Cluster %d.", 1, 1},
    {1122, L"Image object %d has invalid Data.", 1, 1},
    {1123, L"Image object %d has invalid Size.", 1, 1},
    {1124, L"Image object %d has invalid UnitSize.", 1, 1},
    {1130, L"GraphicRef is referring invalid GraphicUnit %d.", 1, 1},
    {1131, L"GraphicRef is referring invalid DrawParam %d.", 1, 1},
    {1132, L"Clip is referring invalid GraphicUnit %d.", 1, 1},
    {1133, L"Clip is referring invalid DrawParam %d.", 1, 1},
    {1134, L"Script object is referring invalid Script %d.", 1, 1},
    {1135, L"GraphicRef %d has invalid Boundary.", 1, 1},
    {1140, L"Forms contains no Form.", 0, 0},
    {1141, L"Form %d has no Name.", 1, 1},
    {1142, L"Form %d has no FormData.", 1, 1},
    {1143, L"Form %d has no DefaultFormData.", 1, 1},
    {1144, L"Form %d has invalid FormData.", 1, 1},
    {1145, L"Form %d has invalid DefaultFormData.", 1, 1},
    {1146, L"Form %d has duplicated Name with another one.", 1, 1},
    {1147, L"Form %d has invalid characters in Name.", 1, 1},
    {1150, L"ControlStyle has no Name.", 0, 0},
    {1151, L"ControlStyle \"%ls\" is invalid.", 1, 0},
    {1152, L"ControlStyle \"%ls\" has duplicated Name with another one.", 1, 0},
    {1160, L"Control %d references invalid TextObj in Caption.", 1, 1},
    {1161, L"RadioGroup %d has no Radio element.", 1, 1},
    {1162, L"DropdownList %d has no Item.", 1, 1},
    {1163, L"ListBox %d has no Item.", 1, 1},
    {1164, L"Control %d missing Binding.", 1, 1},
    {1166, L"DropdownList %d has invalid ItemHeight.", 1, 1},
    {1167, L"ListBox %d has invalid ItemHeight.", 1, 1},
    {1170, L"Invalid Resource file.", 0, 0},
    {1171, L"Resource contains duplicate Unit ID %d.", 1, 1},
    {1180, L"Failed to parse Document root.", 0, 0},
    {1181, L"Invalid Structure Root.", 0, 0},
    {1182, L"Missing DocRoot Loc.", 0, 0},
    {1190, L"Piece \"%ls\" has no Reference Block List or Reference Obj List.", 1, 0},
    {1191, L"StyleTable missing Loc.", 0, 0},
    {1192, L"Marker Value error.", 0, 0},
    {1193, L"Piece has invalid LineCount %d in CombineLines.", 1, 1},
    {1200, L"Table %d has error Size.", 1, 1},
    {1201, L"Table %d has error Grid Size.", 1, 1},
    {1202, L"Table %d has error Row data.", 1, 1},
    {1210, L"ColorSpace %d has error BPC.", 1, 1},
    {1211, L"ColorSpace %d has invalid BPC. Using default BPC.", 1, 1},
    {1220, L"Animation %d missing To or By.", 1, 1},
    {1221, L"Animation %d has no Attribute Name.", 1, 1},
    {1222, L"Animation %d has no corresponding GraphicREF.", 1, 1},
    {1223, L"Animation %d has invalid Animation OP.", 1, 1},
    {1240, L"Audio %d has error Size.", 1, 1},
    {1241, L"Audio %d has no FileLoc.", 1, 1},
    {1250, L"Outline has no Title.", 0, 0},
    {1260, L"Annotation has no Modify Date.", 1, 1},
    {1261, L"Annotation has no Creator.", 1, 1},
};

// Taken from the array itself, so the search range follows when rows are added or removed.
const uint32_t XPLParseMessageCount =
    static_cast<uint32_t>(sizeof(XPLParseMessageTable) / sizeof(XPLParseMessageTable[0]));

namespace {

// Messages are formatted into at most this many characters, terminator
// included; a longer message is cut there before the XPath is appended.
constexpr size_t kMessageRoom = 1024;

// Returns null for a code without a row, which FormatMessage turns into an empty text.
const XPLParseMessage* FindMessage(int64_t code)
{
    const XPLParseMessage* end = XPLParseMessageTable + XPLParseMessageCount;
    // The search gives the first row whose code is not less than the one asked for, which need not
    // be a match. For 1013 it stops at the row of 1021 and the comparison below rejects it; for
    // 1300 it reaches the end, which must be tested before the row is read.
    const XPLParseMessage* row = std::lower_bound(
        XPLParseMessageTable, end, code,
        [](const XPLParseMessage& message, int64_t value) { return message.Code < value; });
    return row != end && row->Code == code ? row : nullptr;
}

// The format with its placeholder replaced by the replacement text. The
// number is substituted as text, so a 64-bit value never meets a "%d"
// conversion of a formatting function.
std::wstring Substitute(const wchar_t* format, const wchar_t* placeholder,
                        const std::wstring& replacement)
{
    std::wstring text(format);
    const size_t at = text.find(placeholder);
    // Only the first placeholder is replaced, and the inserted text is not searched again, so an
    // argument that itself contains "%ls" appears literally. A format without the placeholder,
    // such as that of 1075, comes back unchanged.
    if (at != std::wstring::npos)
        text.replace(at, std::wcslen(placeholder), replacement);
    return text;
}

// The caller owns the result and frees it with delete[]. An empty string still gives an array,
// holding just the terminator, so a null pointer in a diagnostic means that there was no entry.
wchar_t* NewWideCopy(const CUnicodeString& text)
{
    const uint32_t length = text.GetLength();
    wchar_t* copy = new wchar_t[length + 1];
    if (length > 0)
        std::wmemcpy(copy, text.GetBuffer(), length);
    copy[length] = 0;
    return copy;
}

}  // namespace

namespace {

// Holds the log's mutex for a scope.
class ParseLogGuard {
public:
    // The methods that create a guard call only helpers that do not lock, so the mutex is not
    // taken twice on one call path. Keep it that way when adding calls between the public methods.
    explicit ParseLogGuard(EosMutexHandle mutex) : m_mutex(mutex) { EosMutexLock(m_mutex); }
    ~ParseLogGuard() { EosMutexUnlock(m_mutex); }
    ParseLogGuard(const ParseLogGuard&) = delete;
    ParseLogGuard& operator=(const ParseLogGuard&) = delete;

private:
    EosMutexHandle m_mutex;
};

}  // namespace

CXPLParseLog::CXPLParseLog() : Enabled(false), m_mutex(EosMutexCreate()) {}

CXPLParseLog::~CXPLParseLog()
{
    // The members are destroyed after this body, when the mutex no longer exists, so no other
    // thread may still be using the log at this point.
    EosMutexDestroy(m_mutex);
}

void CXPLParseLog::SetPartName(const wchar_t* partName)
{
    // A name given while the log is disabled is dropped, not remembered, so the log must be
    // enabled before the part is named.
    if (!Enabled)
        return;
    ParseLogGuard guard(m_mutex);
    PartName = partName;
}

CUnicodeString CXPLParseLog::GetPartName() const
{
    ParseLogGuard guard(m_mutex);
    // The returned copy is made before the guard is released, so a concurrent SetPartName cannot
    // change the string halfway through.
    return PartName;
}

uint32_t CXPLParseLog::GetCount() const
{
    // The count is that of this moment. Another thread may add entries right after, but an index
    // below the count stays valid until Clear.
    ParseLogGuard guard(m_mutex);
    return static_cast<uint32_t>(Entries.size());
}

void CXPLParseLog::Clear()
{
    ParseLogGuard guard(m_mutex);
    // The part name and the enabled state survive, so recording can go on at once under the same
    // name.
    Entries.clear();
}

// The common end of the five public methods. The flag is tested before the lock, so a disabled log
// costs neither a lock nor an allocation.
void CXPLParseLog::Add(int32_t level, int64_t code, const wchar_t* argument,
                       const wchar_t* partName, int64_t number)
{
    if (!Enabled)
        return;
    ParseLogGuard guard(m_mutex);
    XPLParseLogEntry entry;
    entry.Level = level;
    entry.Code = code;
    // The parameter partName and the member PartName differ only in case. The name is copied into
    // the entry, so a later SetPartName leaves the entries already recorded as they are.
    if (partName != nullptr && partName[0] != 0)
        entry.PartName = partName;
    else
        entry.PartName = PartName;
    entry.Argument = argument;
    entry.Number = number;
    // Growing the vector can move the entries, which is why pointers from GetLogEntry end with the
    // next recording. The path and the message are still empty here.
    Entries.push_back(std::move(entry));
}

void CXPLParseLog::AddNotice(int64_t code, const wchar_t* argument, const wchar_t* partName)
{
    Add(kXPLLevelNotice, code, argument, partName, 0);
}

void CXPLParseLog::AddWarning(int64_t code, const wchar_t* argument, const wchar_t* partName)
{
    // The number is 0, so these text methods suit codes whose row takes text or nothing. Code 1030
    // recorded this way would read "Text object 0 has specified invalid Font. Default font is
    // used."
    Add(kXPLLevelWarning, code, argument, partName, 0);
}

void CXPLParseLog::AddError(int64_t code, const wchar_t* argument, const wchar_t* partName)
{
    Add(kXPLLevelError, code, argument, partName, 0);
}

void CXPLParseLog::AddNoticeNumber(int64_t code, int64_t number)
{
    // The reverse holds for the number methods: a row that takes text, such as 1002, would show an
    // empty pair of quotes, because only the number is kept.
    Add(kXPLLevelNotice, code, nullptr, nullptr, number);
}

void CXPLParseLog::AddWarningNumber(int64_t code, int64_t number)
{
    Add(kXPLLevelWarning, code, nullptr, nullptr, number);
}

// Call this before the entry's message is first read. The text is built once and kept, so a path
// attached afterwards would be stored but would not show in the message.
void CXPLParseLog::SetXPath(const wchar_t* xpath)
{
    ParseLogGuard guard(m_mutex);
    if (Entries.empty())
        return;
    XPLParseLogEntry& last = Entries.back();
    // The first path wins: further calls change nothing until another entry is recorded.
    if (last.XPath.IsEmpty())
        last.XPath = xpath;
}

// Joins the table text and the path. Code 1002 with argument "ID" and path "/A/B" gives: XML
// attribute "ID" is unexpected. XPath: "/A/B". A code without a row leaves just the path part, or
// nothing when there is no path either.
void CXPLParseLog::FormatMessage(XPLParseLogEntry& entry)
{
    std::wstring text;
    if (const XPLParseMessage* row = FindMessage(entry.Code)) {
        if (row->HasArgument == 0) {
            text = row->Format;
        } else if (row->ArgumentKind == 1) {
            std::wstring number;
            AppendNumberText(number, IntegerText(entry.Number));
            text = Substitute(row->Format, L"%d", number);
        } else {
            const wchar_t* argument = entry.Argument.GetBuffer();
            text = Substitute(row->Format, L"%ls", std::wstring(argument, entry.Argument.GetLength()));
        }
        // A text of 1024 characters or more is cut to 1023, leaving the last place to the
        // terminator. The path is added after the cut, so it is kept whole and the final message
        // can be longer than this limit.
        if (text.size() >= kMessageRoom)
            text.resize(kMessageRoom - 1);
    }
    if (!entry.XPath.IsEmpty()) {
        text += L" XPath: \"";
        text.append(entry.XPath.GetBuffer(), entry.XPath.GetLength());
        text += L"\".";
    }
    entry.Message = text.c_str();
}

XPLParseLogEntry* CXPLParseLog::FormattedEntry(uint32_t index)
{
    if (index >= Entries.size())
        return nullptr;
    XPLParseLogEntry& entry = Entries[index];
    // An empty message is the sign that none was built yet. An unknown code without a path stays
    // empty and is simply formatted again at each request.
    if (entry.Message.IsEmpty())
        FormatMessage(entry);
    return &entry;
}

const XPLParseLogEntry* CXPLParseLog::GetLogEntry(uint32_t index)
{
    // The lock covers the lookup and the formatting but ends with the return, so the caller must
    // see to it that no thread records or clears while it reads the entry. GetEntry copies under
    // the lock instead.
    ParseLogGuard guard(m_mutex);
    return FormattedEntry(index);
}

void CXPLParseLog::GetEntry(uint32_t index, XPLParseDiagnostic* diagnostic)
{
    if (diagnostic == nullptr)
        return;
    // The defaults are written first, so the record is defined even for an index out of range.
    // Pointers from an earlier use are overwritten, not freed; the caller frees them before
    // reusing the record.
    diagnostic->Level = kXPLLevelWarning;
    diagnostic->Code = 0;
    diagnostic->PartName = nullptr;
    diagnostic->Message = nullptr;
    ParseLogGuard guard(m_mutex);
    const XPLParseLogEntry* entry = FormattedEntry(index);
    if (entry == nullptr)
        return;
    diagnostic->Level = entry->Level;
    diagnostic->Code = entry->Code;
    // The first array is in the record before the second is allocated. If that allocation throws,
    // Message is still null and the caller can free PartName.
    diagnostic->PartName = NewWideCopy(entry->PartName);
    diagnostic->Message = NewWideCopy(entry->Message);
}
