// A helper of the same name whose second parameter has a default: in one
// batch with Piece.cpp, Piece(L"abc") matches both.
#include <string>

namespace {

std::wstring* Piece(const wchar_t* text, int type = 0)
{
    return new std::wstring(text, type >= 0 ? 3 : 0);
}

}  // namespace

std::wstring* MakeTypedPiece()
{
    return Piece(L"abc", 1);
}
