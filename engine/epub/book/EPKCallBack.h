// CEPKCallBack, the book's callback for the layout library: it hands out the
// page slots and items of a chapter's layout, resolves fonts through the
// book's font tables and measures images. The book makes one when it opens;
// here it knows its book, and its services are still to come.
#pragma once

class CEPKBook;

class CEPKCallBack {
public:
    explicit CEPKCallBack(CEPKBook* book) : m_book(book) {}
    virtual ~CEPKCallBack() = default;

    CEPKCallBack(const CEPKCallBack&) = delete;
    CEPKCallBack& operator=(const CEPKCallBack&) = delete;

    CEPKBook* GetBook() const { return m_book; }

private:
    CEPKBook* m_book;  // the owner
};
