// CCMapTokenizer, which splits the text of a CMap program (an encoding CMap
// or a ToUnicode stream) into the tokens its parsers read: strings, hex
// strings, brackets and runs of regular bytes, with comments skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CCMapTokenizer {
public:
    // Longest token kept, in bytes; the rest of a longer token is read and
    // dropped.
    static constexpr size_t kMaxTokenLength = 255;

    // Reads text up to its end or its first zero byte. The text must outlive
    // the tokenizer.
    explicit CCMapTokenizer(std::string_view text);

    // The next token in token; false (and an empty token) at the end.
    bool GetToken(std::string& token);

private:
    int Peek() const;
    int Next();

    std::string_view m_text;
    size_t m_at = 0;
};

// The value of a hexadecimal digit, -1 for any other character.
inline int CMapHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// True for a hex token "<...>" of exactly length bytes.
inline bool IsHexToken(std::string_view token, size_t length)
{
    return token.size() == length && token.front() == '<' && token.back() == '>';
}
