// CCodeConvert, the code converter over the engine's code-page conversion
// and the Adobe-GB1 and Adobe-CNS1 CID-to-Unicode tables of the kit's
// resources, and the kit-wide instance.
#pragma once

#include <string>
#include <vector>

#include "pdf/text/ICodeConvert.h"

class CCodeConvert : public ICodeConvert {
public:
    // The tables are read from resourceFolder (ending with "/") +
    // "Resource/CodeConvert/"; an empty folder gives no tables.
    explicit CCodeConvert(std::string resourceFolder = std::string());

    int32_t UnicodeToMultiByte(int32_t codePage, const int32_t* values, int32_t count,
                               std::string& out) override;
    int32_t MultiByteToUnicode(int32_t codePage, const char* bytes, int32_t* out,
                               int32_t capacity) override;
    int32_t UTF16ToMultiByte(int32_t codePage, const uint8_t* bytes, int32_t length,
                             std::string& out) override;
    int32_t MultiByteToUTF16(int32_t codePage, const char* bytes, uint8_t* out,
                             int32_t capacity) override;
    // A one-byte code that the code page cannot convert falls back to its
    // Windows-1252 value for bytes from 0x80 on. A CID table that failed to
    // load is tried again on each use.
    int32_t CodeToUnicode(int32_t codePage, uint32_t code, uint16_t* out) override;
    int32_t UnicodeToCode(int32_t codePage, uint32_t unicode, uint16_t* out) override;
    int32_t UTF16ToUTF32(const int32_t* units, int32_t count, int32_t* out) override;
    int32_t UTF32ToUTF16(const int32_t* values, int32_t count, int32_t* out) override;
    int32_t WideUTF16ToUTF32(const std::wstring& text, int32_t count, int32_t* out) override;
    int32_t UTF32ToWideUTF16(const int32_t* values, int32_t count, std::wstring& text) override;
    bool IsGBDoubleByte(uint16_t code) override;
    bool IsBig5DoubleByte(uint16_t code) override;

private:
    struct CIDTable {
        const char* file;
        std::vector<uint16_t> values;
        bool loaded = false;
    };
    void LoadCIDTable(CIDTable& table);
    void AppendCode(int32_t codePage, uint32_t unicode, std::string& out);

    std::string m_folder;
    CIDTable m_gb1{"GB1-CIDToUnicode.dat", {}, false};
    CIDTable m_cns1{"CNS1-CIDToUnicode.dat", {}, false};
};

// Makes a new converter over the text resource folder (the caller owns it).
ICodeConvert* CreateCodeConvert();
// The kit-wide converter, made on first use; ReleaseCodeConvert deletes it
// (at kit termination) and the next use makes a new one.
ICodeConvert* GetCodeConvert();
void ReleaseCodeConvert();
