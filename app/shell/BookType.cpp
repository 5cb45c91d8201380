// Book types by extension.
#include "shell/BookType.h"

#include <array>
#include <utility>

#include "core/Files.h"

namespace app::shell {

int32_t BookTypeFromExtension(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, int32_t>, 4> kExtensions = {{
        {"drux", kBookTypeDrux},
        {"txt", kBookTypeText},
        {"epub", kBookTypeEpub},
        {"pdf", kBookTypePdf},
    }};
    const std::string extension = plat::fs::extension(path);
    for (const auto& [text, type] : kExtensions)
        if (extension == text) return type;
    return kBookTypeDrux;
}

}  // namespace app::shell
