// Arbitrary bytes as a browser's file name and as a string of the file
// list: a name taken from a path is plain, well-formed UTF-8 and names an
// entry directly in its folder; an escaped string holds no raw quote,
// control character or line separator and reads back as the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FileResource.h"
#include "core/Files.h"

namespace {

// Undoes FileListEscaped as a script's string reader would; nullopt on an
// escape it never writes.
bool Unescaped(std::string_view text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return false;
        c = text[i];
        if (c == '\'' || c == '"' || c == '\\') {
            out += c;
        } else if (c == 'u' && i + 4 < text.size()) {
            unsigned value = 0;
            for (int k = 1; k <= 4; ++k) {
                char h = text[i + k];
                unsigned digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : 16;
                if (digit == 16) return false;
                value = value * 16 + digit;
            }
            i += 4;
            if (value < 0x80) out += static_cast<char>(value);
            else if (value == 0x2028) out += "\xe2\x80\xa8";
            else if (value == 0x2029) out += "\xe2\x80\xa9";
            else return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    if (auto name = ferrylink::FileNameFromPath(input)) {
        if (!plat::fs::isPlainName(*name) || !plat::net::isValidUtf8(*name)) abort();
        if (plat::fs::parent(plat::fs::standardize(plat::fs::join("/docs", *name))) != "/docs") abort();
    }

    std::string escaped = ferrylink::FileListEscaped(input);
    for (size_t i = 0; i < escaped.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(escaped[i]);
        if (c < 0x20 || c == 0x7F) abort();
        if (escaped.compare(i, 3, "\xe2\x80\xa8") == 0 || escaped.compare(i, 3, "\xe2\x80\xa9") == 0) abort();
        if (c == '"' || c == '\'') {
            // Escaped: an odd run of backslashes before it.
            size_t run = 0;
            while (run < i && escaped[i - 1 - run] == '\\') ++run;
            if (run % 2 == 0) abort();
        }
    }
    std::string back;
    if (!Unescaped(escaped, back) || back != input) abort();
    return 0;
}
