// Shared by the EPUB fuzz targets that open books through the kit as the
// reader does: the kit started once, a private folder for the book file
// (removed at exit), and the small page the books are laid out on.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "EpubPageRender.h"

class EpubKitFuzzState {
public:
    // The one state of the process, made on first use.
    static EpubKitFuzzState& Get()
    {
        static EpubKitFuzzState state;
        return state;
    }

    // Whether the kit started and the folder exists.
    bool Ready() const { return m_session.Started() && !m_book.empty(); }

    // Writes the bytes as the book file and opens it on a 200 by 260 pixel
    // page with 8-pixel margins; false when the kit refuses it.
    bool Open(const std::string& bytes, lectraepub::EpubDocument& document)
    {
        {
            std::ofstream out(m_book, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        EKReaderSettings settings;
        settings.pageWidth = 200;
        settings.pageHeight = 260;
        settings.marginX = 8;
        settings.marginY = 8;
        std::string error;
        return document.Open(m_book, settings, &error);
    }

    EpubKitFuzzState(const EpubKitFuzzState&) = delete;
    EpubKitFuzzState& operator=(const EpubKitFuzzState&) = delete;

private:
    EpubKitFuzzState()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lectra-epubfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_folder = pattern;
            m_book = m_folder + "/book.epub";
        }
    }
    ~EpubKitFuzzState()
    {
        std::error_code error;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, error);
    }

    lectraepub::EpubKitSession m_session;
    std::string m_folder;
    std::string m_book;
};
