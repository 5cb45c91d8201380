// The independent renderers installed here (pdftoppm from poppler-utils,
// mutool from mupdf-tools) as the peer tests call them: page 1 of a file
// drawn into a PNG at 144 dpi.
#pragma once

#include "PdfPageRender.h"
#include "RunProgram.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace peertest {

constexpr double kPeerDpi = 144;

struct Peer {
    const char* name;
    // The command that draws page 1 of file into png at kPeerDpi.
    std::vector<std::string> (*command)(const std::string& file, const std::string& png);
    // The file it writes (pdftoppm adds the extension itself).
    std::string (*written)(const std::string& png);
};

inline const Peer kPeers[] = {
    {"pdftoppm",
     [](const std::string& file, const std::string& png) {
         return std::vector<std::string>{"pdftoppm", "-q", "-r", "144", "-f", "1", "-l", "1", "-singlefile", "-png",
                                         file, png};
     },
     [](const std::string& png) { return png + ".png"; }},
    {"mutool",
     [](const std::string& file, const std::string& png) {
         return std::vector<std::string>{"mutool", "draw", "-q", "-r", "144", "-o", png, file, "1"};
     },
     [](const std::string& png) { return png; }},
};

// Draws page 1 of file with the peer into folder/<name>; false when the
// peer is not installed or draws nothing. A peer that draws the page and
// still reports the damage it read past with a failing status has drawn it.
inline bool DrawWithPeer(const Peer& peer, const std::string& file, const std::string& folder,
                         lectrapdf::PageBitmap* out)
{
    const std::string png = folder + "/" + peer.name;
    std::error_code ignored;
    std::filesystem::remove(peer.written(png), ignored);
    lectrapdf::RunProgram(peer.command(file, png));
    std::string error;
    return lectrapdf::ReadPng(peer.written(png), out, &error);
}

// How two drawings of one size differ: the mean difference per channel and
// the pixels where some channel differs by more than 64 (painted otherwise).
struct PixelDifference {
    int64_t meanPerChannel = 0;
    int64_t pixelsPaintedOtherwise = 0;
    int64_t pixels = 0;
};

inline PixelDifference ComparePixels(const lectrapdf::PageBitmap& own, const lectrapdf::PageBitmap& other)
{
    PixelDifference result;
    int64_t sum = 0;
    for (int32_t y = 0; y < own.height; ++y) {
        for (int32_t x = 0; x < own.width; ++x) {
            const uint32_t a = own.RGB(x, y), b = other.RGB(x, y);
            int32_t worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t d = std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF));
                sum += d;
                worst = std::max(worst, d);
            }
            result.pixelsPaintedOtherwise += worst > 64;
        }
    }
    result.pixels = int64_t(own.width) * own.height;
    result.meanPerChannel = result.pixels ? sum / (result.pixels * 3) : 0;
    return result;
}

}  // namespace peertest
