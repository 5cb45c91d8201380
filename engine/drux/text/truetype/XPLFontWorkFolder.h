// The private folder through which font subsets pass as files: a folder
// "~FONT" + six random characters in the temporary directory, readable only
// by its owner (0700), each file in it made exclusively ("~FONT" + six
// random characters, 0600), so that no other user can plant or redirect the
// bytes that go into a book. The whole folder goes when the object does,
// whatever the outcome of the work; while it lives it is marked in use
// (EosFile.h), so that the folders of a process killed at that work are told
// from those of a living one and removed at the kit's next start.
#pragma once

#include "foundation/UnicodeString.h"

class CXPLFontWorkFolder {
public:
    // Makes the folder; IsReady tells whether it could be made.
    CXPLFontWorkFolder();
    // Removes the folder with every file in it.
    ~CXPLFontWorkFolder();
    CXPLFontWorkFolder(const CXPLFontWorkFolder&) = delete;
    CXPLFontWorkFolder& operator=(const CXPLFontWorkFolder&) = delete;

    bool IsReady() const { return !Folder.IsEmpty(); }
    // A new empty file in the folder: false when it cannot be made.
    bool NewFile(CUnicodeString& path);

private:
    CUnicodeString Folder;
    int Mark = -1;
};

// Removes the font work folders in the temporary directory that no living
// process marks in use (a process killed during its work left them).
void XPLRemoveStaleFontWorkFolders();
