// Book types by extension.
#include "shell/BookType.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/Files.h"

namespace app::shell {

namespace {

std::optional<int32_t> KnownBookType(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, int32_t>, 4> kExtensions = {{
        {"drux", kBookTypeDrux},
        {"txt", kBookTypeText},
        {"epub", kBookTypeEpub},
        {"pdf", kBookTypePdf},
    }};
    std::string extension = plat::fs::extension(path);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [text, type] : kExtensions)
        if (extension == text) return type;
    return std::nullopt;
}

}  // namespace

int32_t BookTypeFromExtension(std::string_view path) { return KnownBookType(path).value_or(kBookTypeDrux); }

bool IsBookFileName(std::string_view name) { return KnownBookType(name).has_value(); }

}  // namespace app::shell
