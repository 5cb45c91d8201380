// druxgen's protection and signing of written books, through the document
// editor's security operations and the document save: passwords, segments
// and permissions go to the pending descriptor and the save writes the
// security part and every part under its keys; a signature is made, saved
// and recorded as a new revision by the editor's Sign. The kit must be
// started. The save writes binary parts: a book that carries no binary
// schema, and whose kit has none for it, first gets one made from the
// engine's schema trees stored in it (one more saved block).
#pragma once

#include "DruxGen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace druxgen {

// A page segment of the pages First to Last, with component parts: the
// absolute part paths given, and, with PageParts, the resource parts of the
// segment's pages.
struct SecuritySegment {
    uint32_t First = 0;
    uint32_t Last = 0;
    std::vector<std::wstring> Components;
    bool PageParts = false;
};

// What a permission grants: its kind (1 View, 3 Print, 4 Export, 5 Edit,
// ...) and target bits, in a segment (0: the whole document).
struct SecurityPermission {
    int64_t Segment = 0;
    int32_t Kind = 0;
    int32_t Bits = 0;
};

struct Protection {
    std::wstring OwnerPassword;
    std::wstring UserPassword;
    std::vector<SecuritySegment> Segments;  // their IDs are 1, 2, ... in this order
    std::vector<SecurityPermission> Permissions;
};

struct Signing {
    int32_t DigestMethod = 3;     // 1 MD5, 2 SHA-1, 3 SHA-256
    int32_t SignatureMethod = 7;  // 6 ECDSA, 7 RSA
    Bytes PrivateKey;             // a kind-3 private blob (RSA) or the EC private scalar
    Bytes Certificate;            // recorded as it is (X.509, DER)
    int64_t Time = 0;             // seconds since 1970 (UTC) of the time stamp; 0: now
};

// Protects the first document of the book file (opened without password)
// and saves it (save mode 0: written whole, 1: as one more block, which a
// newly protected book is not: it is always written whole). An empty
// message on success, else what went wrong.
std::string ProtectFile(const std::wstring& path, const Protection& protection, int saveMode);
// Signs the first document (opened with the password; protected books
// with the owner's) as a new revision saved as one more block; the
// signature's ID (the document's next unit ID) is handed out when asked.
std::string SignFile(const std::wstring& path, const std::wstring& password, const Signing& signing,
                     int64_t* signatureID = nullptr);

}  // namespace druxgen
