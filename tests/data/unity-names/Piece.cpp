// A helper that takes a text.
#include <string>

namespace {

std::wstring* Piece(const wchar_t* text)
{
    return new std::wstring(text);
}

}  // namespace

std::wstring* MakePiece()
{
    return Piece(L"abc");
}
