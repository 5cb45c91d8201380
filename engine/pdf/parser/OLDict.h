// COLDict: a PDF dictionary, an ordered map from interned key to value
// handle. Entries are ordered by their keys' bytes, so enumeration, the
// positions and the written form are the same whatever the order the keys
// came in and wherever their texts live. The dictionary owns its values,
// not its keys (they belong to a name table or are well-known constants).
//
// Every operation taking a key accepts an interned key or any text with the
// same bytes. Set stores keys interned in the dictionary's parser's name table.
// A dictionary without a parser interns them in the name table it was given
// to keep (KeepNameTable), else stores well-known names as their constants
// and any other key as given, which must then live as long as the
// dictionary (a name table's text).
#pragma once

#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLObject.h"

#include <map>

class COLDict : public COLObject {
public:
    // An empty dictionary held by the returned handle.
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation);

    void Visit(IOLVisitor* visitor) override;
    int32_t GetKind() const override { return kOLKindDict; }
    // "<<>>" when empty; else "<<", each key and value (an indirect object
    // as "n g R"), "\r>>\r".
    int32_t Write(IDPKCBFileOP* file) override;

    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    // The value with a reference resolved; the null handle when absent.
    CDPKObjectHandle Get(const char* key) const;
    // The value as stored; the null handle when absent.
    CDPKObjectHandle GetDirect(const char* key) const;
    // Replaces an existing entry with the key or inserts a copy. Answers 1,
    // or 0 for a null key.
    int32_t Set(const char* key, const CDPKObjectHandle& handle);
    // Interns the text, sets the value, then frees the caller's text (which
    // was allocated with malloc and is given up). Answers as Set; 0 when the
    // dictionary has no parser and the key is not well known.
    int32_t SetTakingKey(char* keyText, const CDPKObjectHandle& handle);
    // 1 when an entry was removed, 0 when the key was absent.
    int32_t Remove(const char* key);

    using ForEachCallback = int (*)(const char* key, const CDPKObjectHandle& value, void* user);
    // Calls the callback per entry in key order; stops and answers 0 at the
    // first callback result 0, else answers 1.
    int32_t ForEach(ForEachCallback callback, void* user) const;

    // For a dictionary without a parser: takes a reference on the table its
    // keys and name values are interned in, so they stay valid as long as
    // the dictionary.
    void KeepNameTable(COLNameTable* names);

    // True when the stored Type entry is a name identical to the interned name.
    bool HasType(const char* interned) const;
    // Values and keys by position in key order: an index of 0 or below gives
    // the first entry, one at or beyond the count the null handle (null key).
    CDPKObjectHandle GetValueAt(int32_t index) const;
    const char* GetKeyAt(int32_t index) const;

    ~COLDict() override;

private:
    COLDict(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
        : COLObject(parser, indirect, number, generation) {}

    // The table keys are interned in: the parser's, else the kept one.
    COLNameTable* GetKeyTable() const;

    // Orders keys by their bytes (keys are never null).
    struct KeyBytesLess {
        bool operator()(const char* a, const char* b) const;
    };
    using Map = std::map<const char*, CDPKObjectHandle, KeyBytesLess>;
    Map::const_iterator FindEntry(const char* key) const;
    Map::const_iterator EntryAt(int32_t index) const;
    // The key to store for a new entry, or null when there is none.
    const char* InternKey(const char* key) const;

    // Destroyed after the entries whose keys it holds.
    COLNameTableHold m_keptNames;
    Map m_entries;
};
