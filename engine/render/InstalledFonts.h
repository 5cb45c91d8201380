// The fonts installed on the machine, as fontconfig lists them: the real
// bold and italic faces of a family, and the face that draws a character a
// font lacks, in the order desktop text falls back in. Answers are cached
// for the life of the process; every function may be called from any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace installedfonts {

// One face of an installed font file.
struct Face {
    std::wstring path;
    int32_t index = 0;  // the face's index in a collection file
    bool bold = false;  // the face's own weight is bold (600 or more)
    bool italic = false;  // the face slants (italic or oblique)
};

// The installed face of the family closest to the weight and slant asked
// for. Families compare without case and blanks, against every name a face
// lists; false when no installed face belongs to the family.
bool FindStyledFace(const wchar_t* family, bool bold, bool italic, Face* out);

// The first face, in fontconfig's order of fallback for the family, the
// style and the language ("en", "ar"; null or empty for none), that maps the
// character; false when no installed face does.
bool FindFaceForCharacter(uint32_t ch, const wchar_t* family, bool bold, bool italic, const char* language,
                          Face* out);

}  // namespace installedfonts
