// COLString: a PDF string, literal or hexadecimal, as bytes. The bytes are
// owned and always followed by one zero byte; the text decoded from them is
// made on first request and cached.
#pragma once

#include "pdf/parser/OLObject.h"

class COLString : public COLObject {
public:
    // Copies length bytes (none for a null pointer or a length below 1) and
    // appends a zero byte; hexadecimal flag 0, no cached text. A string
    // whose bytes cannot be allocated is empty.
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation, const uint8_t* bytes, int32_t length);

    ~COLString() override;
    int32_t GetKind() const override { return kOLKindString; }
    // Hexadecimal: "<", upper-case pairs, ">". Literal: "(", the escaped
    // bytes, ")". No blank follows.
    int32_t Write(IDPKCBFileOP* file) override;

    const uint8_t* GetBytes() const { return m_bytes; }
    uint8_t* GetMutableBytes() { return m_bytes; }
    int32_t GetLength() const { return m_length; }
    bool IsHex() const { return m_hex != 0; }
    void SetHex(bool hex) { m_hex = hex ? 1 : 0; }

    // Appends bytes and keeps the terminating zero; false (nothing appended)
    // when the total would exceed the 32-bit length or memory runs out.
    bool Append(const uint8_t* bytes, int32_t length);
    // Shortens the string to length bytes (used after decryption in place)
    // and writes a zero byte behind them; a longer length is ignored.
    void Truncate(int32_t length);

    // The bytes decoded as a PDF text string and converted to the locale's
    // multibyte form; made on the first call and kept. Never null.
    const char* GetText();

private:
    COLString(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
        : COLObject(parser, indirect, number, generation) {}

    uint8_t* m_bytes = nullptr;
    char* m_text = nullptr;
    int32_t m_length = 0;
    uint8_t m_hex = 0;
};
