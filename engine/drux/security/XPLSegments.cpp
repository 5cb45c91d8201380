#include "drux/security/XPLSegments.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/DKTypes.h"
#include "foundation/EosFile.h"
#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

bool SegmentRangesOverlap(const XPLPageRange& a, const XPLPageRange& b)
{
    const uint32_t aLow = std::min(a.First, a.Last);
    const uint32_t aHigh = std::max(a.First, a.Last);
    const uint32_t bLow = std::min(b.First, b.Last);
    const uint32_t bHigh = std::max(b.First, b.Last);
    return aHigh >= bLow && bHigh >= aLow;
}

int SegmentSiteOf(int rc, int site)
{
    return rc == 1 ? site : rc;
}

}  // namespace

void XPLFreeSegmentInfo(XPLSegmentInfo* info)
{
    if (info == nullptr)
        return;
    delete[] info->Components;
    *info = XPLSegmentInfo();
}

// ---- Segment --------------------------------------------------------------

CXPLSegment::~CXPLSegment()
{
    delete PageRange;
    delete EncryptMethod;
    delete Component;
}

int CXPLSegment::OnParsed()
{
    if (PageRange == nullptr)
        return kXPLSegmentNoPageRange;
    for (int32_t i = 0; i < PageRange->Count(); ++i) {
        const wchar_t* text = PageRange->GetItem(i)->GetText();
        const std::wstring word = text != nullptr ? text : L"";
        if (word.empty())
            continue;
        const size_t dash = word.find(L'-');
        if (dash == std::wstring::npos) {
            const uint32_t page = static_cast<uint32_t>(ParseInt(word.c_str()));
            PageRanges.push_back({page, page});
            continue;
        }
        if (dash == 0 || dash + 1 == word.size())
            continue;
        int32_t first = ParseInt(word.substr(0, dash).c_str());
        int32_t last = ParseInt(word.substr(dash + 1).c_str());
        if (last < first)
            std::swap(first, last);
        PageRanges.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
    }
    bool malformed = false;
    for (const XPLPageRange& range : PageRanges) {
        if (range.First == 0 || range.First > range.Last) {
            malformed = true;
            break;
        }
    }
    if (!malformed && HasComponents() && !IsSinglePage())
        malformed = true;
    if (malformed && Context != nullptr)
        Context->ParseLog.AddWarningNumber(kXPLSegmentWarning, SegID);
    delete PageRange;
    PageRange = nullptr;
    return 0;
}

void CXPLSegment::GetKey(const uint8_t** key, int32_t* length) const
{
    if (key != nullptr)
        *key = m_key.Data();
    if (length != nullptr)
        *length = m_key.Length();
}

bool CXPLSegment::SetKey(const uint8_t* key, int32_t length)
{
    return m_key.Assign(key, length);
}

bool CXPLSegment::IsSinglePage() const
{
    return PageRanges.size() == 1 && PageRanges[0].First == PageRanges[0].Last && PageRanges[0].First != 0;
}

bool CXPLSegment::NamesComponent(const CUnicodeString& path) const
{
    if (Component == nullptr)
        return false;
    for (const CUnicodeString& one : *Component) {
        if (one.CompareNoCase(path.GetBuffer()) == 0)
            return true;
    }
    return false;
}

bool CXPLSegment::Covers(uint32_t page) const
{
    for (const XPLPageRange& range : PageRanges) {
        if (range.First <= page && page <= range.Last)
            return true;
    }
    return false;
}

int CXPLSegment::AddPageRange(uint32_t first, uint32_t last)
{
    const XPLPageRange range = {std::min(first, last), std::max(first, last)};
    for (const XPLPageRange& existing : PageRanges) {
        if (SegmentRangesOverlap(existing, range))
            return kXPLSegmentRangeOverlaps;
    }
    if (range.First == 0)
        return kXPLSegmentRangeZero;
    PageRanges.push_back(range);
    return 0;
}

int CXPLSegment::AddComponent(const CUnicodeString& path)
{
    if (NamesComponent(path))
        return 0;
    if (PageRanges.size() != 1 || PageRanges[0].First != PageRanges[0].Last)
        return kXPLSegmentComponentNeedsOnePage;
    if (Component == nullptr)
        Component = new std::vector<CUnicodeString>();
    Component->push_back(path);
    return 0;
}

int CXPLSegment::GetPageRanges(const XPLPageRange** ranges, int32_t* count) const
{
    if (ranges != nullptr)
        *ranges = PageRanges.empty() ? nullptr : PageRanges.data();
    if (count != nullptr)
        *count = static_cast<int32_t>(PageRanges.size());
    return PageRanges.empty() ? kXPLSegmentRangesMissing : 0;
}

int CXPLSegment::GetInfo(XPLSegmentInfo* info) const
{
    if (info == nullptr)
        return 5;
    *info = XPLSegmentInfo();
    if (PageRanges.empty())
        return kXPLSegmentInfoNoRanges;
    info->Ranges = PageRanges.data();
    info->RangeCount = static_cast<int32_t>(PageRanges.size());
    if (HasComponents()) {
        info->Components = new (std::nothrow) const wchar_t*[Component->size()];
        if (info->Components == nullptr) {
            *info = XPLSegmentInfo();
            return 8;
        }
        for (size_t i = 0; i < Component->size(); ++i)
            info->Components[i] = (*Component)[i].GetBuffer();
        info->ComponentCount = static_cast<int32_t>(Component->size());
    }
    return 0;
}

int CXPLSegment::CheckConflict(const CXPLSegment& other) const
{
    bool overlap = false;
    for (const XPLPageRange& mine : PageRanges) {
        for (const XPLPageRange& theirs : other.PageRanges) {
            if (SegmentRangesOverlap(mine, theirs)) {
                overlap = true;
                break;
            }
        }
        if (overlap)
            break;
    }
    if (!overlap)
        return 0;
    if (!HasComponents() || !other.HasComponents() || !IsSinglePage() || !other.IsSinglePage())
        return kXPLSegmentConflict;
    for (const CUnicodeString& path : *other.Component) {
        if (NamesComponent(path))
            return kXPLSegmentSharedComponent;
    }
    return 0;
}

void CXPLSegment::ResolveComponents(const CUnicodeString& folder)
{
    if (Component == nullptr)
        return;
    for (CUnicodeString& path : *Component)
        MakeAbsolutePath(path, folder);
}

CUnicodeString CXPLSegment::FormatPageRanges() const
{
    std::wstring text = L"[";
    for (const XPLPageRange& range : PageRanges) {
        text += IntegerWideText(range.First);
        if (range.First != range.Last) {
            text += L'-';
            text += IntegerWideText(range.Last);
        }
        text += L' ';
    }
    text += L']';
    return CUnicodeString(text.c_str());
}

int CXPLSegment::WriteXML(IEosXMLSAXWriter* writer) const
{
    if (writer == nullptr)
        return 5;
    if (SegID < 1)
        return kXPLSegmentBadID;
    if (XPLWriteLongAttribute(writer, L"SegID", SegID) != 0)
        return kXPLSegmentWriteID;
    if (PageRanges.empty())
        return kXPLSegmentNoRanges;
    if (XPLWriteAttribute(writer, L"PageRange", FormatPageRanges()) != 0)
        return kXPLSegmentWriteRanges;
    if (EncryptMethod != nullptr && !EncryptMethod->IsEmpty() &&
        XPLWriteAttribute(writer, L"EncryptMethod", *EncryptMethod) != 0)
        return kXPLSegmentWriteMethod;
    if (HasComponents()) {
        if (!IsSinglePage())
            return kXPLSegmentComponentsNotOnePage;
        // Written as held: absolute, as the reader made them.
        for (const CUnicodeString& path : *Component) {
            if (XPLWriteTextElement(writer, L"Component", path, kXPLSegmentWriteComponent) != 0)
                return kXPLSegmentWriteComponent;
        }
    }
    return 0;
}

CXPLSegment* CXPLSegment::Clone() const
{
    std::unique_ptr<CXPLSegment> copy(new (std::nothrow) CXPLSegment());
    if (copy == nullptr)
        return nullptr;
    copy->Context = Context;
    copy->SegID = SegID;
    if (EncryptMethod != nullptr)
        copy->EncryptMethod = new CUnicodeString(*EncryptMethod);
    if (Component != nullptr)
        copy->Component = new std::vector<CUnicodeString>(*Component);
    copy->PageRanges = PageRanges;
    return copy.release();
}

// ---- Segment table --------------------------------------------------------

CXPLSegmentTable::~CXPLSegmentTable()
{
    RemoveAll();
}

int CXPLSegmentTable::OnParsed()
{
    const size_t count = Count();
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if ((*Segments)[i]->CheckConflict(*(*Segments)[j]) != 0) {
                if (Context != nullptr)
                    Context->ParseLog.AddWarningNumber(kXPLSegmentWarning, (*Segments)[j]->SegID);
                return 0;
            }
        }
    }
    return 0;
}

void CXPLSegmentTable::GetSegmentIDs(const int64_t** ids, int32_t* count)
{
    m_ids.clear();
    for (size_t i = 0; i < Count(); ++i)
        m_ids.push_back((*Segments)[i]->SegID);
    if (ids != nullptr)
        *ids = m_ids.empty() ? nullptr : m_ids.data();
    if (count != nullptr)
        *count = static_cast<int32_t>(m_ids.size());
}

int CXPLSegmentTable::GetSegmentIDOfPage(uint32_t page, int64_t* id) const
{
    if (id != nullptr)
        *id = 0;
    for (size_t i = 0; i < Count(); ++i) {
        const CXPLSegment* segment = (*Segments)[i];
        if (!segment->HasComponents() && segment->Covers(page)) {
            if (id != nullptr)
                *id = segment->SegID;
            return 0;
        }
    }
    return 1;
}

int CXPLSegmentTable::GetSegmentIDOfPart(const CUnicodeString& path, int64_t* id) const
{
    if (id != nullptr)
        *id = 0;
    for (size_t i = 0; i < Count(); ++i) {
        const CXPLSegment* segment = (*Segments)[i];
        if (segment->NamesComponent(path)) {
            if (id != nullptr)
                *id = segment->SegID;
            return 0;
        }
    }
    return 1;
}

CXPLSegment* CXPLSegmentTable::FindSegment(int64_t id) const
{
    for (size_t i = 0; i < Count(); ++i) {
        if ((*Segments)[i]->SegID == id)
            return (*Segments)[i];
    }
    return nullptr;
}

int CXPLSegmentTable::AddSegment(uint32_t first, uint32_t last, int64_t* id)
{
    if (id != nullptr)
        *id = 0;
    if (Segments == nullptr)
        Segments = new std::vector<CXPLSegment*>();
    const XPLPageRange range = {std::min(first, last), std::max(first, last)};
    // IDs start at 1; one read from a damaged part may be lower.
    int64_t largest = 0;
    for (const CXPLSegment* segment : *Segments) {
        for (const XPLPageRange& existing : segment->PageRanges) {
            if (!SegmentRangesOverlap(existing, range))
                continue;
            const bool sharedPage = segment->HasComponents() && segment->IsSinglePage() &&
                                    range.First == range.Last && existing.First == range.First;
            if (!sharedPage)
                return kXPLSegmentTableOverlap;
        }
        largest = std::max(largest, segment->SegID);
    }
    if (largest == INT64_MAX)
        return kXPLSegmentTableNoFreeID;
    if (range.First == 0)
        return kXPLSegmentTablePageZero;
    std::unique_ptr<CXPLSegment> segment(new (std::nothrow) CXPLSegment());
    if (segment == nullptr)
        return 8;
    segment->SegID = largest + 1;
    segment->PageRanges.push_back(range);
    segment->SetOwner(this);
    Segments->push_back(segment.get());
    if (id != nullptr)
        *id = segment->SegID;
    segment.release();
    return 0;
}

int CXPLSegmentTable::RemoveSegment(int64_t id)
{
    for (size_t i = 0; i < Count(); ++i) {
        if ((*Segments)[i]->SegID == id) {
            delete (*Segments)[i];
            Segments->erase(Segments->begin() + static_cast<std::ptrdiff_t>(i));
            return 0;
        }
    }
    return 1;
}

int CXPLSegmentTable::RemoveAll()
{
    if (Segments != nullptr) {
        for (CXPLSegment* segment : *Segments)
            delete segment;
        delete Segments;
        Segments = nullptr;
    }
    m_ids.clear();
    return 0;
}

int CXPLSegmentTable::CopyFrom(const CXPLSegmentTable& other)
{
    if (&other == this)
        return 0;
    RemoveAll();
    if (other.Segments == nullptr)
        return 0;
    Segments = new std::vector<CXPLSegment*>();
    for (const CXPLSegment* segment : *other.Segments) {
        CXPLSegment* copy = segment->Clone();
        if (copy == nullptr) {
            RemoveAll();
            return kXPLSegmentTableCopy;
        }
        copy->SetOwner(this);
        Segments->push_back(copy);
    }
    return 0;
}

int CXPLSegmentTable::WriteXML(IEosXMLSAXWriter* writer) const
{
    if (writer == nullptr)
        return 5;
    const size_t count = Count();
    if (count == 0)
        return kXPLSegmentsNone;
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            const int rc = (*Segments)[i]->CheckConflict(*(*Segments)[j]);
            if (rc != 0)
                return SegmentSiteOf(rc, kXPLSegmentTableConflict);
        }
    }
    for (const CXPLSegment* segment : *Segments) {
        if (writer->StartElement(L"Segment", nullptr) != 0)
            return kXPLSegmentTableStart;
        const int rc = segment->WriteXML(writer);
        if (rc != 0)
            return SegmentSiteOf(rc, kXPLSegmentTableWrite);
        if (writer->EndElement(L"Segment", nullptr) != 0)
            return kXPLSegmentTableEnd;
    }
    return 0;
}

// ---- Segment description --------------------------------------------------

int CXPLSegmentDescription::GetSegmentIDOfPage(uint32_t page, int64_t* id) const
{
    return SegmentTable.GetSegmentIDOfPage(page, id);
}

int CXPLSegmentDescription::GetSegmentIDOfPart(const CUnicodeString& path, int64_t* id) const
{
    if (id != nullptr)
        *id = 0;
    if (!path.IsEmpty() && path[0] != L'/' && path[0] != L'\\')
        return kXPLSegmentsPathNotAbsolute;
    CUnicodeString forward = path;
    for (uint32_t i = 0; i < forward.GetLength(); ++i) {
        if (forward[i] == L'\\')
            forward.SetAt(i, L'/');
    }
    return SegmentTable.GetSegmentIDOfPart(forward, id) == 0 ? 0 : kXPLSegmentsNoComponent;
}

int CXPLSegmentDescription::GetSegmentKey(int64_t id, const uint8_t** key, int32_t* length,
                                          CUnicodeString* method) const
{
    const CXPLSegment* segment = SegmentTable.FindSegment(id);
    if (segment == nullptr)
        return 1;
    segment->GetKey(key, length);
    if (method != nullptr) {
        if (segment->EncryptMethod != nullptr)
            *method = *segment->EncryptMethod;
        else
            method->Empty();
    }
    return 0;
}

int CXPLSegmentDescription::SetSegmentKey(int64_t id, const uint8_t* key, int32_t length)
{
    CXPLSegment* segment = SegmentTable.FindSegment(id);
    if (segment == nullptr)
        return 1;
    return segment->SetKey(key, length) ? 0 : 8;
}

CXPLSegmentDescription* CXPLSegmentDescription::Clone() const
{
    std::unique_ptr<CXPLSegmentDescription> copy(new (std::nothrow) CXPLSegmentDescription());
    if (copy == nullptr)
        return nullptr;
    copy->Context = Context;
    copy->SegmentMethod = SegmentMethod;
    copy->SegmentTable.SetOwner(copy.get());
    if (copy->SegmentTable.CopyFrom(SegmentTable) != 0)
        return nullptr;
    return copy.release();
}

int CXPLSegmentDescription::WriteXML(IEosXMLSAXWriter* writer) const
{
    if (writer == nullptr)
        return 5;
    if (SegmentMethod.IsEmpty())
        return kXPLSegmentsNoSegmentMethod;
    if (XPLWriteTextElement(writer, L"SegmentMethod", SegmentMethod, kXPLSegmentsWriteMethod) != 0)
        return kXPLSegmentsWriteMethod;
    if (writer->StartElement(L"SegmentTable", nullptr) != 0)
        return kXPLSegmentsTableStart;
    const int rc = SegmentTable.WriteXML(writer);
    if (rc != 0)
        return SegmentSiteOf(rc, kXPLSegmentsTableWrite);
    if (writer->EndElement(L"SegmentTable", nullptr) != 0)
        return kXPLSegmentsTableEnd;
    return 0;
}
