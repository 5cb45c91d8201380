#include "SampleBook.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lectrarender {

druxgen::Book SampleBook(std::string* error)
{
    std::vector<druxgen::Book> states;
    std::string why = druxgen::Parse(SampleBookText(), states);
    if (why.empty() && states.size() != 1)
        why = "the description holds more than one revision";
    if (error != nullptr)
        *error = why;
    return why.empty() ? states.front() : druxgen::Book();
}

druxgen::Book RepeatedSampleBook(int pages)
{
    druxgen::Book book = SampleBook();
    if (book.Documents.empty() || book.Documents[0].Pages.Children.empty() || book.Pages.empty())
        return book;
    druxgen::Document& document = book.Documents[0];
    // Only page 1 is kept; the sample's own later pages are dropped, so
    // every page draws what page 1 draws.
    document.Pages.Children.resize(1);
    book.Pages.resize(1);
    for (int n = 2; n <= pages; ++n) {
        druxgen::PageNode node = document.Pages.Children[0];
        node.ID = std::to_wstring(1000 + n);
        node.BaseLoc = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back(node);
        druxgen::Page page = book.Pages[0];
        page.Path = L"Doc_1/" + node.BaseLoc;
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(std::max(pages, 1));
    return book;
}

}  // namespace lectrarender
