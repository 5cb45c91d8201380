#include "epub/book/EPKBook.h"

CEPKBook::CEPKBook(const wchar_t* path)
{
    WideStrDup(&m_path, path);
}

CEPKBook::~CEPKBook()
{
    delete[] m_path;
}
