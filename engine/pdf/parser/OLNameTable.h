// COLNameTable: the table that interns the names of one document, so that
// equal names are one pointer and comparing names is comparing pointers.
//
// Besides a table's own copies there is one process-wide sorted array of
// 355 well-known names (constant strings). Interning looks there first, so a
// well-known name has the same pointer in every table and code can compare
// a name with these constants by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

class COLNameTable {
public:
    // A new table with reference count 1.
    static COLNameTable* Create();

    // The interned text: the constant empty string for null text, else the
    // well-known constant, else the table's copy (added when missing). When
    // the copy cannot be made the constant empty string is returned.
    const char* Intern(const char* text);
    // As Intern without adding: the constant empty string when the text is
    // neither well known nor in the table.
    const char* Find(const char* text) const;

    int32_t AddRef() { return ++m_refCount; }
    // Frees the table and its copies when the count reaches 0.
    void Release();

    // The well-known constant with the text, or null (bisection).
    static const char* FindWellKnown(const char* text);
    // The whole well-known array, sorted by byte-wise comparison.
    static const char* const* GetWellKnownNames(size_t* count);
    // The constant empty string.
    static const char* EmptyName();

private:
    COLNameTable() = default;
    ~COLNameTable();
    COLNameTable(const COLNameTable&) = delete;
    COLNameTable& operator=(const COLNameTable&) = delete;

    struct ByteLess {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    std::set<const char*, ByteLess> m_names;
    int32_t m_refCount = 1;
};

// One counted reference on a name table, given back when the holder goes:
// containers built without a parser keep the table their names live in.
class COLNameTableHold {
public:
    COLNameTableHold() = default;
    ~COLNameTableHold() { Set(nullptr); }
    COLNameTableHold(const COLNameTableHold&) = delete;
    COLNameTableHold& operator=(const COLNameTableHold&) = delete;

    void Set(COLNameTable* table)
    {
        if (table == m_table)
            return;
        if (table)
            table->AddRef();
        if (m_table)
            m_table->Release();
        m_table = table;
    }
    COLNameTable* Get() const { return m_table; }

private:
    COLNameTable* m_table = nullptr;
};
