// The actions of a DRUX page and its time lines as text: each action with
// its event and its operations (kind and parameters, and for sounds and
// scripts whether their unit was found), then each time line with its
// steps. For `lectra-render --actions` and its tests.
#pragma once

#include <cstdint>
#include <string>

class CXPLPage;
class IXEKDoc;

namespace lectrarender {

// The page's actions and time lines, one line each, after the page is
// loaded with its resources. Nothing named by an action is played, opened
// or run.
std::string DescribePageActions(CXPLPage* page);

// The same for page `pageNumber` of the document: 0, or a code with
// `error` set.
int DescribeDocumentPageActions(IXEKDoc* document, int32_t pageNumber, std::string* out, std::string* error);

// Opens the book (with the password when not empty), describes the page
// and closes it again.
int DescribeBookPageActions(const std::wstring& book, int32_t pageNumber, const std::wstring& password,
                            std::string* out, std::string* error);

}  // namespace lectrarender
