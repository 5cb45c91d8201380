// OrvelKit: the SDK's start-up and shut-down. It starts the three kits the
// engines use (DRUX, PDF, EPUB) over the SDK's resource folder and working
// folder (through CMKKitStartup, the SDK's one place that starts kits),
// registers fonts with them under the names books ask for, and stops them
// again.
//
// Fonts registered at start-up:
// - the reader's two default fonts ("DefaultAnsiFontName",
//   "DefaultGBKFontName" with the files the shared settings name), with
//   all three kits;
// - every installed face fontconfig lists (face 0 of each file, under its
//   PostScript name), with the DRUX and PDF kits;
// - every UI font family's font, under the display name its name table
//   gives (ZFont), with the DRUX kit only.
// When fontconfig lists no face, the subfolders of the system font folder
// are walked instead (registerSysFontsByPath), with the DRUX and PDF kits.
//
// A collection file's faces other than the first are not registered: the
// kits take a font file without a face index, so such a name would open
// the first face's outlines.
//
// Start-up and shut-down run on the main thread. The first start-up sets
// the started flag before anything starts; later ones answer true at once
// until destroyXEK clears it, so a failed start is not retried before then.
#pragma once

#include <string>
#include <vector>

#include "core/Value.h"

class OrvelKit {
public:
    // The folder walked when fontconfig lists no face.
    static constexpr char kSystemFontFolder[] = "/usr/share/fonts/";

    // Makes the shared settings and starts the SDK over the
    // "OrvelKitResources" bundle's folder (with a trailing "/") and the
    // sandbox's tmp/ folder.
    static bool initialize();
    // Starts the kits and registers the fonts, once. True when all three
    // kits started (or the SDK was started already).
    static bool initializeXEKWithWorkingDir(const plat::Str& resourceFolder, const plat::Str& workingFolder);
    // Registers, with the DRUX and PDF kits, the font file of every UI font
    // family found in the folder (a path ending in "/"): the first entry,
    // in name order, whose base (the name before its first ".") equals the
    // family's name without spaces or is part of it. Hidden entries and
    // entries with an empty base are never taken.
    static void registerSysFontsByPath(const plat::Str& folder);
    // The same for the given families, each taken as a UI font of the
    // system font size.
    static void registerSysFontsByPathForFamilies(const plat::Str& folder, const std::vector<std::string>& families);
    // Registers every UI font family's installed file under its display
    // name with the DRUX kit; without installed faces, walks the system
    // font folder as the start-up does.
    static void registerUIFonts();
    // Clears the started flag and stops the DRUX, EPUB and PDF kits the
    // start-up started.
    static void destroyXEK();
    // Drops the director (and the scenes it keeps), releases the shared
    // settings, then destroyXEK.
    static void destroy();
    static plat::Str version();
    // Whether the started flag is set.
    static bool isStarted();
};
