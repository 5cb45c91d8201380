// Lays out one chapter whose style sheet, and optionally body, come from the
// input: the hostile values of CSS (lengths, percentages, nesting and counts
// of elements) meet the chapter layout as a reader meets them. The bytes
// before the first NUL are the style sheet; those after it, when there is
// one, replace the default body, whose elements carry the classes a to f.
// The book is opened on a small page, its first page drawn, its pages
// counted and its last page drawn. The kit is started once; the book goes
// into a file of a private folder, which is removed at exit.
#include <cstdint>
#include <string>

#include "EpubKitFuzzState.h"
#include "OneChapterBook.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"

namespace {

// Blocks, lists, inline runs, a rule, a table and ruby, nested a few deep,
// for the style sheet's selectors to meet.
constexpr char kDefaultBody[] =
    "<h1 class=\"a\">Title</h1>"
    "<div class=\"b\"><p class=\"c\">One <span class=\"d\">two</span> three<br/>four</p>"
    "<div class=\"e\"><p class=\"f\">Five six seven eight nine ten.</p></div></div>"
    "<hr class=\"a\"/>"
    "<ul class=\"b\"><li class=\"c\">item</li><li class=\"d\">item two</li></ul>"
    "<ol class=\"e\"><li>first</li><li class=\"f\">second</li></ol>"
    "<table class=\"a\"><tr><td class=\"b\">cell</td><td class=\"c\">cell</td></tr></table>"
    "<p class=\"d\"><ruby>\xE6\xBC\xA2<rt>kan</rt></ruby> and <em class=\"e\">more</em> text.</p>"
    "<blockquote class=\"f\"><p>Quoted.</p></blockquote>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EpubKitFuzzState& state = EpubKitFuzzState::Get();
    if (!state.Ready())
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string css = input.substr(0, split);
    const std::string body = split == std::string::npos ? std::string(kDefaultBody) : input.substr(split + 1);
    lectraepub::EpubDocument document;
    if (!state.Open(lectraepub::OneChapterBook(css, body), document))
        return 0;
    lectraepub::PageBitmap first;
    document.RenderPage(1, 1, &first);
    IEPKChapter* chapter = document.Book()->GetChapter(1);
    int32_t count = 0;
    if (!chapter || chapter->CountPages(&count) != 0 || count < 1)
        return 0;
    lectraepub::PageBitmap last;
    document.RenderPage(1, count, &last);
    return 0;
}
