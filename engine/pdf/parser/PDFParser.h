// CPDFParser, the file parser of one document, in its first form: the name
// table that every lexer of the document shares, the table of loaded
// objects through which references resolve, and the encryption values the
// object parser consults. Reading cross-reference data from the file and the
// security handler build on this.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <map>
#include <utility>

class COLNameTable;
class COLString;

class CPDFParser {
public:
    CPDFParser();
    ~CPDFParser();
    CPDFParser(const CPDFParser&) = delete;
    CPDFParser& operator=(const CPDFParser&) = delete;

    // The document's name table (the parser holds one reference).
    COLNameTable* GetNameTable() const { return m_names; }

    // The object (number, generation); the null handle when it does not
    // exist or its generation differs.
    CDPKObjectHandle GetObject(int32_t number, int32_t generation);
    // Keeps a loaded object in the object table; a later object with the
    // same number replaces it.
    void CacheObject(int32_t number, int32_t generation, const CDPKObjectHandle& object);

    // The encryption version V (0 when the document is not encrypted) and
    // the file key length in bits.
    double GetEncryptVersion() const { return m_encryptVersion; }
    int32_t GetKeyLength() const { return m_keyLength; }

    // Decrypts a string of the indirect object (number, generation) in place
    // with the file key. Strings stay as they are until the document has a
    // security handler.
    void DecryptString(COLString* string, const uint8_t* key, int32_t number, int32_t generation);

private:
    COLNameTable* m_names;
    std::map<int32_t, std::pair<int32_t, CDPKObjectHandle>> m_objects;
    double m_encryptVersion = 0;
    int32_t m_keyLength = 0;
};
