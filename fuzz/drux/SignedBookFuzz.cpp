// Reads arbitrary bytes as the security part (first byte even) or as the
// signature part (odd) of a protected and signed book: three pages, a page
// segment of pages 2 and 3, signed with RSA over SHA-256. The book is
// opened from memory with the owner's password, every page is read, the
// signatures are walked and the last one verified with the certificate the
// document hands out. The book is made once (protected and signed through
// druxgen, with a key made at start); each input only stores its part anew.
// With LECTRA_FUZZ_WRITE_SEEDS naming a folder, the book's own two parts
// are written there as seeds.
#include "DruxGen.h"
#include "DruxGenSecurity.h"
#include "DruxFuzzSaving.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"
#include "foundation/EosFile.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The first input builds the book through SignedFuzzBook: druxgen writes it into a private folder,
// protects it, signs it with the key and certificate from SignedFuzzKey, and the finished bytes
// are read back into memory. That build also sets g_signedFuzzSignature, so the entry point must
// have the book before it chooses a part path. Later inputs reuse the stored bytes and put their
// own part into a new package, which is opened, paged through and verified. SignedFuzzPart serves
// the seed files alone.
const wchar_t kSignedFuzzSecurity[] = L"/Doc_1/Sec.xml";
// The signature's part: its name carries the ID the signing gave it.
std::wstring g_signedFuzzSignature;

// Gives one component of the key as big-endian bytes without leading zeros; an empty result means
// the key did not yield it.
druxgen::Bytes SignedFuzzNumber(EVP_PKEY* key, const char* name)
{
    // Must start as null: OpenSSL then allocates the number itself, and it is freed below.
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1)
        return {};
    druxgen::Bytes out(static_cast<size_t>(BN_num_bytes(number)));
    BN_bn2bin(number, out.data());
    BN_free(number);
    return out;
}

// An RSA key as a kind-3 private blob, and a self-signed certificate of it.
bool SignedFuzzKey(druxgen::Bytes& blob, druxgen::Bytes& certificate)
{
    // The bit count is read from a variable argument list as a size_t, so the cast has to stay.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024));
    if (key == nullptr)
        return false;
    const druxgen::Bytes n = SignedFuzzNumber(key, OSSL_PKEY_PARAM_RSA_N);
    const druxgen::Bytes e = SignedFuzzNumber(key, OSSL_PKEY_PARAM_RSA_E);
    const druxgen::Bytes d = SignedFuzzNumber(key, OSSL_PKEY_PARAM_RSA_D);
    blob.assign({'P', 'R', 'I', 0});
    // Four lengths follow the tag, each as 32 bits with the low byte first: a 128-byte modulus
    // gives 80 00 00 00. The fourth is zero, so the numbers start at offset 4 + 16 = 20 and
    // nothing follows d.
    for (const size_t length : {n.size(), e.size(), d.size(), size_t(0)})
        for (int i = 0; i < 4; ++i)
            blob.push_back(static_cast<uint8_t>(length >> (8 * i)));
    blob.insert(blob.end(), n.begin(), n.end());
    blob.insert(blob.end(), e.begin(), e.end());
    blob.insert(blob.end(), d.begin(), d.end());
    X509* made = X509_new();
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(made, 2);
    X509_gmtime_adj(X509_getm_notBefore(made), 0);
    X509_gmtime_adj(X509_getm_notAfter(made), 3600);
    X509_set_pubkey(made, key);
    // The signature covers the fields set above, so signing comes after them.
    X509_sign(made, key, EVP_sha256());
    // With a null pointer i2d_X509 allocates the buffer, which therefore goes back through
    // OPENSSL_free. A negative length counts as zero and leaves the certificate empty, which makes
    // the function return false.
    unsigned char* der = nullptr;
    const int length = i2d_X509(made, &der);
    certificate.assign(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    X509_free(made);
    EVP_PKEY_free(key);
    return !n.empty() && !certificate.empty();
}

// Opens the book with the owner's password and returns one part as the document's context reads
// it; empty when a step fails.
druxgen::Bytes SignedFuzzPart(const druxgen::Bytes& package, const wchar_t* path)
{
    druxgen::MemoryFileOp callback(package, true);
    druxgen::Bytes out;
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0 || file == nullptr)
        return out;
    IXEKDoc* document = nullptr;
    if (file->OpenFileOP(&callback, 0) == 0 && file->OpenDoc(&document, 0, L"owner") == 0) {
        auto* doc = static_cast<CXPLDocument*>(document->QueryInterface(kXEKSelf));
        uint8_t* bytes = nullptr;
        int64_t size = 0;
        if (doc->Context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true) == 0)
            out.assign(bytes, bytes + size);
        // The bytes were copied into the result before this, and after a failed read the pointer
        // may still be null, which delete[] accepts.
        delete[] bytes;
    }
    DruxKitReleaseFile(file);
    return out;
}

druxgen::Bytes SignedFuzzBook()
{
    druxgen::Book book;
    druxgen::Document document;
    document.DocID = L"0123456789ABCDEF0123456789ABCDEF";
    document.DefaultUnit = L"0.1";
    for (int n = 1; n <= 3; ++n) {
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        // The page tree holds paths relative to the document's folder, while the page itself
        // carries the Doc_1/ prefix: page 2 has ID 1002, Pages/Page_2.xml here and
        // Doc_1/Pages/Page_2.xml below.
        document.Pages.Children.push_back({false, std::to_wstring(1000 + n), path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        book.Pages.push_back(page);
    }
    document.Pages.Count = L"3";
    book.Documents = {document};

    wchar_t base[1024] = {};
    wchar_t folder[1024] = {};
    // The protecting and signing steps work on a file path, so the book needs a folder on disk for
    // a while.
    if (EosGetTempDirectory(1024, base) <= 0 || EosCreatePrivateTempDirectory(1024, folder, base, L"signedfuzz-") <= 0)
        return {};
    const std::wstring path = std::wstring(folder) + L"/book.drux";
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    protection.Segments = {{2, 3, {}}};
    protection.Permissions = {{0, 1, 0xFFFF}, {1, 1, 0xFFFF}};
    druxgen::Signing signing;
    int64_t signatureID = 0;
    druxgen::Bytes package;
    // The order matters: the file must exist before it is protected, and signing opens it with the
    // password that protection has set. The druxgen calls return an empty text on success; a
    // failing step skips the rest and leaves the package empty.
    if (druxgen::WriteFile(book, path).empty() && druxgen::ProtectFile(path, protection, 0).empty() &&
        SignedFuzzKey(signing.PrivateKey, signing.Certificate) &&
        druxgen::SignFile(path, L"owner", signing, &signatureID).empty()) {
        // The ID is known only after signing; an ID of 7 gives /Doc_1/Signature/Signature_7.xml.
        g_signedFuzzSignature = L"/Doc_1/Signature/Signature_" + std::to_wstring(signatureID) + L".xml";
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs after a failed step too; the reading stream has been closed by the end of its block.
    EosRemoveDirTree(folder);

    // The leading byte of each seed is the selector the entry point tests: 0 is even and picks the
    // security part, 1 is odd and picks the signature part.
    if (const char* seeds = std::getenv("LECTRA_FUZZ_WRITE_SEEDS")) {
        const druxgen::Bytes security = SignedFuzzPart(package, kSignedFuzzSecurity);
        const druxgen::Bytes signature = SignedFuzzPart(package, g_signedFuzzSignature.c_str());
        std::ofstream(std::string(seeds) + "/security-part", std::ios::binary)
            .put('\0')
            .write(reinterpret_cast<const char*>(security.data()), static_cast<std::streamsize>(security.size()));
        std::ofstream(std::string(seeds) + "/signature-part", std::ios::binary)
            .put('\1')
            .write(reinterpret_cast<const char*>(signature.data()), static_cast<std::streamsize>(signature.size()));
    }
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20) || !druxfuzz::StartSavingKit())
        return 0;
    // Built once per process, and a failed build is not tried again: the empty book then ends each
    // run early.
    static const druxgen::Bytes book = SignedFuzzBook();
    if (book.empty())
        return 0;
    const wchar_t* part = (data[0] & 1) == 0 ? kSignedFuzzSecurity : g_signedFuzzSignature.c_str();
    druxgen::Bytes bytes;
    // An input of one byte stores an empty part.
    if (!druxgen::ReplacePart(book, part, druxgen::Bytes(data + 1, data + size), bytes).empty())
        return 0;
    // The file reads through this object, so it is declared first and outlives the release of the
    // file at the end.
    druxgen::MemoryFileOp callback(std::move(bytes), true);
    IXEKDRUXFile* file = nullptr;
    if (DruxKitCreateFile(&file) != 0 || file == nullptr)
        return 0;
    if (file->OpenFileOP(&callback, 0) == 0) {
        file->IsDocProtected(0);
        IXEKDoc* document = nullptr;
        if (file->OpenDoc(&document, 0, L"owner") == 0 && document != nullptr) {
            for (uint32_t n = 1; n <= 3; ++n) {
                // The results are ignored, so a page that does not load doesn't keep the others
                // from being tried.
                document->LoadPage(n);
                document->ReleasePageNumber(n);
            }
            int64_t id = 0;
            int32_t revision = 0;
            int32_t block = 0;
            int64_t last = 0;
            // Each ID found is the starting point for the next call, beginning at 0. Four rounds
            // at most keep a list that leads back to itself from running on. The kept ID is the
            // first nonzero one: IDs 5 and then 6 leave 5.
            for (int i = 0; i < 4 && document->GetNextSignature(id, &id, &revision, &block) == 0; ++i)
                last = last == 0 ? id : last;
            int32_t type = 0;
            __XEK_SIGNCERT* certificate = nullptr;
            const wchar_t* stamp = nullptr;
            if (last != 0 && document->GetSignatureInfo(&type, &certificate, &revision, &stamp, last, L"owner") == 0 &&
                certificate != nullptr) {
                document->VerifySignature(1, certificate, last, L"owner");
                // The certificate came from the document and goes back to it, after the
                // verification that uses it.
                document->FreeCertData(1, certificate);
            }
        }
    }
    DruxKitReleaseFile(file);
    return 0;
}
