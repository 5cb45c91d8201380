// The four books the SDK's benchmarks open, one of each kind by the SDK's
// book type: 0 DRUX (the SDK tests' letter book of three pages, written with
// druxgen), 1 PDF (the main job's three-page sample, built from lectra-read's
// description with pdfgen), 2 plain text (the main job's sample) and 3 EPUB
// (the engine fixture of ten chapters). The benchmark links lectra_druxgen
// and lectra_pdfgen and has tests/orvelkit on its include path.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "DRUXLetterBook.h"
#include "PdfGen.h"
#include "core/Files.h"
#include "core/Text.h"

struct SdkBenchBooks {
    std::string paths[4];

    // Writes the DRUX and PDF books into `folder` and names the other two
    // where they lie; false when a book cannot be written.
    bool Make(const std::string& folder, const std::string& readSamples, const std::string& testData) {
        paths[0] = folder + "/letter.drux";
        const std::u32string wide = plat::str::toUtf32(plat::str::fromUtf8(paths[0]));
        if (!druxgen::WriteFile(orveltest::DRUXLetterBook(), std::wstring(wide.begin(), wide.end())).empty())
            return false;
        std::ifstream description(readSamples + "/sample-book.pdfgen", std::ios::binary);
        const std::string pdf = pdfgen::Build(
            std::string(std::istreambuf_iterator<char>(description), std::istreambuf_iterator<char>()));
        paths[1] = folder + "/sample.pdf";
        if (pdf.empty() || !plat::fs::writeAtomic(paths[1], pdf)) return false;
        paths[2] = readSamples + "/sample-book.txt";
        paths[3] = testData + "/epub/engine.epub";
        return true;
    }
};
