// The builder and the description reader of pdfgen.
//
// Description grammar, one step per line; "#" starts a comment line, blank
// lines are skipped. TEXT and DATA take C escapes (\n \r \t \\ \xHH) and
// the placeholders of Builder::Expand.
//   header V                      the header "%PDF-V" (default 1.7; written
//                                 before the first other step)
//   junk N                        N filler bytes before the header (first step)
//   obj N G TEXT                  an indirect object with TEXT as its body
//   stream N G DICT | ENC | DATA  a stream object; ENC is raw, hex or flate
//                                 (DATA deflated); /Length is added
//   cobj N TEXT                   an object for the next object stream
//   objstm N [raw] [wrongoffsets] [n COUNT] [lines]
//   entry N TYPE F2 F3            an entry of the next section
//   free N [NEXT [GEN]]           a free entry of the next section
//   subsection FIRST COUNT        an explicit subsection of the next table
//   trailer TEXT                  trailer entries of the next section
//   xref table
//   xref stream N [w A B C] [raw] [keep] [only N1 N2 ...]
//   startxref [VALUE]             VALUE may be a placeholder
//   raw TEXT                      bytes appended as they are
#include "PdfGen.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace pdfgen {

namespace {

std::string Decimal(int64_t value) { return std::to_string(value); }

// Left-pads with zeros and turns a negative value into 0, so an unknown offset of -1 is written as
// all zeros. 17 at width 10 gives "0000000017". A value with more digits than width is never cut.
std::string Padded(int64_t value, int width)
{
    std::string text = std::to_string(value < 0 ? 0 : value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width - static_cast<int>(text.size())), '0');
    return text;
}

// Looks for "/key" as plain text, at any nesting depth, and accepts it only at the end of the text
// or before a blank, a line end or one of / < [ (. So "/Length1 20" does not count as Length, and
// the loop goes on to the next hit.
bool Names(std::string_view text, std::string_view key)
{
    std::string needle(1, '/');
    needle.append(key);
    for (size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        const size_t end = at + needle.size();
        if (end >= text.size() || std::string_view(" \t\r\n/<[(").find(text[end]) != std::string_view::npos)
            return true;
    }
    return false;
}

// Puts entries before the dictionary's last ">>".
std::string InsertEntries(std::string_view dict, std::string_view entries)
{
    std::string out(dict);
    // The last ">>" closes the outermost dictionary, while the first one could belong to a nested
    // one. Text without any ">>" gets the entries at its end.
    const size_t at = out.rfind(">>");
    if (at == std::string::npos)
        return out + " " + std::string(entries);
    out.insert(at, " " + std::string(entries) + " ");
    return out;
}

// The whole text has to be a number: from_chars takes no leading blank or plus sign, and an empty
// word, trailing characters or a value beyond 64 bits all end in the exception. Build turns that
// into its error message.
int64_t ParseInteger(std::string_view text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("not a number: " + std::string(text));
    return value;
}

// Resolves escapes in one pass, so the result of an escape is never read as the start of another.
// A backslash before any other character yields that character, which is how a double backslash
// gives one, and a lone backslash at the end of the text stays.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            // At this point i stands on the x, so both digits have to lie at i + 1 and i + 2. For
            // \x41 the substring is "41", the byte is 65, and i moves by 2 to the last digit
            // before the loop steps on.
            if (i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
                break;
            }
            throw std::runtime_error("short \\x escape");
        default: out += c; break;
        }
    }
    return out;
}

// Characters that are not hex digits are skipped, so digits may be grouped with blanks. An odd
// last digit counts as the high half of a byte: "AB C" gives the bytes AB and C0.
std::string FromHex(std::string_view text)
{
    std::string out;
    // -1 means that no first digit is waiting for its partner; 0 cannot mark this, since it is a
    // digit value.
    int high = -1;
    for (char c : text) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = value;
        } else {
            out += static_cast<char>(high * 16 + value);
            high = -1;
        }
    }
    if (high >= 0)
        out += static_cast<char>(high * 16);
    return out;
}

// Returns a view into the caller's characters, so they have to outlive it. A carriage return is
// dropped at the back only, which lets descriptions with CRLF line ends work.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The next blank-separated word of *rest, which loses it.
std::string_view Word(std::string_view* rest)
{
    *rest = Trim(*rest);
    // Without a blank, end is npos and the word is everything that remains. An empty rest gives an
    // empty word, and the option loops in Build stop on that.
    const size_t end = rest->find_first_of(" \t");
    const std::string_view word = rest->substr(0, end);
    *rest = end == std::string_view::npos ? std::string_view() : rest->substr(end + 1);
    return word;
}

}  // namespace

std::string Deflate(std::string_view bytes)
{
    // compressBound gives the largest size the result can have, so the buffer is big enough for
    // any input. compress2 then replaces size with the real length, to which the string is cut.
    // The output has the zlib wrapper that FlateDecode expects.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

// The junk goes in first, so m_headerPos is the index of "%PDF-" and is 0 only without junk. The
// second line is a PDF comment of bytes above 127, the customary sign that a file holds binary
// data.
Builder::Builder(std::string_view version, std::string_view junk)
{
    m_out.append(junk);
    m_headerPos = static_cast<int64_t>(m_out.size());
    m_out += "%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n";
}

// Records what the next cross-reference section will say about an object. A second note for the
// same number replaces the first. m_size stays one above the highest number seen and never
// shrinks, as /Size has to cover earlier sections too.
void Builder::Note(int32_t number, const Entry& entry)
{
    m_pending[number] = entry;
    if (number >= m_size)
        m_size = number + 1;
}

int64_t Builder::Object(int32_t number, std::string_view body, int32_t generation)
{
    // The offset has to be taken before anything is appended, because a cross-reference entry
    // points at the object number. It enters m_offsets only after the body is expanded, so an
    // @off: of the object's own number inside its body gives the previous copy's offset, or -1.
    const int64_t offset = Position();
    m_out += Decimal(number) + " " + Decimal(generation) + " obj\n" + Expand(body) + "\nendobj\n";
    m_offsets[number] = offset;
    // Type 1 is an object in plain sight: field2 is its offset and field3 its generation.
    Note(number, {number, 1, offset, generation});
    return offset;
}

int64_t Builder::Stream(int32_t number, std::string_view dict, std::string_view data, int32_t generation)
{
    // The dictionary is expanded before the search for Length. One that already names Length keeps
    // its own value, whatever the size of the data.
    std::string text = Expand(dict);
    if (!Names(text, "Length"))
        text = InsertEntries(text, "/Length " + Decimal(static_cast<int64_t>(data.size())));
    return Object(number, text + "\nstream\n" + std::string(data) + "\nendstream", generation);
}

// The body is expanded now, not when the object stream is written, so its placeholders see the
// offsets and sections known at this call. The object stays out of m_pending until ObjectStream
// collects it.
void Builder::Compressed(int32_t number, std::string_view body) { m_compressed.push_back({number, Expand(body)}); }

// Writes the collected objects as one stream: first pairs of number and offset, then the bodies.
// Offsets count from the first body, whose place is /First. Object 3 with body "<<>>" and object 4
// with body "5" give the header "3 0 4 5 " plus a line end, so /First is 9.
int64_t Builder::ObjectStream(int32_t number, bool raw, bool wrongOffsets, int64_t count, bool lines)
{
    std::string header;
    std::string objects;
    for (const auto& [n, body] : m_compressed) {
        // The size of objects before the append is where this body starts. wrongOffsets moves each
        // offset 1000 bytes further and leaves the bodies where they are.
        const int64_t offset = wrongOffsets ? static_cast<int64_t>(objects.size()) + 1000 : static_cast<int64_t>(objects.size());
        header += Decimal(n) + " " + Decimal(offset) + " ";
        objects += body + "\n";
    }
    header += "\n";
    // A count of 0 or more replaces /N alone; the header and the bodies still hold all collected
    // objects.
    const std::string n = Decimal(count >= 0 ? count : static_cast<int64_t>(m_compressed.size()));
    const std::string first = Decimal(static_cast<int64_t>(header.size()));
    // Both forms carry the same keys. The lines form puts each key on a line of its own, and in a
    // different order.
    const std::string dict = lines ? "<<\n" + std::string(raw ? "" : "/Filter /FlateDecode\n") + "/First " + first +
                                         "\n/N " + n + "\n/Type /ObjStm\n>>"
                                   : "<< /Type /ObjStm /N " + n + " /First " + first +
                                         (raw ? "" : " /Filter /FlateDecode") + " >>";
    const std::string data = header + objects;
    const int64_t offset = Stream(number, dict, raw ? data : Deflate(data));
    for (size_t i = 0; i < m_compressed.size(); ++i) {
        const int32_t n = m_compressed[i].first;
        // A type 2 entry gives the number of the containing stream in field2 and the object's
        // index within it in field3. Such an object gets no offset in m_offsets.
        Note(n, {n, 2, number, static_cast<int64_t>(i)});
    }
    // The next object stream starts empty; otherwise it would hold these objects again and take
    // over their entries.
    m_compressed.clear();
    return offset;
}

// Overrides what an earlier step noted for this number, and a later object of the same number
// overrides it in turn. m_offsets is untouched, so @off: still gives the real place of the object.
void Builder::SetEntry(const Entry& entry) { Note(entry.number, entry); }

// Gives the latest copy of an object written more than once, and -1 for a number never written
// directly.
int64_t Builder::OffsetOf(int32_t number) const
{
    const auto it = m_offsets.find(number);
    return it == m_offsets.end() ? -1 : it->second;
}

// Hands over the entries for one section. An empty only list means all of them. Object 0 is added
// just for an unrestricted first section that has no entry of its own for it.
std::vector<Entry> Builder::TakeEntries(bool keep, const std::vector<int32_t>& only)
{
    std::vector<Entry> entries;
    // The first section of a file lists object 0, the head of the free list.
    if (m_sections.empty() && !m_pending.count(0) && only.empty())
        entries.push_back({0, 0, 0, 65535});
    for (const auto& [number, entry] : m_pending) {
        bool wanted = only.empty();
        for (int32_t n : only)
            wanted = wanted || n == number;
        if (wanted)
            entries.push_back(entry);
    }
    // Without keep everything pending is dropped, including entries that the only list left out.
    // With keep a later section can list the same entries again.
    if (!keep)
        m_pending.clear();
    return entries;
}

// Adds /Size and /Prev unless the trailer text already names them. Callers have to push their own
// offset to m_sections afterwards, or /Prev would point at the section being written.
std::string Builder::TrailerEntries(int64_t size) const
{
    std::string entries = Expand(m_trailer);
    if (!Names(entries, "Size"))
        entries += " /Size " + Decimal(size);
    if (!m_sections.empty() && !Names(entries, "Prev"))
        entries += " /Prev " + Decimal(m_sections.back());
    return entries;
}

int64_t Builder::XRefTable()
{
    // This empties m_pending, including the type 2 entries skipped below. A stream that is to list
    // those for a hybrid file therefore has to be written before the table, with keep if the table
    // needs the other entries.
    const std::vector<Entry> entries = TakeEntries(false, {});
    std::map<int32_t, Entry> byNumber;
    // A classic table has no form for objects in object streams; a hybrid
    // file lists them in its XRefStm stream.
    for (const Entry& entry : entries) {
        if (entry.type == 0 || entry.type == 1)
            byNumber[entry.number] = entry;
    }
    // Explicit subsections are written exactly as given, even when they overlap or miss pending
    // entries. Without them, runs are built from the sorted map: objects 0, 1, 2 and 5 give the
    // subsections 0 3 and 5 1.
    std::vector<std::pair<int64_t, int64_t>> subsections = m_subsections;
    if (subsections.empty()) {
        // Runs of consecutive numbers.
        for (const auto& [number, entry] : byNumber) {
            if (!subsections.empty() && subsections.back().first + subsections.back().second == number)
                ++subsections.back().second;
            else
                subsections.push_back({number, 1});
        }
    }
    const int64_t offset = Position();
    // From here until it is reset, @this in the trailer text stands for the offset of this
    // section.
    m_sectionStart = offset;
    m_out += "xref\n";
    for (const auto& [first, count] : subsections) {
        m_out += Decimal(first) + " " + Decimal(count) + "\n";
        for (int64_t n = first; n < first + count; ++n) {
            const auto it = byNumber.find(static_cast<int32_t>(n));
            // A number inside an explicit subsection that has no entry is filled in as free with
            // generation 65535, so the row count still matches the subsection's header.
            const Entry entry = it == byNumber.end() ? Entry{static_cast<int32_t>(n), 0, 0, 65535} : it->second;
            const char type = entry.type == 0 ? 'f' : 'n';
            // A row takes exactly 20 bytes: 10 digits, a blank, 5 digits, a blank, the letter and
            // a two-byte line end. Readers compute a row's place from that length.
            m_out += Padded(entry.field2, 10) + " " + Padded(entry.field3, 5) + " " + type + "\r\n";
        }
    }
    // The trailer is expanded while m_sectionStart is set and before this offset joins m_sections;
    // the lines after it rely on that order.
    m_out += "trailer\n<< " + TrailerEntries(m_size) + " >>\n";
    m_sectionStart = -1;
    // Subsections and trailer text serve one section only, so the next one starts without them.
    m_subsections.clear();
    m_trailer.clear();
    m_sections.push_back(offset);
    return offset;
}

int64_t Builder::XRefStream(int32_t number, std::array<int32_t, 3> widths, bool raw, bool keep,
                            const std::vector<int32_t>& only)
{
    std::vector<Entry> entries = TakeEntries(keep, only);
    // The stream lists itself when it is not restricted.
    const int64_t offset = Position();
    // Nothing is appended between here and the Stream call below, so this is also the offset at
    // which the stream object starts.
    m_sectionStart = offset;
    if (only.empty())
        entries.push_back({number, 1, offset, 0});
    // Sorts the entries, as the runs in /Index need. On a duplicate number the last entry wins, so
    // the stream's own entry, pushed last, beats a pending one.
    std::map<int32_t, Entry> byNumber;
    for (const Entry& entry : entries)
        byNumber[entry.number] = entry;
    std::string index;
    std::string data;
    // -1 means that no run is open yet. Objects 0, 1, 2 and 7 end up as the index "0 3 7 1".
    int64_t runStart = -1;
    int64_t runCount = 0;
    for (const auto& [n, entry] : byNumber) {
        if (runStart >= 0 && runStart + runCount == n) {
            ++runCount;
        } else {
            if (runStart >= 0)
                index += Decimal(runStart) + " " + Decimal(runCount) + " ";
            runStart = n;
            runCount = 1;
        }
        const int64_t fields[3] = {entry.type, entry.field2, entry.field3};
        for (int f = 0; f < 3; ++f) {
            // Writes each field with its high byte first: 4660 (0x1234) at width 4 becomes 00 00
            // 12 34. Bytes beyond the eighth are zero, since a shift by 64 or more is undefined. A
            // width of 0 writes nothing, and a value too big for its width loses its high bytes.
            for (int b = widths[f] - 1; b >= 0; --b)
                data += static_cast<char>(b < 8 ? (static_cast<uint64_t>(fields[f]) >> (8 * b)) & 0xFF : 0);
        }
    }
    if (runStart >= 0)
        index += Decimal(runStart) + " " + Decimal(runCount);
    // The stream's own number is not noted until it is written below, so /Size has to take it into
    // account here.
    const int32_t size = std::max(m_size, number + 1);
    std::string dict = "<< /Type /XRef /W [" + Decimal(widths[0]) + " " + Decimal(widths[1]) + " " +
                       Decimal(widths[2]) + "] /Index [" + index + "]" + (raw ? "" : " /Filter /FlateDecode") + " " +
                       TrailerEntries(size) + " >>";
    // The trailer text is already part of dict, so it can be cleared, and @this needs no value any
    // more.
    m_trailer.clear();
    m_sectionStart = -1;
    Stream(number, dict, raw ? data : Deflate(data));
    // Writing the stream noted it as a pending object. Without keep that note is removed, or the
    // next section would list this stream again; with keep it stays.
    if (!keep)
        m_pending.erase(number);
    m_sections.push_back(offset);
    return offset;
}

void Builder::StartXRef() { StartXRef(LastSection()); }

// The value is written unchecked, so it need not be the offset of a section.
void Builder::StartXRef(int64_t value) { m_out += "startxref\n" + Decimal(value) + "\n%%EOF\n"; }

// Replaces @off:N, @sec:N, @last, @this and @size by decimal numbers, each with an optional +N or
// -N. With object 5 at offset 120, "@off:5+3" gives 123. An @ before anything else stays as it is.
std::string Builder::Expand(std::string_view text) const
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') {
            out += text[i];
            continue;
        }
        std::string_view rest = text.substr(i + 1);
        // The digits at the start of rest, as a number.
        auto number = [&rest]() {
            // No digits at all leaves an empty text, which ParseInteger rejects, so "@off:x" is an
            // error and does not pass as plain text.
            size_t end = 0;
            while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
                ++end;
            const int64_t value = ParseInteger(rest.substr(0, end));
            rest.remove_prefix(end);
            return value;
        };
        // Removes the word from rest only when it matches, so the tests below can be tried one
        // after another.
        auto take = [&rest](std::string_view word) {
            if (rest.substr(0, word.size()) != word)
                return false;
            rest.remove_prefix(word.size());
            return true;
        };
        int64_t value = 0;
        if (take("off:"))
            value = OffsetOf(static_cast<int32_t>(number()));
        else if (take("sec:"))
            value = SectionOffset(static_cast<size_t>(number()));
        else if (take("last"))
            value = LastSection();
        else if (take("this"))
            value = m_sectionStart;
        else if (take("size"))
            value = m_size;
        else {
            out += '@';
            continue;
        }
        // An optional +N or -N.
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-') && rest.size() > 1 && rest[1] >= '0' &&
            rest[1] <= '9') {
            // The sign is consumed only when a digit follows; in "@size-" the minus stays as text.
            const bool minus = rest.front() == '-';
            rest.remove_prefix(1);
            value += minus ? -number() : number();
        }
        out += Decimal(value);
        // Puts i on the last character consumed, and the loop's increment moves past it. In "@size
        // 1", of 7 characters, rest holds 2, so i becomes 4 and the blank at 5 is read next.
        i = text.size() - rest.size() - 1;
    }
    return out;
}

// Runs the steps in order, so a placeholder only knows what earlier steps wrote. On failure the
// result is an empty string and *error, when given, names the line, counted from 1 with comments
// and blank lines included.
std::string Build(std::string_view description, std::string* error)
{
    std::istringstream lines{std::string(description)};
    std::string line;
    int lineNumber = 0;
    std::string version = "1.7";
    std::string junk;
    std::unique_ptr<Builder> builder;
    // The builder is made by the first step that needs it, since its constructor writes the junk
    // and the header. A header or junk step after that point still parses but changes nothing.
    auto make = [&]() -> Builder& {
        if (!builder)
            builder = std::make_unique<Builder>(version, junk);
        return *builder;
    };
    try {
        while (std::getline(lines, line)) {
            ++lineNumber;
            std::string_view rest = Trim(line);
            if (rest.empty() || rest.front() == '#')
                continue;
            const std::string_view step = Word(&rest);
            if (step == "header") {
                version = std::string(Word(&rest));
            } else if (step == "junk") {
                junk.assign(static_cast<size_t>(ParseInteger(Word(&rest))), 'x');
            } else if (step == "obj") {
                // Each number is read in a statement of its own: every Word call shortens rest,
                // and the order in which function arguments are evaluated is not fixed.
                const int64_t n = ParseInteger(Word(&rest));
                const int64_t g = ParseInteger(Word(&rest));
                // Escapes are resolved before Object expands placeholders, so an @ written as \x40
                // can still start one.
                make().Object(static_cast<int32_t>(n), Unescape(Trim(rest)), static_cast<int32_t>(g));
            } else if (step == "stream") {
                const int64_t n = ParseInteger(Word(&rest));
                const int64_t g = ParseInteger(Word(&rest));
                const size_t bar1 = rest.find(" | ");
                // Only the first two separators count, so DATA may contain " | " but DICT may not.
                const size_t bar2 = bar1 == std::string_view::npos ? bar1 : rest.find(" | ", bar1 + 3);
                if (bar2 == std::string_view::npos)
                    throw std::runtime_error("stream needs DICT | ENC | DATA");
                const std::string_view dict = Trim(rest.substr(0, bar1));
                const std::string_view encoding = Trim(rest.substr(bar1 + 3, bar2 - bar1 - 3));
                // Leading blanks of DATA are kept. Trailing ones were lost when the line was
                // trimmed, so data that ends in a blank needs it written as \x20.
                const std::string_view text = rest.substr(bar2 + 3);
                std::string data;
                if (encoding == "raw")
                    data = Unescape(text);
                else if (encoding == "hex")
                    data = FromHex(text);
                else if (encoding == "flate")
                    data = Deflate(Unescape(text));
                else
                    throw std::runtime_error("unknown encoding " + std::string(encoding));
                make().Stream(static_cast<int32_t>(n), dict, data, static_cast<int32_t>(g));
            } else if (step == "cobj") {
                const int64_t n = ParseInteger(Word(&rest));
                make().Compressed(static_cast<int32_t>(n), Unescape(Trim(rest)));
            } else if (step == "objstm") {
                const int64_t n = ParseInteger(Word(&rest));
                bool raw = false;
                bool wrong = false;
                // Within this branch the name hides the input stream that the outer loop reads
                // from.
                bool lines = false;
                // -1 lets ObjectStream write the real number of objects as /N.
                int64_t count = -1;
                for (std::string_view option = Word(&rest); !option.empty(); option = Word(&rest)) {
                    if (option == "raw")
                        raw = true;
                    else if (option == "wrongoffsets")
                        wrong = true;
                    else if (option == "lines")
                        lines = true;
                    else if (option == "n")
                        count = ParseInteger(Word(&rest));
                    else
                        throw std::runtime_error("unknown objstm option " + std::string(option));
                }
                make().ObjectStream(static_cast<int32_t>(n), raw, wrong, count, lines);
            } else if (step == "entry") {
                Entry entry;
                entry.number = static_cast<int32_t>(ParseInteger(Word(&rest)));
                // Any type is accepted. XRefTable leaves out types other than 0 and 1, while
                // XRefStream writes whatever it gets.
                entry.type = ParseInteger(Word(&rest));
                entry.field2 = ParseInteger(Word(&rest));
                entry.field3 = ParseInteger(Word(&rest));
                make().SetEntry(entry);
            } else if (step == "free") {
                // A braced list is evaluated from left to right, so the number is read first. NEXT
                // and GEN default to 0, and GEN can be given only after NEXT.
                Entry entry{static_cast<int32_t>(ParseInteger(Word(&rest))), 0, 0, 0};
                const std::string_view next = Word(&rest);
                if (!next.empty())
                    entry.field2 = ParseInteger(next);
                const std::string_view generation = Word(&rest);
                if (!generation.empty())
                    entry.field3 = ParseInteger(generation);
                make().SetEntry(entry);
            } else if (step == "subsection") {
                // Read first, on its own, so that FIRST is taken from the line before COUNT.
                const int64_t first = ParseInteger(Word(&rest));
                make().Subsection(first, ParseInteger(Word(&rest)));
            } else if (step == "trailer") {
                make().Trailer(Unescape(Trim(rest)));
            } else if (step == "xref") {
                const std::string_view kind = Word(&rest);
                if (kind == "table") {
                    make().XRefTable();
                } else if (kind == "stream") {
                    const int64_t n = ParseInteger(Word(&rest));
                    // One byte for the type, four for the offset or stream number and two for the
                    // generation or index, unless w gives others.
                    std::array<int32_t, 3> widths = {1, 4, 2};
                    bool raw = false;
                    bool keep = false;
                    std::vector<int32_t> only;
                    for (std::string_view option = Word(&rest); !option.empty(); option = Word(&rest)) {
                        if (option == "w") {
                            for (int32_t& width : widths)
                                width = static_cast<int32_t>(ParseInteger(Word(&rest)));
                        } else if (option == "raw") {
                            raw = true;
                        } else if (option == "keep") {
                            keep = true;
                        } else if (option == "only") {
                            // Takes every word up to the end of the line as a number, so only has
                            // to be the last option.
                            for (std::string_view number = Word(&rest); !number.empty(); number = Word(&rest))
                                only.push_back(static_cast<int32_t>(ParseInteger(number)));
                        } else {
                            throw std::runtime_error("unknown xref option " + std::string(option));
                        }
                    }
                    make().XRefStream(static_cast<int32_t>(n), widths, raw, keep, only);
                } else {
                    throw std::runtime_error("xref needs table or stream");
                }
            } else if (step == "startxref") {
                // The value is a single word, expanded before it is parsed, so "@last+5" works but
                // a blank before the plus would cut it off.
                const std::string_view value = Word(&rest);
                if (value.empty())
                    make().StartXRef();
                else
                    make().StartXRef(ParseInteger(make().Expand(value)));
            } else if (step == "raw") {
                Builder& b = make();
                b.Raw(b.Expand(Unescape(Trim(rest))));
            } else {
                throw std::runtime_error("unknown step " + std::string(step));
            }
        }
    } catch (const std::exception& e) {
        // Also reached by exceptions of the standard library, such as the one std::stoi throws
        // when an \x escape does not start with a hex digit.
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + e.what();
        return std::string();
    }
    // A description with no step that made the builder still gives a header, as make() creates it
    // here.
    return make().Bytes();
}

}  // namespace pdfgen
