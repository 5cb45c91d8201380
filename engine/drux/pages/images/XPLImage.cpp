#include "drux/pages/images/XPLImage.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/images/XPLImageEditor.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"

#include <cstring>
#include <memory>

namespace {

// The extension of a path (what follows the last "." of its file name),
// as a file record names its data.
void SetExtension(XPLFileData* data, const CUnicodeString& path)
{
    const wchar_t* name = XPLFileNameOf(path);
    const wchar_t* dot = name != nullptr ? std::wcsrchr(name, L'.') : nullptr;
    data->SetName(dot != nullptr ? dot + 1 : L"");
}

}  // namespace

CXPLImage::~CXPLImage()
{
    delete Substitution;
    Substitution = nullptr;
    LocalFile = CUnicodeString();
    ReleaseCachedStream();
}

CXPLEditorObject* CXPLImage::GetEditor()
{
    return EnsureEditor<CXPLImageEditor>(this);
}

void* CXPLImage::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDImageEditor: {
        auto* editor = dynamic_cast<CXPLImageEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKImageEditor*>(editor) : nullptr;
    }
    case kXEKIIDImage:
        return static_cast<IXEKImage*>(this);
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

bool CXPLImage::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, UnitWidth, UnitHeight};
    return true;
}

void CXPLImage::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    CXPLGraphicUnit::CollectPartPaths(paths);
    if (Substitution != nullptr && !Substitution->GetPath().IsEmpty())
        paths.push_back(Substitution->GetPath());
    if (Data.Data != nullptr && Data.Data->GetKind() == kXPLImageDataFile) {
        const CUnicodeString& path = static_cast<CXPLImageFileData*>(Data.Data)->File.GetPath();
        if (!path.IsEmpty())
            paths.push_back(path);
    }
}

int CXPLImage::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr || collection->Resource == nullptr)
        return 5;
    Resource = collection->Resource;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (Width < 0 || Height < 0) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLImageBadSize, ID);
        return kXPLImageBadSize;
    }
    for (double* side : {&UnitWidth, &UnitHeight}) {
        if (*side <= 0) {
            if (log != nullptr)
                log->AddNoticeNumber(kXPLImageBadUnitSize, ID);
            *side = 1.0;
        }
    }
    if (Data.Data == nullptr || Data.Data->Bind(Resource, this) != 0) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLImageBadData, ID);
        return kXPLImageBadData;
    }
    if (Substitution != nullptr) {
        Substitution->SetOwner(this);
        Substitution->MakePathAbsolute(Resource->GetBaseLoc());
    }
    return ResolveResources(collection);
}

CUnicodeString CXPLImage::GetReplacingFile() const
{
    if (Data.Data == nullptr || Data.Data->GetKind() != kXPLImageDataFile)
        return CUnicodeString();
    const CXPLContainerFile& file = static_cast<CXPLImageFileData*>(Data.Data)->File;
    if (!file.HasEditor())
        return CUnicodeString();
    return static_cast<const CXPLContainerFileEditor*>(file.Editor)->SourceFile;
}

void CXPLImage::ReleaseCachedStream()
{
    if (m_cachedStream != nullptr)
        ReleaseEosStream(&m_cachedStream);
    m_bitmapHeader = nullptr;
    m_bitmapPixels = nullptr;
    m_bitmapLength = 0;
}

void CXPLImage::DrawPicture(ICPKOutputSystem* output, const __DK_MATRIX& ctm)
{
    IDKOutputImage* image = nullptr;
    if (!LocalFile.IsEmpty()) {
        image = output->CreateImageFromFile(LocalFile.GetBuffer());
    } else if (m_cachedStream != nullptr) {
        m_cachedStream->Rewind();
        image = output->CreateImageFromStream(m_cachedStream);
    } else if (m_bitmapHeader != nullptr && m_bitmapPixels != nullptr) {
        const auto* info = reinterpret_cast<const DKBitmapInfoHeader*>(m_bitmapHeader->Bytes.data());
        image = output->CreateImageFromDIBEx(info, m_bitmapPixels, m_bitmapLength, nullptr, &ctm);
    }
    if (image == nullptr)
        return;
    const __DK_BOX box{0, 0, UnitWidth, UnitHeight};
    output->DrawImage(image, &box, &ctm, Alpha);
    output->ReleaseObject(image);
}

void CXPLImage::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    if (output == nullptr || Invisible || Data.Data == nullptr)
        return;
    if (!LocalFile.IsEmpty() || m_cachedStream != nullptr || (m_bitmapHeader != nullptr && m_bitmapPixels != nullptr)) {
        DrawPicture(output, ctm);
        return;
    }
    if (Data.Data->GetKind() == kXPLImageDataFile) {
        LocalFile = GetReplacingFile();
        if (!LocalFile.IsEmpty()) {
            DrawPicture(output, ctm);
            return;
        }
        const CUnicodeString& path = static_cast<CXPLImageFileData*>(Data.Data)->File.GetPath();
        if (path.IsEmpty() || Context == nullptr)
            return;
        IEosStream* stream = nullptr;
        const XPLCryptInfo crypt = Context->GetPartCryptInfo(0, path, ReadSegmentID);
        if (Context->OpenPartStream(path, crypt, &stream) != 0 || stream == nullptr)
            return;
        if (stream->IsRandomAccess()) {
            // File and memory streams are read where they lie.
            IDKOutputImage* image = output->CreateImageFromStream(stream);
            stream->Close();
            if (image != nullptr) {
                const __DK_BOX box{0, 0, UnitWidth, UnitHeight};
                output->DrawImage(image, &box, &ctm, Alpha);
                output->ReleaseObject(image);
            }
            return;
        }
        // A decoding stream is read once into memory; a small copy is kept
        // for the next drawing.
        if (stream->Open(kEosModeRead) != kEosOK)
            return;
        IEosStream* copy = CopyEosStreamToMemory(stream);
        stream->Close();
        if (copy == nullptr)
            return;
        m_cachedStream = copy;
        DrawPicture(output, ctm);
        const int64_t size = m_cachedStream->GetLength();
        if (size < 1 || size > kXPLImageMaxCachedStream)
            ReleaseCachedStream();
        return;
    }
    if (Data.Data->GetKind() != kXPLImageDataTiny)
        return;
    auto* tiny = static_cast<CXPLTinyImageData*>(Data.Data);
    int32_t kind = kXPLPieceNone;
    if (tiny->Decode(&kind) != 0)
        return;
    uint8_t* buffer = nullptr;
    uint64_t length = 0;
    int rc = 1;
    if (kind == kXPLPiecePng && tiny->Png != nullptr && tiny->EntryBytes != nullptr) {
        PngReassemble reassembler(tiny->Png.get(), tiny->EntryBytes);
        rc = reassembler.Reassemble(&buffer, &length);
    } else if (kind == kXPLPieceJpeg && tiny->Jpeg != nullptr && tiny->EntryBytes != nullptr) {
        JpegReassemble reassembler(tiny->Jpeg.get(), tiny->EntryBytes);
        rc = reassembler.Reassemble(&buffer, &length);
    } else if (kind == kXPLPieceBitmap && tiny->Header != nullptr && tiny->EntryBytes != nullptr) {
        BmpReassemble reassembler(tiny->Header.get(), tiny->EntryBytes, tiny->EntryLength);
        rc = reassembler.Reassemble(&buffer, &length);
        // Later drawings use the header and rows as they are, but only when
        // the rows were all there.
        if (rc == 0) {
            m_bitmapHeader = tiny->Header.get();
            m_bitmapPixels = tiny->EntryBytes;
            m_bitmapLength = tiny->EntryLength;
        }
    } else {
        DrawPicture(output, ctm);
        return;
    }
    std::unique_ptr<uint8_t[]> owned(buffer);
    if (rc != 0 || buffer == nullptr)
        return;
    EosMemoryStreamParam param{buffer, static_cast<int64_t>(length), static_cast<int64_t>(length)};
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindMemory, &param, kEosModeNone) != kEosOK || stream == nullptr)
        return;
    // The rebuilt file is drawn from its stream, which goes with the buffer;
    // the bitmap pointers stay for the next drawing.
    const XPLBitmapHeader* header = m_bitmapHeader;
    const uint8_t* pixels = m_bitmapPixels;
    const uint64_t pixelLength = m_bitmapLength;
    m_cachedStream = stream;
    DrawPicture(output, ctm);
    ReleaseEosStream(&m_cachedStream);
    m_bitmapHeader = header;
    m_bitmapPixels = pixels;
    m_bitmapLength = pixelLength;
}

int CXPLImage::GetImageData(XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    if (Data.Data == nullptr)
        return kXPLImageNoData;
    data->Clear();
    data->SetName(L"");
    if (Data.Data->GetKind() == kXPLImageDataFile) {
        CUnicodeString source = GetReplacingFile();
        if (source.IsEmpty()) {
            const CUnicodeString& path = static_cast<CXPLImageFileData*>(Data.Data)->File.GetPath();
            if (path.IsEmpty())
                return kXPLImageNoPartPath;
            const XPLCryptInfo crypt =
                Context != nullptr ? Context->GetPartCryptInfo(0, path, ReadSegmentID) : XPLCryptInfo();
            const int rc = XPLGetPartInfo(Context, path, crypt, data);
            if (rc != 0)
                return EosSiteCode(rc, kXPLImagePartRead);
            SetExtension(data, path);
            return 0;
        }
        const int rc = XPLGetFileInfo(source, data);
        if (rc != 0)
            return EosSiteCode(rc, kXPLImageFileRead);
        SetExtension(data, source);
        return 0;
    }
    if (Data.Data->GetKind() == kXPLImageDataTiny) {
        uint8_t* bytes = nullptr;
        uint64_t length = 0;
        const int rc = Data.Data->GetBitmapFile(&bytes, &length);
        if (rc != 0 || bytes == nullptr || length < 1) {
            delete[] bytes;
            return kXPLImageNoBitmap;
        }
        data->Adopt(bytes, static_cast<int64_t>(length));
        data->SetName(L"bmp");
        return 0;
    }
    return kXPLImageBadKind;
}

void CXPLImage::ReleaseImageData(XPLFileData* data)
{
    if (data != nullptr)
        data->Clear();
}

int CXPLImage::GetSubstitutionData(XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    if (Substitution == nullptr)
        return kXPLImageNoSubstitution;
    const XPLCryptInfo crypt = Context != nullptr ? Context->GetDocumentCryptInfo() : XPLCryptInfo();
    return EosSiteCode(Substitution->ReadData(crypt, data), kXPLImageSubstitutionRead);
}

void CXPLImage::ReleaseSubstitutionData(XPLFileData* data)
{
    if (data != nullptr)
        data->Clear();
}
