// How the plain-text engine decides a book's encoding and how much of the
// book's start decodes in it: the plain-text kit's detection
// (txt/TxtEncodingDetect.h).
#include "engines/txt/CMKTXTEngine.h"

int32_t CMKTXTEngine::big5Weight(uint8_t lead, uint8_t trail) { return TxtEncodingDetect::big5Weight(lead, trail); }

bool CMKTXTEngine::isTextUTF8NoBomWithLength(const uint8_t* bytes, size_t length) {
    return TxtEncodingDetect::isUTF8WithoutMark(bytes, length);
}

bool CMKTXTEngine::UTF8ProbabilityWithLength(const uint8_t* bytes, size_t length) {
    return TxtEncodingDetect::isLikelyUTF8(bytes, length);
}

int32_t CMKTXTEngine::BIG5ProbabilityWithLength(const uint8_t* bytes, size_t length) {
    return TxtEncodingDetect::big5Score(bytes, length);
}

int32_t CMKTXTEngine::getTextEncodingByAsciiCharWithLength(const uint8_t* bytes, size_t length) {
    return TxtEncodingDetect::codingOfSample(bytes, length);
}

int32_t CMKTXTEngine::textCodingOfHead(std::string_view head) { return TxtEncodingDetect::codingOfHead(head); }

int32_t CMKTXTEngine::readabilityOfText(std::string_view bytes, int64_t fileOffset, int32_t coding, bool toTheEnd) {
    return TxtEncodingDetect::readabilityOf(bytes, fileOffset, coding, toTheEnd);
}
