// CEPKEPubHelper, the book's access to the text block layout library: the
// block processors that break a chapter's runs into lines, the choice of a
// font name for a run and the natural size of images. The book makes it over
// its font engine when it opens; here it holds the engine, and its layout
// services are still to come.
#pragma once

class CEPKMPFontEngine;

class CEPKEPubHelper {
public:
    explicit CEPKEPubHelper(CEPKMPFontEngine* fontEngine) : m_fontEngine(fontEngine) {}
    virtual ~CEPKEPubHelper() = default;

    CEPKEPubHelper(const CEPKEPubHelper&) = delete;
    CEPKEPubHelper& operator=(const CEPKEPubHelper&) = delete;

    // Makes the helper's layout objects: 0, or a failure code.
    int Create();
    CEPKMPFontEngine* GetFontEngine() const { return m_fontEngine; }

private:
    CEPKMPFontEngine* m_fontEngine;  // the book's; not owned
};
