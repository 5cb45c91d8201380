#include "epub/book/EPKChapter.h"

#include "epub/book/EPKBook.h"
#include "epub/package/EpubPackage.h"

int CEPKChapter::EnsureParsed()
{
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    const int rc = m_book->ParseChapter(m_number, nullptr);
    if (rc != 0)
        return rc;
    // The spine position now draws on the record's content: a second
    // position of the same document must not free it.
    EpubPackageSetChapterInUse(m_book->GetPackage(), m_number, true);
    m_holdsContent = true;
    return 0;
}

void CEPKChapter::Release(bool keepParsed)
{
    if (!m_holdsContent)
        return;
    EpubPackageSetChapterInUse(m_book->GetPackage(), m_number, false);
    m_holdsContent = false;
    if (!keepParsed)
        m_book->ReleaseParsedContent(m_number);
}

const EKChapterContent* CEPKChapter::GetContent() const
{
    EpubPackage* package = m_book->GetPackage();
    if (!m_holdsContent || !package || m_number < 1 || static_cast<size_t>(m_number) > package->spine.size())
        return nullptr;
    return package->spine[static_cast<size_t>(m_number) - 1]->content;
}
