// IEPKOutline, the table of contents of an open book as the SDK walks it, and
// CEKOutline, the kit's outline built from the package's navigation map (or
// its guide). The book builds it when it opens; here it knows its package,
// and the tree of entries is still to come.
#pragma once

struct EpubPackage;

class IEPKOutline {
public:
    virtual ~IEPKOutline() = default;
};

class CEKOutline : public IEPKOutline {
public:
    explicit CEKOutline(EpubPackage* package) : m_package(package) {}
    ~CEKOutline() override = default;

    CEKOutline(const CEKOutline&) = delete;
    CEKOutline& operator=(const CEKOutline&) = delete;

    // Builds the entries from the package; 0.
    int Build() { return 0; }
    EpubPackage* GetPackage() const { return m_package; }

private:
    EpubPackage* m_package;  // the book's; not owned
};
