// druxgen's protection and signing of written books, through the engine's
// own security model as the document editor will use it: the security
// editor builds the descriptor (passwords, segments, permissions) on a
// pending copy and writes the security part; the document, page and listed
// parts are written again under the keys of the pending descriptor; a
// signature digests the document as the reader reads it, signs the digest
// with the signature data, records a new revision at the block the save
// makes, and is saved with its part. The kit must be started.
#pragma once

#include "DruxGen.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace druxgen {

// A page segment of the pages First to Last, or, with components, a
// component segment of the single page First (= Last): absolute part paths.
struct SecuritySegment {
    uint32_t First = 0;
    uint32_t Last = 0;
    std::vector<std::wstring> Components;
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
    // The parts besides the document and page parts that the reader reads
    // with a key (resource, image and font parts), each with the page that
    // names it (0 for a part of the whole document). Other parts stay plain.
    std::vector<std::pair<std::wstring, int32_t>> Parts;
};

struct Signing {
    int64_t ID = 1;
    int32_t DigestMethod = 3;     // 1 MD5, 2 SHA-1, 3 SHA-256
    int32_t SignatureMethod = 7;  // 6 ECDSA, 7 RSA
    Bytes PrivateKey;             // a kind-3 private blob (RSA) or the EC private scalar
    Bytes Certificate;            // recorded as it is (X.509, DER)
    std::vector<int64_t> RelatedPages;
    int64_t Time = 0;  // seconds since 1970 (UTC) of the time stamp; 0: now
};

// Protects the first document of the book file and saves the package
// (save mode 0: written whole, 1: as one more block). An empty message on
// success, else what went wrong.
std::string ProtectFile(const std::wstring& path, const Protection& protection, int saveMode);
// Signs the first document (opened with the password; protected books
// with the owner's) as a new revision saved as one more block.
std::string SignFile(const std::wstring& path, const std::wstring& password, const Signing& signing);

}  // namespace druxgen
