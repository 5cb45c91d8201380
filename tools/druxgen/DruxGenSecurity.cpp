/*
 * Opens a finished book through the kit and rewrites it, either encrypted under passwords and
 * permissions or signed as a further revision. Both operations hold a SecuredBook, whose
 * destructor closes the document and releases the file on every return path, and both make their
 * edits on the pending descriptor it hands out. Order matters: protecting reads the plain bytes
 * before security is edited and writes them back after the security part, while signing fixes the
 * revision number and the digest before the signature is added. Both finish in Save, and errors
 * travel back as text, with an empty string for success.
 */
#include "DruxGenSecurity.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/text/XPLFileInfo.h"
#include "package/xda/XDAContainer.h"
#include "security/crypto/XSLDigester.h"
#include "security/model/XPLSecurity.h"
#include "security/model/XPLSecurityEditor.h"
#include "security/model/XPLSignature.h"

#include <memory>

namespace druxgen {

namespace {

constexpr int kSecuredPartEncoding = 2;  // deflated
constexpr int32_t kSecuredDigestSHA1 = 2;
constexpr int32_t kSecuredCipherAES128CTR = 4;

// The first document of a book file, opened through the kit; closed and
// released when done.
class SecuredBook {
public:
    // The document is closed through the file, so it has to go before the file is released. After
    // a failed Open either pointer may still be null, which is why each is tested.
    ~SecuredBook()
    {
        if (m_file != nullptr) {
            if (m_document != nullptr)
                m_file->CloseDoc(m_document);
            m_file->Release();
        }
    }

    std::string Open(const std::wstring& path, const wchar_t* password)
    {
        if (DruxKitCreateFile(&m_file) != 0 || m_file == nullptr)
            return "cannot make a package file (is the kit started?)";
        if (m_file->OpenFile(path.c_str(), 0) != 0)
            return "cannot open the book";
        // The kit returns interfaces; asking for kXEKSelf gives the concrete class, whose fields
        // the other methods need. Only m_file and m_document are given back in the destructor, so
        // File, Document and Context must not be used after this object is gone.
        File = static_cast<CXPLDRUXFile*>(m_file->QueryInterface(kXEKSelf));
        const int rc = m_file->OpenDoc(&m_document, 0, password);
        if (rc != 0 || m_document == nullptr)
            return "cannot open the first document (" + std::to_string(rc) + ")";
        Document = static_cast<CXPLDocument*>(m_document->QueryInterface(kXEKSelf));
        // These pointers are tested once here, and the other methods then use them unchecked. Call
        // those only after Open has returned an empty string.
        if (File == nullptr || Document == nullptr || Document->Context == nullptr || File->MainEntry == nullptr)
            return "the book has no document model";
        Context = Document->Context;
        return std::string();
    }

    CXPLMainEntryEditor* EntryEditor() const
    {
        return static_cast<CXPLMainEntryEditor*>(File->MainEntry->GetEditor());
    }

    // The folder of the document part, ending in "/".
    std::wstring Folder() const
    {
        // "/Doc_1/Document.xml" gives "/Doc_1/", the slash being kept by the + 1; a path with no
        // slash gives "/".
        const std::wstring part = Document->PartPath.GetBuffer();
        const size_t slash = part.rfind(L'/');
        return slash == std::wstring::npos ? std::wstring(L"/") : part.substr(0, slash + 1);
    }

    // The document's descriptor, made (unprotected, "SHA-1" and
    // "AES-128-CTR", full access) when it has none; then the pending copy
    // that edits go to, and its editor.
    std::string PendingSecurity(CXPLSecurity** pending, CXPLSecurityEditor** pendingEditor)
    {
        *pending = nullptr;
        *pendingEditor = nullptr;
        // A descriptor that is already there is kept, so signing a protected book works on its
        // existing security and the defaults below are not applied.
        CXPLSecurity* security = Context->Security;
        if (security == nullptr) {
            const CXPLDocBody* body = File->MainEntry->GetDocBody(0);
            if (body == nullptr || body->DocInfo == nullptr)
                return "the document has no information";
            // An ID of 0 is replaced by 1, so the new descriptor never carries 0.
            int64_t id = Context->NextUnitID();
            if (id == 0)
                id = 1;
            security = new CXPLSecurity(Context, CUnicodeString((Folder() + L"Sec.xml").c_str()), body->DocInfo->DocID,
                                        id, kXPLAccessOwner);
            auto* made = static_cast<CXPLSecurityEditor*>(security->GetEditor());
            // Until the main entry has accepted the descriptor, this function owns it, so both
            // failure paths delete it. Once Context->Security points to it, nothing here may
            // delete it.
            if (made == nullptr || made->SetDigestMethod(kSecuredDigestSHA1) != 0 ||
                made->SetEncryptMethod(kSecuredCipherAES128CTR) != 0) {
                delete security;
                return "cannot make a security descriptor";
            }
            CXPLMainEntryEditor* entry = EntryEditor();
            if (entry == nullptr || entry->SetDocBodySecurity(0, security) != 0) {
                delete security;
                return "cannot give the document its descriptor";
            }
            Context->Security = security;
        }
        auto* editor = static_cast<CXPLSecurityEditor*>(security->GetEditor());
        if (editor == nullptr)
            return "the descriptor cannot be edited";
        // BeginEdit has to precede GetSecurity, which is then asked for the pending copy. The
        // editor used here belongs to the descriptor in force and is not handed to the caller,
        // whose edits must go through the pending one.
        const int rc = editor->BeginEdit();
        if (rc != 0)
            return "the security cannot be edited (" + std::to_string(rc) + ")";
        *pending = Context->GetSecurity();
        if (*pending == nullptr)
            return "no pending descriptor";
        *pendingEditor = static_cast<CXPLSecurityEditor*>((*pending)->GetEditor());
        // *pending can be set even when this returns an error, so callers use the two results only
        // after an empty message.
        return *pendingEditor != nullptr ? std::string() : "the pending descriptor cannot be edited";
    }

    // Writes the main entry and saves the package.
    std::string Save(int saveMode)
    {
        CXPLMainEntryEditor* entry = EntryEditor();
        if (entry == nullptr)
            return "the main entry cannot be edited";
        // Marked by hand, so the entry counts as modified whichever edits came before.
        entry->Guard.MarkModified(entry);
        if (entry->Save(File->Container, false, 0, 0) != 0)
            return "cannot write the main entry";
        // The container is saved last because the main entry has just been written into it; the
        // other way round, the saved package would lack the new entry.
        if (File->Container->Save(saveMode, 0) != 0)
            return "cannot save the package";
        return std::string();
    }

    CXPLDRUXFile* File = nullptr;
    CXPLDocument* Document = nullptr;
    CXPLDocContext* Context = nullptr;

private:
    IXEKDRUXFile* m_file = nullptr;
    IXEKDoc* m_document = nullptr;
};

// One part held in memory between its plain reading and its encrypted writing. Document, Page and
// NamedBy decide which key it gets: the document part sets the first, a page part has Page above
// 0, and the remaining parts use NamedBy.
struct PlainPart {
    CUnicodeString Path;
    int32_t Page = 0;        // the page of a page part
    int32_t NamedBy = 0;     // the page that names another part
    bool Document = false;   // the document part
    std::vector<uint8_t> Bytes;
};

std::string ReadPlain(CXPLDocContext* context, PlainPart& part)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    // The default XPLCryptInfo is passed because the part is still plain and needs no key. The
    // returned buffer belongs to this function, which copies it and then frees it with delete[].
    if (context->ReadPartBytes(part.Path, XPLCryptInfo(), &bytes, &size, true) != 0)
        return "cannot read a part to protect";
    part.Bytes.assign(bytes, bytes + size);
    delete[] bytes;
    return std::string();
}

}  // namespace

std::string ProtectFile(const std::wstring& path, const Protection& protection, int saveMode)
{
    SecuredBook book;
    // No password is passed, so the book must be one that opens without any.
    std::string error = book.Open(path, nullptr);
    if (!error.empty())
        return error;
    CXPLDocument* document = book.Document;
    CXPLDocContext* context = book.Context;

    // The parts to encrypt, read while they are plain.
    std::vector<PlainPart> parts;
    parts.push_back({document->PartPath, 0, 0, true, {}});
    // Index 0 of PagePaths is skipped and the index serves as the page number: a size of 4 gives
    // pages 1, 2 and 3.
    for (size_t n = 1; n < document->PagePaths.size(); ++n)
        parts.push_back({document->PagePaths[n], static_cast<int32_t>(n), 0, false, {}});
    for (const auto& [partPath, page] : protection.Parts)
        parts.push_back({CUnicodeString(partPath.c_str()), 0, page, false, {}});
    // All parts are read before anything is edited, so an unreadable one ends the run with the
    // book's security untouched.
    for (PlainPart& part : parts) {
        error = ReadPlain(context, part);
        if (!error.empty())
            return error;
    }

    CXPLSecurity* pending = nullptr;
    CXPLSecurityEditor* editor = nullptr;
    error = book.PendingSecurity(&pending, &editor);
    if (!error.empty())
        return error;
    if (editor->SetAdminPassword(protection.OwnerPassword.c_str()) != 0 ||
        editor->SetUserPassword(protection.UserPassword.c_str()) != 0)
        return "cannot set the passwords";
    // Components are attached under the ID that AddSegment returns, not under a number counted
    // here.
    for (const SecuritySegment& segment : protection.Segments) {
        int64_t id = 0;
        if (editor->AddSegment(segment.First, segment.Last, &id) != 0)
            return "cannot add a segment";
        for (const std::wstring& component : segment.Components) {
            if (editor->AddComponent(id, CUnicodeString(component.c_str())) != 0)
                return "cannot add a component";
        }
    }
    // Permissions name segments by ID, so they come after the segments have been added.
    for (const SecurityPermission& permission : protection.Permissions) {
        if (editor->SetPermission(permission.Segment, permission.Kind, permission.Bits) != 0)
            return "cannot set a permission";
    }
    // The security part is written ahead of the encrypted parts; if that fails, no part has been
    // rewritten yet.
    int rc = editor->SavePart(saveMode, context->Version);
    if (rc != 0)
        return "cannot write the security part (" + std::to_string(rc) + ")";

    // Each part again, under the key the reader will read it with.
    for (const PlainPart& part : parts) {
        // The key depends on the kind of part. Page 3 asks with page 3, no path and segment 0; a
        // font named by page 3 asks with page 0, its own path and the segment ID of page 3; a part
        // with NamedBy 0 asks with segment 0.
        XPLCryptInfo crypt;
        if (part.Document)
            crypt = context->GetSaveCryptInfo();
        else if (part.Page > 0)
            crypt = context->GetSavePartCryptInfo(part.Page, CUnicodeString(), 0);
        else
            crypt = context->GetSavePartCryptInfo(
                0, part.Path, part.NamedBy > 0 ? pending->GetSegmentIDOfPage(part.NamedBy) : 0);
        // Stopping here keeps a part from being written back without encryption while the call
        // reports success.
        if (!crypt.HasKey())
            return "no key for a part";
        if (context->WritePartBytes(part.Path, part.Bytes.data(), static_cast<int64_t>(part.Bytes.size()), crypt,
                                    kSecuredPartEncoding) != 0)
            return "cannot write an encrypted part";
    }
    return book.Save(saveMode);
}

std::string SignFile(const std::wstring& path, const std::wstring& password, const Signing& signing)
{
    SecuredBook book;
    std::string error = book.Open(path, password.c_str());
    if (!error.empty())
        return error;
    CXPLDocContext* context = book.Context;
    CXPLSecurity* pending = nullptr;
    CXPLSecurityEditor* editor = nullptr;
    error = book.PendingSecurity(&pending, &editor);
    if (!error.empty())
        return error;

    // The new revision is paired with the block that the save makes.
    CXPLDocBody* body = book.File->MainEntry->GetDocBody(0);
    // A document without a revision track gets an empty one, so that the last revision number can
    // be read and the new revision appended below.
    if (body->RevisionTrack == nullptr) {
        auto* track = new CXPLRevisionTrack();
        body->SetRevisionTrack(track);
        track->SetOwner(body);
    }
    // Both numbers are predictions: with last revision 1 and two blocks, this becomes revision 2
    // in block 3. They hold only if the final save adds exactly one block and no other save comes
    // in between.
    const int32_t revision = body->RevisionTrack->GetLastRevisionNumber() + 1;
    const int32_t block = book.File->Container->GetBlockCount() + 1;

    // The signature is owned here until the descriptor has accepted it, so every early return
    // before that frees it.
    auto signature = std::make_unique<CXPLSignature>();
    signature->SetOwner(pending);
    auto* signer = static_cast<CXPLSignatureEditor*>(signature->GetEditor());
    if (signer == nullptr)
        return "the signature cannot be edited";
    CUnicodeString folder;
    const std::wstring securityPath = pending->PartPath.GetBuffer();
    // The folder keeps its final slash: "/Doc_1/Sec.xml" gives "/Doc_1/". Without a slash, npos +
    // 1 wraps to 0 and the folder is empty.
    folder = CUnicodeString(securityPath.substr(0, securityPath.rfind(L'/') + 1).c_str());
    // The ID forms the file name, so ID 1 gives Signature_1.xml and two signatures with one ID
    // would share a path.
    const std::wstring file = book.Folder() + L"Signature/Signature_" + std::to_wstring(signing.ID) + L".xml";
    int rc = signer->SetSignature(kXPLSignatureBinary, signing.ID, revision, CUnicodeString(file.c_str()), folder);
    if (rc == 0 && signing.Time != 0)
        rc = signer->StampTimeAt(signing.Time);
    if (rc != 0)
        return "cannot make the signature (" + std::to_string(rc) + ")";

    CUnicodeString digestName;
    // Here 0 means failure, unlike most calls in this function, where 0 is success.
    if (XPLGetAlgorithmName(signing.DigestMethod, digestName) == 0)
        return "no such digest method";
    std::unique_ptr<CXSLDigester> digester(CreateXSLDigester(digestName.GetBuffer()));
    if (digester == nullptr)
        return "no digester";
    std::vector<uint8_t> digest(static_cast<size_t>(digester->GetLength()));
    // The time stamp takes part in the digest, so it must be set before this call and stay
    // unchanged afterwards.
    rc = book.Document->ComputeSignedDigest(digester.get(), digest.data(), digester->GetLength(),
                                            signature->TimeStamp.GetBuffer());
    if (rc != 0)
        return "cannot digest the document (" + std::to_string(rc) + ")";

    CXPLBinarySignData* data = signature->GetBinaryData();
    if (!signing.RelatedPages.empty()) {
        data->RelatedList = new CXPLBinarySignRelList();
        data->RelatedList->RelatedPage = new std::vector<int64_t>(signing.RelatedPages);
    }
    XPLSignInfo info;
    info.DigestMethod = signing.DigestMethod;
    info.SignatureMethod = signing.SignatureMethod;
    // The info holds bare pointers into the caller's key and certificate, which must stay alive
    // until Sign returns.
    info.PrivateKey = signing.PrivateKey.data();
    info.PrivateKeyLength = static_cast<int64_t>(signing.PrivateKey.size());
    info.Certificate = signing.Certificate.data();
    info.CertificateLength = static_cast<int64_t>(signing.Certificate.size());
    rc = data->Sign(info, digest.data(), static_cast<int32_t>(digest.size()));
    if (rc != 0)
        return "cannot sign (" + std::to_string(rc) + ")";
    if (editor->AddSignature(signature.get()) != 0)
        return "cannot add the signature";
    // The descriptor has taken the signature over; without the release it would be freed here as
    // well.
    signature.release();

    auto* track = static_cast<CXPLRevisionTrackEditor*>(body->RevisionTrack->GetEditor());
    if (track == nullptr || track->AppendRevision(block, revision) != 0)
        return "cannot record the revision";
    // Mode 1 in both saves appends a block, which is what the block number recorded above relies
    // on; mode 0 would write the package whole.
    rc = editor->SavePart(1, context->Version);
    if (rc != 0)
        return "cannot write the security part (" + std::to_string(rc) + ")";
    return book.Save(1);
}

}  // namespace druxgen
