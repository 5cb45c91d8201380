/*
 * Parses the sample's text description into a book, insisting on exactly one revision; any failure
 * yields an empty book and a message.
 */
#include "SampleBook.h"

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

}  // namespace lectrarender
