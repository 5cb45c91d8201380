// A protected book of four pages whose rights give a reader with the user
// password ("reader"; the owner's is "owner") one thing on each: page 1, in
// no segment, is seen and its text may be taken; pages 2 and 3 (segments 1
// and 2) are not seen; page 4 (segment 3) is seen but its text may not be
// taken.
// Each page reads "Quokka zebra sentence N." in one run. Pages 1, 2 and 4
// place texts of their own resource parts (stored under their segments);
// page 3 places a text of the book's public part, which is in no segment,
// so that only the page's own segment refuses it.
#pragma once

#include <string>

#include "DRUXTextBook.h"
#include "DruxGenSecurity.h"

namespace orveltest {

inline std::wstring DRUXRightsSentence(int page) {
    return L"Quokka zebra sentence " + std::to_wstring(page) + L".";
}

inline druxgen::Book DRUXRightsSource() {
    std::vector<std::vector<DRUXTextUnit>> pages;
    for (int n = 1; n <= 4; ++n) pages.push_back({{20, 30, {{L"0", L"5", DRUXRightsSentence(n), L"", {}}}}});
    return DRUXTextBook(pages, {1, 2, 4});
}

inline druxgen::Protection DRUXRightsProtection() {
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"reader";
    protection.Segments = {{2, 2, {}, true}, {3, 3, {}, false}, {4, 4, {}, true}};
    // View and Export for the whole book, which gives them to page 1 only;
    // then View for segment 3.
    protection.Permissions = {{0, 1, 0xFFFF}, {0, 4, 0xFFFF}, {3, 1, 0xFFFF}};
    return protection;
}

// Writes the protected book at the path (UTF-8): "" or what went wrong. The
// DRUX kit must be started.
inline std::string WriteDRUXRightsBook(const std::string& path) {
    const std::wstring wide = OrvelWide(path);
    std::string error = druxgen::WriteFile(DRUXRightsSource(), wide);
    return error.empty() ? druxgen::ProtectFile(wide, DRUXRightsProtection(), 0) : error;
}

}  // namespace orveltest
