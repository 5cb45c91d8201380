#include "epub/book/EPKCallBack.h"

#include <memory>

#include "epub/book/EKKeptRecord.h"
#include "epub/book/EPKBook.h"
#include "epub/layout/EPKEPubHelper.h"

void CEPKCallBack::KeepForChapter(const void*, EKKeptObject* record, int32_t chapter)
{
    if (!record)
        return;
    std::unique_ptr<EKKeptObject> owned(record);
    if (chapter >= 1 && size_t(chapter) <= m_book->m_chapterKept.size())
        m_book->m_chapterKept[size_t(chapter) - 1].objects.push_back(std::move(owned));
    else
        m_book->m_bookKept.objects.push_back(std::move(owned));
}

IHTMLBlockProcessor* CEPKCallBack::CreateBlockProcessor(void* userData, ContentCallback callback)
{
    CEPKEPubHelper* helper = m_book->GetHelper();
    return helper ? helper->CreateBlockProcessor(userData, callback) : nullptr;
}

void CEPKCallBack::DestroyBlockProcessor(IHTMLBlockProcessor* processor)
{
    if (CEPKEPubHelper* helper = m_book->GetHelper())
        helper->DestroyBlockProcessor(processor);
}

int64_t CEPKCallBack::GetFont(EKFontReference* reference, const EKStyle*, int32_t, bool)
{
    if (reference) {
        reference->kind = kFontByHandle;
        reference->record = nullptr;
    }
    return 0;
}
