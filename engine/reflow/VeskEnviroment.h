// The East Asian line-breaking rule sets of the block layout library: the
// characters that may not begin a line, those that may not end one, and the
// punctuation that may be set in half width. Every processor and layouter
// embeds one and only reads it.
#pragma once

#include "foundation/UnicodeString.h"

class CVeskEnviroment {
public:
    CVeskEnviroment();
    virtual ~CVeskEnviroment();

    CVeskEnviroment(const CVeskEnviroment&) = delete;
    CVeskEnviroment& operator=(const CVeskEnviroment&) = delete;

    // No break may follow a character of this set.
    bool IsNoLineEnd(wchar_t ch) const;
    // Two neighbouring characters of this set may be set closer.
    bool IsSqueezable(wchar_t ch) const;

    // The three sets, in their fixed order.
    const CUnicodeString& GetNoLineStartSet() const { return m_noLineStart; }
    const CUnicodeString& GetNoLineEndSet() const { return m_noLineEnd; }
    const CUnicodeString& GetSqueezableSet() const { return m_squeezable; }

private:
    CUnicodeString m_noLineStart;
    CUnicodeString m_noLineEnd;
    CUnicodeString m_squeezable;
};
