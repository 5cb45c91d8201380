// EKKeptRecord, what a book or one of its chapters keeps alive for the
// layout library while pages are laid out: copied strings and owned objects,
// freed together when the layout is released (ClearKeptRecord).
#pragma once

#include <memory>
#include <vector>

// An object kept for the layout; the owner of the record frees it.
struct EKKeptObject {
    virtual ~EKKeptObject() = default;
};

struct EKKeptRecord {
    std::vector<std::unique_ptr<wchar_t[]>> strings;
    std::vector<std::unique_ptr<EKKeptObject>> objects;
};

// Frees every kept object and copied string and empties both lists.
inline void ClearKeptRecord(EKKeptRecord& record)
{
    record.objects.clear();
    record.strings.clear();
}
