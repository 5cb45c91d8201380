// The encryption segments of a protected document: the SegmentDescription
// element of its security part. A segment is either a page segment (page
// ranges: every part of those pages has the segment's key) or a component
// segment (exactly one page and a list of package parts of that page, which
// alone have its key). Each segment's key is derived from the document key
// on first use and kept here.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"
#include "drux/security/XSLSecret.h"

#include <cstdint>
#include <vector>

class IEosXMLSAXWriter;
struct DK_ARRAY;

// Result codes.
enum : int {
    kXPLSegmentWarning = 3054,  // parse warning: malformed or conflicting segments
    kXPLSegmentsNoSegmentMethod = 3050,
    kXPLSegmentsNone = 3051,
    kXPLSegmentBadID = 3052,
    kXPLSegmentNoRanges = 3053,
    kXPLSegmentRangeOverlaps = 3067,
    kXPLSegmentRangeZero = 21350116,
    kXPLSegmentConflict = 21350164,
    kXPLSegmentSharedComponent = 21350168,
    kXPLSegmentRangesMissing = 21350179,
    kXPLSegmentInfoNoRanges = 21350190,
    kXPLSegmentComponentNeedsOnePage = 21350247,
    kXPLSegmentNoPageRange = 21350267,
    kXPLSegmentWriteID = 21350366,
    kXPLSegmentWriteRanges = 21350370,
    kXPLSegmentWriteMethod = 21350374,
    kXPLSegmentComponentsNotOnePage = 21350379,
    kXPLSegmentWriteComponent = 21350384,
    kXPLSegmentTableOverlap = 21350565,
    kXPLSegmentTableNoFreeID = 21350571,
    kXPLSegmentTablePageZero = 21350580,
    kXPLSegmentTableCopy = 21350605,
    kXPLSegmentTableConflict = 21350625,
    kXPLSegmentTableStart = 21350648,
    kXPLSegmentTableWrite = 21350649,
    kXPLSegmentTableEnd = 21350650,
    kXPLSegmentsPathNotAbsolute = 21350687,
    kXPLSegmentsNoComponent = 21350701,
    kXPLSegmentsWriteMethod = 21350764,
    kXPLSegmentsTableStart = 21350767,
    kXPLSegmentsTableWrite = 21350768,
    kXPLSegmentsTableEnd = 21350769,
};

// A range of pages, counted from 1, first <= last.
struct XPLPageRange {
    uint32_t First;
    uint32_t Last;
};

// What a segment holds, as GetInfo hands it out: the ranges and the
// component texts are the segment's own (borrowed); the array of component
// pointers is the record's, freed by XPLFreeSegmentInfo.
struct XPLSegmentInfo {
    const XPLPageRange* Ranges = nullptr;
    int32_t RangeCount = 0;
    const wchar_t** Components = nullptr;
    int32_t ComponentCount = 0;
};
void XPLFreeSegmentInfo(XPLSegmentInfo* info);

class CXPLSegment : public CXPLObject {
public:
    CXPLSegment() = default;
    // Frees the lists and wipes the cached key.
    ~CXPLSegment() override;

    int32_t GetObjectKind() const override { return 55; }

    // End hook of Segment: the PageRange list becomes page ranges. Each word
    // is a page or two pages joined by "-" (swapped when written backwards);
    // a word that begins or ends with "-" is skipped. A range that starts at
    // page 0 or runs backwards, or components beside anything but one single
    // page, give parse warning 3054 (once); the segment stays. 21350267
    // without the list; else 0.
    int OnParsed();

    // The cached key (borrowed; null before it is derived).
    void GetKey(const uint8_t** key, int32_t* length) const;
    // Replaces the cached key by a copy. False when the copy cannot be made.
    bool SetKey(const uint8_t* key, int32_t length);
    // Adds a range (the two pages in any order): 3067 when it overlaps one
    // of this segment's ranges, 21350116 when it starts at page 0.
    int AddPageRange(uint32_t first, uint32_t last);
    // Adds a package part path (nothing when it is there already, in any
    // letter case): 21350247 unless the segment holds exactly one range of
    // one page.
    int AddComponent(const CUnicodeString& path);
    // The ranges (borrowed): 21350179 when there are none.
    int GetPageRanges(const XPLPageRange** ranges, int32_t* count) const;
    // A new record of the segment's ranges and components: 21350190 without
    // ranges, 8 when it cannot be made.
    int GetInfo(XPLSegmentInfo* info) const;
    // Whether two segments may stand together: 0 when no ranges overlap, or
    // when both are component segments of the same single page naming
    // different parts; 21350164 for another overlap, 21350168 when both name
    // the same part (in any letter case).
    int CheckConflict(const CXPLSegment& other) const;
    // Makes the component paths absolute against the folder.
    void ResolveComponents(const CUnicodeString& folder);
    // "[" then per range "p " or "first-last ", then "]".
    CUnicodeString FormatPageRanges() const;
    // Writes the attributes and the Component elements of Segment.
    int WriteXML(IEosXMLSAXWriter* writer) const;
    // A copy without the cached key; null when it cannot be made.
    CXPLSegment* Clone() const;

    bool HasComponents() const { return Component != nullptr && !Component->empty(); }
    // Exactly one range, of one page other than 0.
    bool IsSinglePage() const;
    bool NamesComponent(const CUnicodeString& path) const;
    bool Covers(uint32_t page) const;

    int64_t SegID = 0;
    DK_ARRAY* PageRange = nullptr;                      // owned, while the part is read
    CUnicodeString* EncryptMethod = nullptr;            // owned; null: the document's method
    std::vector<CUnicodeString>* Component = nullptr;   // owned
    std::vector<XPLPageRange> PageRanges;

private:
    CXSLSecret m_key;
};

class CXPLSegmentTable : public CXPLObject {
public:
    CXPLSegmentTable() = default;
    ~CXPLSegmentTable() override;

    int32_t GetObjectKind() const override { return 54; }

    // End hook of SegmentTable: the first pair of segments that conflict
    // gives parse warning 3054. Always 0.
    int OnParsed();

    // Every segment ID in table order; the array stays valid until the next
    // call.
    void GetSegmentIDs(const int64_t** ids, int32_t* count);
    // The first page segment (component segments are passed over) that
    // covers the page: 0, or 1 with ID 0 when none does.
    int GetSegmentIDOfPage(uint32_t page, int64_t* id) const;
    // The first segment that names the part (in any letter case): 0, or 1
    // with ID 0 when none does.
    int GetSegmentIDOfPart(const CUnicodeString& path, int64_t* id) const;
    CXPLSegment* FindSegment(int64_t id) const;
    // Adds a page segment of the pages (in any order) under the largest ID
    // plus one (1 in an empty table). It may share its page only with
    // component segments of that one page (else 21350565); 21350580 for
    // page 0; 21350571 when no larger ID is left.
    int AddSegment(uint32_t first, uint32_t last, int64_t* id);
    // Takes the first segment of the ID out: 0, or 1 when there is none.
    int RemoveSegment(int64_t id);
    int RemoveAll();
    // Replaces the segments by copies of the other table's: 21350605 when
    // one cannot be made (the table is then empty).
    int CopyFrom(const CXPLSegmentTable& other);
    // Writes one Segment element per segment, refusing segments that
    // conflict (3051 without segments).
    int WriteXML(IEosXMLSAXWriter* writer) const;

    size_t Count() const { return Segments != nullptr ? Segments->size() : 0; }

    std::vector<CXPLSegment*>* Segments = nullptr;  // owned, with the segments

private:
    std::vector<int64_t> m_ids;
};

class CXPLSegmentDescription : public CXPLObject {
public:
    CXPLSegmentDescription() = default;
    ~CXPLSegmentDescription() override = default;

    int32_t GetObjectKind() const override { return 56; }

    // The page segment of a page: 0, or 1 with ID 0 when none holds it.
    int GetSegmentIDOfPage(uint32_t page, int64_t* id) const;
    // The segment whose components name the part. The path must begin with
    // "/" or a backslash (21350687; backslashes count as "/"); 21350701
    // when no segment names it.
    int GetSegmentIDOfPart(const CUnicodeString& path, int64_t* id) const;
    // The segment's cached key (borrowed) and its own method (empty when it
    // has none): 1 for an unknown ID.
    int GetSegmentKey(int64_t id, const uint8_t** key, int32_t* length, CUnicodeString* method) const;
    // Caches a copy of the key in the segment: 1 for an unknown ID, 8 when
    // the copy cannot be made.
    int SetSegmentKey(int64_t id, const uint8_t* key, int32_t length);
    bool IsEmpty() const { return SegmentTable.Count() == 0; }
    // A deep copy without cached keys; null when it cannot be made.
    CXPLSegmentDescription* Clone() const;
    // Writes SegmentMethod and SegmentTable.
    int WriteXML(IEosXMLSAXWriter* writer) const;

    CUnicodeString SegmentMethod;
    CXPLSegmentTable SegmentTable;
};
