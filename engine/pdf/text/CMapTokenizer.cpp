#include "pdf/text/CMapTokenizer.h"

namespace {

bool IsCMapWhiteSpace(int c)
{
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

bool IsCMapDelimiter(int c)
{
    switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

}  // namespace

CCMapTokenizer::CCMapTokenizer(std::string_view text)
    : m_text(text.substr(0, text.find('\0')))
{
}

int CCMapTokenizer::Peek() const
{
    return m_at < m_text.size() ? static_cast<uint8_t>(m_text[m_at]) : -1;
}

int CCMapTokenizer::Next()
{
    return m_at < m_text.size() ? static_cast<uint8_t>(m_text[m_at++]) : -1;
}

bool CCMapTokenizer::GetToken(std::string& token)
{
    token.clear();
    int c;
    for (;;) {
        c = Next();
        if (c < 0)
            return false;
        if (c == '%') {
            while (Peek() >= 0 && Peek() != '\n' && Peek() != '\r')
                Next();
            continue;
        }
        if (!IsCMapWhiteSpace(c))
            break;
    }
    auto keep = [&token](int byte) {
        if (token.size() < kMaxTokenLength)
            token.push_back(static_cast<char>(byte));
    };
    keep(c);
    if (c == '(') {
        // Up to the first ")" not escaped by a backslash; a backslash and
        // the byte it escapes are both kept.
        while ((c = Next()) >= 0) {
            keep(c);
            if (c == '\\') {
                if ((c = Next()) < 0)
                    break;
                keep(c);
            } else if (c == ')') {
                break;
            }
        }
    } else if (c == '<') {
        while ((c = Next()) >= 0) {
            keep(c);
            if (c == '>')
                break;
        }
    } else if (c != '[' && c != ']') {
        while (Peek() >= 0 && !IsCMapWhiteSpace(Peek()) && !IsCMapDelimiter(Peek()))
            keep(Next());
    }
    return true;
}
