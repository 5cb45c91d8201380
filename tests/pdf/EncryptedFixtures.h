// The encrypted fixtures of tests/data/pdf made by qpdf
// (tools/pdf-fixtures/make_encrypted_fixtures.sh), with what qpdf reported
// of each: revision, P, page count, file key and the two passwords.
#pragma once

#include "PDFFileTestSupport.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace pdffile {

// Turns the text list of encrypted files into records a test can loop over. EncryptedFixtures
// parses one record per line, decoding both passwords with FromHex but leaving the key as text, in
// the lower-case form ToHex produces.
struct EncryptedFixture {
    std::string name;
    int32_t revision = 0;
    int32_t permissions = 0;
    int32_t pages = 0;
    std::string key;  // hexadecimal, lower case
    std::string user;
    std::string owner;
};

inline std::string FromHex(const std::string& hex)
{
    // A lone "-" stands for empty, since whitespace-separated fields cannot be blank.
    if (hex == "-")
        return {};
    std::string bytes;
    // Digits go in pairs, so "4a6" yields the single byte 0x4a; stoi throws on a pair that starts
    // with no hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const uint8_t* bytes, int32_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

inline std::vector<EncryptedFixture> EncryptedFixtures()
{
    std::vector<EncryptedFixture> fixtures;
    std::istringstream in(LoadFixture("pdf/encrypted.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        EncryptedFixture f;
        std::string user, owner;
        // A missing field or malformed number drops the line; extra words are ignored.
        if (words >> f.name >> f.revision >> f.permissions >> f.pages >> f.key >> user >> owner) {
            f.user = FromHex(user);
            f.owner = FromHex(owner);
            fixtures.push_back(f);
        }
    }
    // Without this, loops over an empty list would pass having checked nothing.
    if (fixtures.empty())
        ADD_FAILURE() << "no encrypted fixtures listed";
    return fixtures;
}

// The pointer is valid only while the string lives unmodified.
inline const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }
inline int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

}  // namespace pdffile
