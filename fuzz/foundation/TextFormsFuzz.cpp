// Feeds arbitrary bytes, read as UTF-8 attribute text, to every parser of the
// value text forms, and writes each parsed value back out.
#include "foundation/DKTypes.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Widen byte by byte so every input reaches the parsers, valid UTF-8 or not.
    std::wstring text(data, data + size);
    for (wchar_t& ch : text) {
        if (ch == 0) ch = L' ';
    }
    const wchar_t* w = text.c_str();
    CUnicodeString out;

    __DK_POS pos{};
    if (ParseDKPos(w, &pos)) DKPosToText(pos, out);
    __DK_BOX box{};
    if (ParseDKBox(w, &box)) DKBoxToText(box, out);
    __DK_MATRIX matrix{};
    if (ParseDKMatrix(w, &matrix)) DKMatrixToText(matrix, out);
    DK_CLOCKTIME time{};
    if (ParseDKClockTime(w, &time)) DKClockTimeToText(time, out);
    DK_REPEATCOUNT repeat{};
    if (ParseDKRepeatCount(w, &repeat)) DKRepeatCountToText(repeat, out);
    DK_ARRAY array;
    if (ParseLongArray(w, &array)) LongVectorToText(array, out);

    DoubleToText(out, static_cast<int>(size % 8), ParseDouble(w));
    ParseInt(w);
    ParseLong(w);
    ParseUInt(w);
    ParseBool(w);
    ParseHexByte(w);
    for (int32_t i = 0; i <= static_cast<int32_t>(text.size()) && i < 64; ++i) {
        SkipBlanksW(w, i);
        FindBlank(w, i);
        FindWideDelimiter(w, i);
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    StringToDoubleA(bytes.c_str());

    CUnicodeString escaped(w);
    UnescapeUnicodeText(escaped);
    uint8_t hex[16];
    HexTextToBytes(escaped, hex, sizeof hex);
    return 0;
}
