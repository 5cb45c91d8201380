// Drawing one page of a DRUX book into a white bitmap as the reader does:
// the kit started in the resource bundle with the default fonts registered,
// the book opened, the document's default fonts and page cache set as the
// reader sets them, and the page rendered into a 32-bit buffer filled with
// 255 with output kind 1 and render flags 14.
#pragma once

#include "PageBitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class IXEKDoc;

namespace lectrarender {

struct RenderOptions {
    int32_t Page = 1;
    double Scale = 1.0;     // 1: the page at 96 pixels per inch
    double Rotation = 0.0;  // degrees, clockwise on the screen
    std::wstring Password;  // empty: none
    // Drawn as a player draws a moment of the page's animation: the still
    // content first (play flag 1), then the animated references over it
    // (play flag 0) at the step and the time (milliseconds) of its clock.
    bool Animated = false;
    int32_t Step = 0;
    double Time = 0;
    // The page action (numbered from 1, as --actions lists them) whose Set
    // operations run before the drawing; 0 for none.
    int32_t RunSetAction = 0;
    // Values set before the drawing through the editors of the page's
    // controls bound to them: (binding "FORM:/PATH", text).
    std::vector<std::pair<std::wstring, std::wstring>> FormValues;
};

// A page bitmap, as the other rendering commands': rows top to bottom, 4
// bytes a pixel (blue, green, red, unused).
using PageBitmap = lectrapage::PageBitmap;
using lectrapage::WritePng;

// A bitmap larger than this many pixels is not read.
constexpr int64_t kMaxPixels = int64_t{1} << 27;

// Reads a PNG file into a bitmap (any PNG format, composed over white);
// false with a message on failure.
inline bool ReadPng(const std::string& path, PageBitmap* bitmap, std::string* error)
{
    return lectrapage::ReadPng(path, bitmap, error, kMaxPixels);
}

// Starts the kit in the shared resource folder (lectrapage::ResourceFolder:
// LECTRA_PDF_RESOURCES when set, else the build's bundle), registers the default fonts found in
// the bundle, opens the book, renders the page and stops the kit again.
// 0, or the kit's code; `error` tells what failed.
int RenderBookPage(const std::wstring& book, const RenderOptions& options, PageBitmap* out, std::string* error);

// Starts the kit in the shared resource folder with the default fonts,
// opens the book's first document (with the password when not empty),
// hands it to `use` and stops the kit again: `use`'s answer, or the kit's
// code with `error` set when the book cannot be opened.
int WithBookDocument(const std::wstring& book, const std::wstring& password, std::string* error,
                     const std::function<int(IXEKDoc*)>& use);

// Registers with the started kit the bundle's files that stand in for the
// reader's default fonts (Arial, SimSun, MingLiu), those of them that
// `resources` (a bundle folder) holds.
void RegisterDefaultFonts(const std::wstring& resources);

// Sets the document's default fonts as the reader does before it draws
// pages: Arial, and SimSun for the GB 2312 character set.
void SetReaderDefaultFonts(IXEKDoc* document);

// Starts the kit once for the life of the process, with a private work
// folder under TMPDIR (removed at exit when empty) and no resource folder; false
// when it cannot start. For the fuzz target and the benchmark, which open
// many books.
bool StartKitOnce();

// The same for an open document, without starting the kit.
int RenderDocumentPage(IXEKDoc* document, const RenderOptions& options, PageBitmap* out, std::string* error);

}  // namespace lectrarender
