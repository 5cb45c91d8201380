// A helper of the same name whose parameters differ from Piece.cpp's: the
// two are overloads that no call confuses.
#include <string>

namespace {

std::wstring* Piece(int count, wchar_t fill)
{
    return new std::wstring(static_cast<size_t>(count), fill);
}

}  // namespace

std::wstring* MakeCountedPiece()
{
    return Piece(3, L'x');
}
