// Builds the answers to the web page around an arbitrary title: the call's
// text never holds what could end a string, a line or a script element, and
// its arguments read back (through the platform's JSON reader) as the title
// itself, malformed UTF-8 replaced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Text.h"
#include "shared/BridgeCommandNames.h"
#include "ui/Web.h"

namespace {

std::shared_ptr<plat::Array> FuzzArguments(const app::ScriptCall& call) {
    std::string text = call.text();
    if (text.compare(0, call.function.size() + 1, call.function + "(") != 0 || text.back() != ')') abort();
    if (text.find("</") != std::string::npos || text.find("\u2028") != std::string::npos ||
        text.find("\u2029") != std::string::npos)
        abort();
    for (unsigned char c : text)
        if (c < 0x20) abort();
    std::string inner = text.substr(call.function.size() + 1, text.size() - call.function.size() - 2);
    auto parsed = plat::web::fromJson("[" + inner + "]");
    if (!parsed || !parsed->array()) abort();
    return parsed->array();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string title(reinterpret_cast<const char*>(data), size);
    std::string expected = plat::str::toUtf8(plat::str::fromUtf8(title));
    app::FileInfo book;
    book.BookName = title;
    book.InfoText1 = title;
    book.InfoText3 = title;
    book.CoverPath = title;

    auto one = FuzzArguments(app::BridgeCommandNames::BuildCall7(book));
    auto list = FuzzArguments(app::BridgeCommandNames::BuildCall8(std::vector<app::FileInfo>{book, book}));
    auto error = FuzzArguments(app::BridgeCommandNames::BuildCall22(title, title));
    auto text = FuzzArguments(app::BridgeCommandNames::BuildCall11(title));
    std::vector<plat::Value> got = {one->at(0), one->at(1), list->at(1).array() ? list->at(1).array()->at(1) : plat::Value(),
                                    error->at(0), error->at(1)};
    for (const plat::Value& value : got) {
        // An empty title is a missing value (null) where the builder checks.
        if (expected.empty() ? !(value.isNull() || value.toUtf8().empty()) : value.toUtf8() != expected) abort();
    }
    if (!expected.empty() && text->at(0).toUtf8() != expected) abort();
    return 0;
}
