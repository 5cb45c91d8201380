// SLTextRun, one record of a page's text stream: what the text-stream pass
// of the content interpreter hands over for each shown string (the font's
// names, size and colours, the run's box and text, and a record for every
// glyph). Strings a run may lack are optional.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SLTextGlyph {
    int32_t code = 0;
    std::vector<uint32_t> unicode;
    std::optional<std::wstring> name;  // the glyph name
    double origin[2] = {0, 0};         // device space
    double box[4] = {0, 0, 0, 0};      // device space: left, top, right, bottom
    // Thousandths of a text-space unit.
    int32_t width = 0;
    int32_t verticalDisplacement = 0;
    int32_t verticalOrigin[2] = {0, 0};
};

struct SLTextRun {
    std::optional<std::wstring> baseFontStripped;
    std::optional<std::wstring> baseFont;
    std::optional<std::wstring> encodingName;
    std::optional<std::wstring> text;
    std::optional<std::string> resourceName;  // the font's name in the resources
    int32_t charset = 0;
    bool vertical = false;
    bool embedded = false;
    double fontSize = 0;
    double horizontalScale = 100;
    int32_t fillRGB[3] = {0, 0, 0};    // components x 255
    int32_t strokeRGB[3] = {0, 0, 0};
    int32_t fillColor = 0;             // red + green x 256 + blue x 65536
    double lineWidth = 0;
    int32_t renderMode = 0;
    // Grown from an empty box whose minimums start at 9999 and maximums at 0:
    // left, top, right, bottom in device space.
    double box[4] = {9999, 9999, 0, 0};
    std::vector<SLTextGlyph> glyphs;
};
