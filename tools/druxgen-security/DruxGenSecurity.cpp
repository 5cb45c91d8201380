#include "DruxGenSecurity.h"

#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/kit/DruxKit.h"
#include "foundation/EosFile.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLSignature.h"

#include <atomic>

namespace druxgen {

namespace {

// The first document of a book file, opened through the kit with its
// editor; closed and released when done.
class SecuredBook {
public:
    ~SecuredBook() { Close(); }

    std::string Open(const std::wstring& path, const wchar_t* password)
    {
        std::string error = OpenOnce(path, password);
        if (!error.empty())
            return error;
        // The save writes binary parts: the container needs the schema of
        // the book's version and subset (which it then embeds in the book).
        int32_t version = 0;
        int32_t subset = 0;
        if (m_fileObject->GetVersion(&version, &subset) != 0)
            return "cannot read the book's version";
        CUnicodeString schema;
        if (m_fileObject->Container == nullptr || m_fileObject->Container->GetSchemaPath(schema) != 0 ||
            schema.IsEmpty() || !EosFileExists(schema.GetBuffer())) {
            // Stored in the book first, which is then opened again.
            Close();
            error = CarryBookSchema(path, version, static_cast<uint32_t>(subset));
            if (!error.empty())
                return error;
            error = OpenOnce(path, password);
            if (!error.empty())
                return error;
        }
        Editor = static_cast<IXEKDocEditor*>(m_document->QueryInterface(kXEKIIDDocEditor));
        return Editor != nullptr ? std::string() : "the document cannot be edited";
    }

    IXEKDocEditor* Editor = nullptr;

private:
    std::string OpenOnce(const std::wstring& path, const wchar_t* password)
    {
        if (DruxKitCreateFile(&m_file) != 0 || m_file == nullptr)
            return "cannot make a package file (is the kit started?)";
        m_fileObject = static_cast<CXPLDRUXFile*>(m_file->QueryInterface(kXEKSelf));
        if (m_file->OpenFile(path.c_str(), 0) != 0 || m_fileObject == nullptr)
            return "cannot open the book";
        const int rc = m_file->OpenDoc(&m_document, 0, password);
        if (rc != 0 || m_document == nullptr)
            return "cannot open the first document (" + std::to_string(rc) + ")";
        return std::string();
    }

    void Close()
    {
        Editor = nullptr;
        if (m_file != nullptr) {
            if (m_document != nullptr)
                m_file->CloseDoc(m_document);
            m_file->Release();
        }
        m_file = nullptr;
        m_fileObject = nullptr;
        m_document = nullptr;
    }

    IXEKDRUXFile* m_file = nullptr;
    CXPLDRUXFile* m_fileObject = nullptr;
    IXEKDoc* m_document = nullptr;
};

// The moment a signing's time stamp is taken at, while it runs.
std::atomic<int64_t> g_signingTime{0};

int64_t SigningTime()
{
    return g_signingTime.load();
}

}  // namespace

std::string ProtectFile(const std::wstring& path, const Protection& protection, int saveMode)
{
    SecuredBook book;
    std::string error = book.Open(path, nullptr);
    if (!error.empty())
        return error;
    IXEKDocEditor* editor = book.Editor;
    if (editor->SetAdminPassword(protection.OwnerPassword.c_str()) != 0 ||
        editor->SetUserPassword(protection.UserPassword.c_str()) != 0)
        return "cannot set the passwords";
    for (const SecuritySegment& segment : protection.Segments) {
        int64_t id = 0;
        int rc = editor->AddSegment(segment.First, segment.Last, &id);
        if (rc != 0)
            return "cannot add a segment (" + std::to_string(rc) + ")";
        for (const std::wstring& component : segment.Components) {
            rc = editor->AddSegmentComponents(id, component.c_str());
            if (rc != 0)
                return "cannot add a component (" + std::to_string(rc) + ")";
        }
        if (segment.PageParts && (rc = editor->AddSegmentComponents(id, nullptr)) != 0)
            return "cannot add the pages' parts (" + std::to_string(rc) + ")";
    }
    for (const SecurityPermission& permission : protection.Permissions) {
        if (editor->SetPermission(permission.Segment, permission.Kind, permission.Bits) != 0)
            return "cannot set a permission";
    }
    const int rc = editor->SaveWithFlags(saveMode == 1 ? 1 : 0, 0, nullptr);
    return rc == 0 ? std::string() : "cannot save the protected book (" + std::to_string(rc) + ")";
}

std::string SignFile(const std::wstring& path, const std::wstring& password, const Signing& signing,
                     int64_t* signatureID)
{
    SecuredBook book;
    std::string error = book.Open(path, password.empty() ? nullptr : password.c_str());
    if (!error.empty())
        return error;
    XPLSignInfo info;
    info.DigestMethod = signing.DigestMethod;
    info.SignatureMethod = signing.SignatureMethod;
    info.PrivateKey = signing.PrivateKey.data();
    info.PrivateKeyLength = static_cast<int64_t>(signing.PrivateKey.size());
    info.Certificate = signing.Certificate.data();
    info.CertificateLength = static_cast<int64_t>(signing.Certificate.size());
    XPLSignatureClock previous = nullptr;
    if (signing.Time != 0) {
        g_signingTime.store(signing.Time);
        previous = XPLSetSignatureClock(&SigningTime);
    }
    uint8_t saved = 0;
    const int rc = book.Editor->Sign(kXPLSignatureBinary, &info, &saved, nullptr);
    if (signing.Time != 0)
        XPLSetSignatureClock(previous);
    if (rc != 0)
        return "cannot sign (" + std::to_string(rc) + ")";
    if (saved != 1)
        return "the signed book was not saved";
    if (signatureID != nullptr) {
        int64_t id = 0;
        int32_t revision = 0;
        int32_t block = 0;
        IXEKDoc* document = static_cast<IXEKDoc*>(book.Editor->QueryInterface(kXEKIIDDoc));
        if (document == nullptr || document->GetNextSignature(0, &id, &revision, &block) != 0)
            return "the signature cannot be found";
        *signatureID = id;
    }
    return std::string();
}

}  // namespace druxgen
