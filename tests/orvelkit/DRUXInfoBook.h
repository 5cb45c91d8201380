// Variants of the letter book (DRUXLetterBook.h) for the DRUX engine's
// cover, information and video tests: information and cover statements
// after its title, its video made unit 12 with a media file of the test's
// choosing, and parts appended (the media part's bytes); and such a book
// protected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DRUXLetterBook.h"
#include "DocEngineTestSupport.h"
#include "DruxGen.h"
#include "DruxGenSecurity.h"
#include "core/Text.h"

namespace orveltest {

// The letter book's 4 x 2 picture of one colour (#2080C0).
inline constexpr char kDRUXInfoPicture[] =
    "89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA34000000104944415478DA6350683800470CC81C008A1A0B"
    "012588B3AE0000000049454E44AE426082";

inline std::string DRUXInfoReplaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The letter book with `documentLines` after its title (information and
// cover statements), its video made unit 12 with the media file `media`
// (relative to the resource part), and `tail` after everything (parts).
inline druxgen::Book DRUXInfoBook(const std::string& documentLines, const std::string& media = "Movie.mp4",
                                  const std::string& tail = "") {
    std::string text = orveltest::kDRUXLetterBookText;
    text = DRUXInfoReplaced(text, "title Letter\n", "title Letter\n" + documentLines);
    text = DRUXInfoReplaced(text, "object 15|190|", "object 15|12|");
    text = DRUXInfoReplaced(text, "<Video ID=\"190\"", "<Video ID=\"12\"");
    text = DRUXInfoReplaced(text, "<File>Movie.mp4</File>", "<File>" + media + "</File>");
    text += tail;
    std::vector<druxgen::Book> states;
    EXPECT_EQ("", druxgen::Parse(text, states));
    return states.empty() ? druxgen::Book() : states.back();
}

// Protects a written book with the user password "user-secret" (and an
// owner password); false when the protection fails.
inline bool DRUXInfoProtect(const plat::Str& book) {
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner-secret";
    protection.UserPassword = L"user-secret";
    const std::string error = druxgen::ProtectFile(OrvelWide(plat::str::toUtf8(book)), protection, 0);
    EXPECT_EQ("", error);
    return error.empty();
}

}  // namespace orveltest
