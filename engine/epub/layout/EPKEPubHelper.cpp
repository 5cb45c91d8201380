#include "epub/layout/EPKEPubHelper.h"

#include <new>

#include "epub/book/EpubKit.h"
#include "epub/render/EPKMPFontEngine.h"
#include "foundation/UnicodeString.h"
#include "reflow/HTMLBlockProcessor.h"
#include "reflow/TextServices.h"
#include "render/DecoderStream.h"
#include "render/FontManager.h"
#include "render/ImageDecoder.h"
#include "render/InstalledFonts.h"
#include "render/RenderBitmap.h"

int CreateEPubHelper(CEPKMPFontEngine* fontEngine, CEPKEPubHelper** helper)
{
    if (!helper)
        return kEPKHelperBadArgument;
    *helper = new (std::nothrow) CEPKEPubHelper(fontEngine);
    return *helper ? 0 : int(kEPKHelperNoMemory);
}

int DestroyEPubHelper(CEPKEPubHelper* helper)
{
    if (!helper)
        return kEPKHelperBadArgument;
    delete helper;
    return 0;
}

int CEPKEPubHelper::Create()
{
    return 0;
}

IHTMLBlockProcessor* CEPKEPubHelper::CreateBlockProcessor(void* userData, ContentCallback callback)
{
    if (!m_fontEngine)
        return nullptr;
    // The layout sets the real rectangle before every layout.
    auto* processor = new (std::nothrow) CHTMLBlockProcessor(__MP_BOX{0, 0, 0, 0});
    if (!processor)
        return nullptr;
    if (!processor->BindFonts(m_fontEngine, kVeskUnitPixel, int32_t(m_fontEngine->GetResolution()))) {
        delete processor;
        return nullptr;
    }
    processor->SetCallback(userData, callback);
    return processor;
}

void CEPKEPubHelper::DestroyBlockProcessor(IHTMLBlockProcessor* processor)
{
    delete static_cast<CHTMLBlockProcessor*>(processor);
}

const wchar_t* CEPKEPubHelper::ChooseFontName(const wchar_t* const* names, int32_t count,
                                              int32_t charset)
{
    CFontManager* manager = EpubKitGetFontManager();
    if (!manager)
        return nullptr;
    auto hasFile = [manager](const wchar_t* name) {
        CUnicodeString path;
        return name && *name && manager->GetFontPath(name, path, nullptr) && !path.IsEmpty();
    };
    // A family the font manager does not know may be installed on the
    // machine; the first of the list that is found either way is taken.
    auto installed = [](const wchar_t* name) {
        installedfonts::Face face;
        return name && *name && installedfonts::FindStyledFace(name, false, false, &face);
    };
    if (names && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (hasFile(names[i]) || installed(names[i]))
                return names[i];
        }
        // A candidate such as "Serif Family Pro" that contains a known
        // family's name is answered as written.
        for (int32_t i = 0; i < count; ++i) {
            if (!names[i] || !*names[i])
                continue;
            CUnicodeString family;
            if (manager->FindFontInName(CUnicodeString(names[i]), family) && hasFile(family.GetBuffer()))
                return names[i];
        }
    }
    return manager->GetDefaultFontName(uint32_t(charset));
}

int32_t CEPKEPubHelper::GetImageSize(CDecoderStream* stream, int32_t* width, int32_t* height)
{
    if (!stream || !stream->Rewind())
        return 1;
    // The header gives the size; the pixels are not needed for it.
    CRenderBitmap bitmap;
    if (!DecodeImageStream(*stream, bitmap, kDecodeBounds, ImageSampling{}))
        return 1;
    if (width)
        *width = bitmap.Width();
    if (height)
        *height = bitmap.Height();
    return 0;
}
