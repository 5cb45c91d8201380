/*
 * Builds a small EPUB in memory by appending ZIP entries one after another to a single string.
 * Each entry goes through one helper that writes a local file header, then the name and the bytes
 * uncompressed. The container file points at the package, and the package's manifest and spine
 * point at the chapter, so the paths and ids in these literals must stay in step with the entry
 * names. No central directory is written, so a reader has to walk the local headers from the
 * start.
 */
#include "OneChapterBook.h"

#include <cstdint>

namespace lectraepub {

namespace {

// Appends a stored entry: its local file header, then its data.
void AppendStoredEntry(std::string& zip, const std::string& name, const std::string& data)
{
    // Writes the low byte first, as ZIP wants: the signature 0x04034B50 comes out as 50 4B 03 04.
    // Bits above the low 16 are dropped.
    const auto put16 = [&zip](uint32_t v) {
        zip += static_cast<char>(v & 0xFF);
        zip += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto put32 = [&put16](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const auto size = static_cast<uint32_t>(data.size());
    put32(0x04034B50);
    put16(20);  // version needed
    put16(0);   // flags
    put16(0);   // stored
    put32(0);   // time and date
    put32(0);   // no check value: the kit does not test it
    // Compressed and uncompressed size, equal because the data is stored. A header takes 30 bytes,
    // so the "mimetype" entry is 30 + 8 + 20 = 58 bytes long and the next one starts at offset 58.
    put32(size);
    put32(size);
    put16(static_cast<uint32_t>(name.size()));
    // No extra field, so the data follows the name directly.
    put16(0);
    zip += name;
    zip += data;
}

}  // namespace

std::string OneChapterBook(const std::string& css, const std::string& body, const std::vector<BookFile>& files)
{
    std::string items;
    // The ids f0, f1 and so on cannot collide with the fixed ids "c" and "s" of the package.
    for (size_t i = 0; i < files.size(); ++i)
        items += "<item id=\"f" + std::to_string(i) + "\" href=\"" + files[i].name + "\" media-type=\"" +
                 files[i].mediaType + "\"/>";
    std::string zip;
    // The EPUB container format wants this entry first, stored and without an extra field.
    AppendStoredEntry(zip, "mimetype", "application/epub+zip");
    AppendStoredEntry(zip, "META-INF/container.xml",
                      "<?xml version=\"1.0\"?><container version=\"1.0\" "
                      "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                      "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                      "</rootfiles></container>");
    AppendStoredEntry(zip, "OEBPS/content.opf",
                      "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
                      "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                      "<dc:title>T</dc:title><dc:identifier id=\"id\">one-chapter</dc:identifier></metadata>"
                      "<manifest><item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
                      "<item id=\"s\" href=\"s.css\" media-type=\"text/css\"/>" + items + "</manifest>"
                      "<spine><itemref idref=\"c\"/></spine></package>");
    AppendStoredEntry(zip, "OEBPS/s.css", css);
    AppendStoredEntry(zip, "OEBPS/c.xhtml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                      "<head><title>T</title><link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\"/></head>"
                      "<body>" + body + "</body></html>");
    // The manifest's href is relative to the package file, so the same name needs the "OEBPS/"
    // prefix here.
    for (const BookFile& file : files)
        AppendStoredEntry(zip, "OEBPS/" + file.name, file.bytes);
    return zip;
}

}  // namespace lectraepub
