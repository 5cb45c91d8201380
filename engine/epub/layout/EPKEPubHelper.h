// CEPKEPubHelper, the book's access to the text block layout library: the
// block processors that break a chapter's runs into lines (measuring with
// the book's font engine), the choice of a font name for a run through the
// kit's font manager, and the natural size of images. The book makes it over
// its font engine when it opens and deletes it when it closes; it owns
// nothing.
#pragma once

#include "epub/layout/IEPKEPubHelper.h"

class CEPKEPubHelper : public IEPKEPubHelper {
public:
    explicit CEPKEPubHelper(CEPKMPFontEngine* fontEngine) : m_fontEngine(fontEngine) {}
    ~CEPKEPubHelper() override = default;

    CEPKEPubHelper(const CEPKEPubHelper&) = delete;
    CEPKEPubHelper& operator=(const CEPKEPubHelper&) = delete;

    // Readies the helper for the book: 0.
    int Create();

    IHTMLBlockProcessor* CreateBlockProcessor(void* userData, ContentCallback callback) override;
    void DestroyBlockProcessor(IHTMLBlockProcessor* processor) override;
    CEPKMPFontEngine* GetFontEngine() const override { return m_fontEngine; }
    const wchar_t* ChooseFontName(const wchar_t* const* names, int32_t count,
                                  int32_t charset) override;
    int32_t GetImageSize(CDecoderStream* stream, int32_t* width, int32_t* height) override;

private:
    CEPKMPFontEngine* m_fontEngine;  // the book's; not owned
};

// Result codes of the helper's maker and destroyer.
enum : int {
    kEPKHelperBadArgument = 5,
    kEPKHelperNoMemory = 1,
};

// Makes a helper over the book's font engine into *helper: 0, 5 without an
// out pointer, 1 when memory runs out.
int CreateEPubHelper(CEPKMPFontEngine* fontEngine, CEPKEPubHelper** helper);
// Deletes a helper made by CreateEPubHelper: 0, or 5 for null.
int DestroyEPubHelper(CEPKEPubHelper* helper);
