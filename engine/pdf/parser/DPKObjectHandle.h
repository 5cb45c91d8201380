// The value handle of the PDF kit: every PDF value and every lexer token
// travels as a CDPKObjectHandle, which either carries a simple value inline
// or holds one counted reference to a COLObject.
//
// Kinds are signed 32-bit numbers. An even kind carries its value inline;
// the kind plus 1 (odd) means the handle holds an object of that kind.
// Kinds 0 (none), 2 (null) and 3 count as "no value".
#pragma once

#include <cstdint>

class COLDict;
class COLObject;

enum : int32_t {
    kOLKindNone = 0,        // no value was ever stored
    kOLKindNull = 2,
    kOLKindInteger = 4,     // inline: signed 32-bit
    kOLKindReal = 6,        // inline: double
    kOLKindBoolean = 8,     // inline: 0 or 1
    kOLKindName = 10,       // inline: pointer to an interned name
    kOLKindRef = 12,        // inline: object number and generation, 16 bits each
    kOLKindString = 14,
    kOLKindDict = 16,
    kOLKindArray = 18,
    kOLKindStream = 20,
    kOLKindKeyword = 22,    // inline: up to 3 characters and a terminating zero
    kOLKindEnd = 24,        // end of input (lexer)
    kOLKindSeparator = 26,  // inline: separator code
    kOLKindError = 28,      // invalid token (lexer), failed stream (parser)
};

// Separator codes: the words and delimiters the lexer returns as kind 26.
enum : int32_t {
    kOLSepDictOpen = 0,   // "<<"
    kOLSepDictClose = 1,  // ">>"
    kOLSepArrayOpen = 2,  // "["
    kOLSepArrayClose = 3, // "]"
    kOLSepStream = 4,     // "stream"
    kOLSepEndStream = 5,  // "endstream"
    kOLSepTrailer = 6,    // "trailer"
    kOLSepStartXRef = 7,  // "startxref"
    kOLSepXRef = 8,       // "xref"
    kOLSepObj = 9,        // "obj"
    kOLSepEndObj = 10,    // "endobj"
    kOLSepNoWord = 11,    // constant handle with no word of its own
};

class CDPKObjectHandle {
public:
    CDPKObjectHandle() : m_kind(kOLKindNone) { m_payload.bits = 0; }
    // Holds the object (adding one reference); a null object gives the null handle.
    explicit CDPKObjectHandle(COLObject* object);
    CDPKObjectHandle(const CDPKObjectHandle& other);
    CDPKObjectHandle(CDPKObjectHandle&& other) noexcept;
    // Adds the new reference before dropping the old one, so self-assignment is safe.
    CDPKObjectHandle& operator=(const CDPKObjectHandle& other);
    CDPKObjectHandle& operator=(CDPKObjectHandle&& other) noexcept;
    ~CDPKObjectHandle();

    // ---- Inline values and the shared constants ----------------------------
    static CDPKObjectHandle None() { return CDPKObjectHandle(); }
    static CDPKObjectHandle Null() { return Inline(kOLKindNull); }
    static CDPKObjectHandle End() { return Inline(kOLKindEnd); }
    static CDPKObjectHandle Error() { return Inline(kOLKindError); }
    static CDPKObjectHandle Integer(int32_t value);
    static CDPKObjectHandle Real(double value);
    static CDPKObjectHandle Boolean(bool value);
    // The name must be interned (a name table's text or a well-known constant).
    static CDPKObjectHandle Name(const char* interned);
    // An inline reference when both numbers fit in signed 16 bits, else a
    // handle holding a COLRef object, so large files keep their numbers.
    static CDPKObjectHandle Reference(int32_t number, int32_t generation);
    static CDPKObjectHandle Separator(int32_t code);

    // ---- Kind tests ---------------------------------------------------------
    int32_t GetKind() const { return m_kind; }
    // The even kind of the value, whether inline or held.
    int32_t GetValueKind() const { return m_kind & ~1; }
    // Every kind but 0, 2 and 3 holds a value.
    bool HasValue() const { return m_kind != kOLKindNone && m_kind != kOLKindNull && m_kind != 3; }
    // Odd kinds (kind 1 included) hold an object; the pointer may still be null.
    bool HoldsObject() const { return (m_kind & 1) != 0 && m_payload.object != nullptr; }
    COLObject* GetObject() const { return (m_kind & 1) ? m_payload.object : nullptr; }
    bool IsNull() const { return m_kind == kOLKindNull; }
    bool IsEnd() const { return m_kind == kOLKindEnd || m_kind == kOLKindEnd + 1; }
    bool IsSeparator(int32_t code) const;
    // Integer kind, inline or held.
    bool IsInteger() const { return GetValueKind() == kOLKindInteger && (m_kind == kOLKindInteger || GetObject()); }
    // An inline or held name.
    bool IsName() const { return GetValueKind() == kOLKindName && (m_kind == kOLKindName || GetObject()); }
    // An inline or held reference.
    bool IsReference() const { return GetValueKind() == kOLKindRef && (m_kind == kOLKindRef || GetObject()); }

    // ---- Values (inline or from the held object; 0 / null when the kind differs)
    int32_t GetInteger() const;
    // Integers and reals as a double.
    double GetNumber() const;
    bool GetBoolean() const;
    const char* GetName() const;
    // The object number and generation a reference points at.
    int32_t GetRefNumber() const;
    int32_t GetRefGeneration() const;
    // The inline keyword text (at most 3 characters); "" for other kinds.
    const char* GetKeyword() const { return m_kind == kOLKindKeyword ? m_payload.keyword : ""; }
    int32_t GetSeparatorCode() const;
    // The inline real; 0 for other kinds.
    double GetInlineReal() const { return m_kind == kOLKindReal ? m_payload.real : 0; }

    // ---- Making objects indirect or direct ------------------------------
    // A handle holding an object: the object becomes indirect with the numbers
    // and a copy of the handle is returned. An inline integer, real, boolean,
    // name or reference: a new object of that kind carrying the value, marked
    // indirect. Any other handle is returned unchanged.
    static CDPKObjectHandle MakeIndirect(const CDPKObjectHandle& handle, int32_t number,
                                         int32_t generation);
    // A held object loses its indirect flag and its numbers become 0.
    static void MakeDirect(const CDPKObjectHandle& handle);

    // Stores kind 22 and the first 3 characters of text (a null text gives "").
    void MakeKeyword(const char* text);
    // True for a keyword whose inline characters equal text.
    bool KeywordEquals(const char* text) const;

private:
    static CDPKObjectHandle Inline(int32_t kind)
    {
        CDPKObjectHandle h;
        h.m_kind = kind;
        return h;
    }
    void Drop();

    union Payload {
        COLObject* object;
        int32_t integer;
        double real;
        uint8_t boolean;
        const char* name;
        struct {
            int16_t number;
            int16_t generation;
        } ref;
        char keyword[4];
        int32_t separator;
        uint64_t bits;
    };

    int32_t m_kind;
    Payload m_payload;
};

// Free forms of the keyword helpers.
inline void MakeKeyword(CDPKObjectHandle& handle, const char* text) { handle.MakeKeyword(text); }
inline bool KeywordEquals(const CDPKObjectHandle& handle, const char* text)
{
    return handle.KeywordEquals(text);
}

// The dictionary a handle holds; null for every other kind (an inline
// value, a reference, a stream).
COLDict* DPKDictOf(const CDPKObjectHandle& handle);
