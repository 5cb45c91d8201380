// pdfgen: writes byte-exact PDF files for tests, fuzz seeds and benchmarks.
// A Builder appends the parts of a file in order (header, objects, streams,
// object streams, cross-reference tables or streams with their trailers,
// startxref) and computes every offset itself, so a description can ask for
// exactly the damage a test needs: wrong entries, free entries that hide
// others, broken startxref values, wrong object-stream offsets and so on.
// Build() reads the same steps from a compact text description, one per
// line (see the description grammar in PdfGen.cpp).
//
// Offsets are relative to the "%PDF-" header, as a PDF file counts them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pdfgen {

// One cross-reference entry: type 0 free (field 2 the next free number,
// field 3 the generation), 1 in use (offset, generation), 2 in an object
// stream (the stream's number, the index in it); other types are written
// as given (cross-reference streams only).
struct Entry {
    int32_t number = 0;
    int64_t type = 1;
    int64_t field2 = 0;
    int64_t field3 = 0;
};

// The zlib form of the bytes.
std::string Deflate(std::string_view bytes);

class Builder {
public:
    // junk: bytes written before the header.
    explicit Builder(std::string_view version = "1.7", std::string_view junk = "");

    // The header-relative offset of the next byte.
    int64_t Position() const { return static_cast<int64_t>(m_out.size()) - m_headerPos; }
    // Appends bytes unchanged.
    void Raw(std::string_view bytes) { m_out.append(bytes); }

    // "N G obj", the body, "endobj"; the object is listed in the next section.
    int64_t Object(int32_t number, std::string_view body, int32_t generation = 0);
    // A stream object. "/Length n" goes before the dictionary's last ">>"
    // unless it names a Length of its own.
    int64_t Stream(int32_t number, std::string_view dict, std::string_view data, int32_t generation = 0);
    // An object for the next object stream.
    void Compressed(int32_t number, std::string_view body);
    // Writes the pending compressed objects as object stream `number`
    // (Flate-compressed unless raw). wrongOffsets writes offsets that point
    // nowhere; count, when 0 or more, replaces N; lines writes the stream's
    // dictionary one entry a line, its Type last.
    int64_t ObjectStream(int32_t number, bool raw = false, bool wrongOffsets = false, int64_t count = -1,
                         bool lines = false);

    // Adds or replaces an entry of the next section.
    void SetEntry(const Entry& entry);
    // The next classic table lists these subsections (numbers without an
    // entry are written free) instead of runs of its entries.
    void Subsection(int64_t first, int64_t count) { m_subsections.push_back({first, count}); }
    // Dictionary entries (text without "<<" and ">>") for the next section's
    // trailer; Size and Prev are added unless they are named.
    void Trailer(std::string_view entries) { m_trailer = entries; }

    // A classic table of the pending entries and its trailer; answers the
    // section's offset.
    int64_t XRefTable();
    // A cross-reference stream object of the pending entries (or only of the
    // numbers given); keep leaves the pending entries for the next section.
    int64_t XRefStream(int32_t number, std::array<int32_t, 3> widths = {1, 4, 2}, bool raw = false,
                       bool keep = false, const std::vector<int32_t>& only = {});
    // "startxref", the value (the last section's offset when none is
    // given) and "%%EOF".
    void StartXRef();
    void StartXRef(int64_t value);

    // The file's bytes.
    const std::string& Bytes() const { return m_out; }
    int64_t OffsetOf(int32_t number) const;
    int64_t SectionOffset(size_t index) const { return index < m_sections.size() ? m_sections[index] : -1; }
    int64_t LastSection() const { return m_sections.empty() ? -1 : m_sections.back(); }
    // One more than the largest object number written so far.
    int32_t Size() const { return m_size; }
    // Replaces the placeholders @off:N (offset of object N), @sec:K (offset
    // of section K), @last (the last section), @this (the section being
    // written, in its trailer) and @size (one more than the largest object
    // number); each may be followed by +N or -N.
    std::string Expand(std::string_view text) const;

private:
    void Note(int32_t number, const Entry& entry);
    std::vector<Entry> TakeEntries(bool keep, const std::vector<int32_t>& only);
    std::string TrailerEntries(int64_t size) const;

    std::string m_out;
    int64_t m_headerPos = 0;
    int32_t m_size = 1;
    std::map<int32_t, Entry> m_pending;
    std::map<int32_t, int64_t> m_offsets;
    std::vector<std::pair<int32_t, std::string>> m_compressed;
    std::vector<std::pair<int64_t, int64_t>> m_subsections;
    std::vector<int64_t> m_sections;
    std::string m_trailer;
    int64_t m_sectionStart = -1;
};

// Builds a file from a description; on failure answers "" and stores a
// message naming the line in *error.
std::string Build(std::string_view description, std::string* error = nullptr);

}  // namespace pdfgen
