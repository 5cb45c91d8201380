// What the tests of the PDF kit's file layer share: the fixtures of
// tests/data, the ASCII85 form of bytes written here from the format, whole
// reads of streams, and one-stream documents built with pdfgen.
#pragma once

#include "PdfGen.h"
#include "PdfGenFile.h"

#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include "support/WholeFile.h"

namespace pdffile {

// A file of tests/data ("filter/dct_gray.jpg"); a missing file fails the test.
inline std::string LoadFixture(const std::string& relative)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string path = std::string(root ? root : "tests/data") + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing fixture " << path;
        return {};
    }
    return testsupport::ReadWholeStream<std::string>(in);
}

// ASCII85 with the "~>" end mark: groups of four bytes as five digits from
// "!", an all-zero group as "z", a short last group padded with zeros and
// cut to its length plus one.
inline std::string A85(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const size_t n = std::min<size_t>(4, bytes.size() - i);
        uint32_t value = 0;
        for (size_t k = 0; k < 4; ++k)
            value = (value << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        if (n == 4 && value == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k, value /= 85)
            digits[k] = static_cast<char>('!' + value % 85);
        out.append(digits, n + 1);
    }
    return out + "~>";
}

// Resets the stream and reads it to its end.
inline std::string ReadAll(ICommonStream* stream, int32_t piece = 4096)
{
    std::string out;
    if (!stream)
        return out;
    stream->Reset();
    std::string chunk(static_cast<size_t>(piece), '\0');
    for (;;) {
        int32_t got = 0;
        stream->Read(reinterpret_cast<uint8_t*>(chunk.data()), piece, &got);
        if (got <= 0)
            break;
        out.append(chunk.data(), static_cast<size_t>(got));
    }
    stream->Close();
    return out;
}

// The decoded data of stream object (number, 0) of a parser; "" when it is
// not a stream or has no decoded stream.
inline std::string DecodeObject(CPDFParser* parser, int32_t number)
{
    const CDPKObjectHandle object = parser->GetObject(number, 0);
    if (object.GetKind() != kOLKindStream + 1)
        return {};
    ICommonStream* data = static_cast<COLStream*>(object.GetObject())->GetDecodedStream();
    const std::string bytes = ReadAll(data);
    if (data)
        data->Release();
    return bytes;
}

// A file whose object 2 is a stream with the dictionary and stored bytes.
inline std::string OneStreamFile(const std::string& dict, const std::string& data,
                                 const std::string& extraObject = {})
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog >>");
    file.Stream(2, dict, data);
    if (!extraObject.empty())
        file.Object(3, extraObject);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// The decoded data of that stream.
inline std::string DecodeOneStream(const std::string& dict, const std::string& data)
{
    pdfgen::MemoryDocument document(OneStreamFile(dict, data));
    if (!document.Parser() || !document.Parser()->IsValid()) {
        ADD_FAILURE() << "the file did not open";
        return {};
    }
    return DecodeObject(document.Parser(), 2);
}

}  // namespace pdffile
