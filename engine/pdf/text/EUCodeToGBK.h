// CEUCodeToGBK, the table from the codes of the book maker's own EU
// typesetting fonts to GBK codes ("EUtoGBK.dat" of the text resources; when
// it is missing every code is unmapped), with the test for the EU font
// names and the full-width to ASCII step of their text, and the kit-wide
// instance.
#pragma once

#include <string>
#include <vector>

#include "pdf/text/CodeMap.h"

class CEUCodeToGBK : public CCodeMap {
public:
    CEUCodeToGBK() : CCodeMap("EUtoGBK.dat") {}

    // True when the name equals one of the EU font names, ignoring case.
    static bool IsEUFontName(const char* name);
    // The ASCII byte of a full-width GBK code (first byte in the high 8
    // bits), 0 when it has none.
    static uint8_t FullWidthToASCII(uint32_t code);

    // The EU font names; the default holds the six base-font names of the
    // book maker's EU fonts.
    static std::vector<std::string> GetEUFontNames();
    static void SetEUFontNames(std::vector<std::string> names);
};

// The kit-wide table, made on first use; ReleaseEUCodeToGBK deletes it (at
// kit termination) and the next use makes a new one.
CEUCodeToGBK* GetEUCodeToGBK();
void ReleaseEUCodeToGBK();
