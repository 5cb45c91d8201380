// CMKSegmentor: the process-wide word segmenter of word selection. Given a
// run of text without spaces between its words (Chinese above all), the
// index of the pressed character and the run's first index, it answers the
// range of the word that holds the pressed character.
//
// This one knows no words yet: every cut answers false, so callers keep the
// run they found themselves.
#pragma once

#include <cstdint>

#include "core/Value.h"

class CMKSegmentor {
public:
    // The one segmenter, made on first use from any thread; it lives as
    // long as the process.
    static CMKSegmentor& sharedInstance();

    CMKSegmentor(const CMKSegmentor&) = delete;
    CMKSegmentor& operator=(const CMKSegmentor&) = delete;

    // The word of `text` that holds index `current` (indexes count UTF-16
    // units from *start): true with *start and *end (inclusive) set to it;
    // false, the indexes unchanged, when no word was found.
    bool cutSentenceCurIndexStartIndexEndIndex(const plat::Str& text, int64_t current, int64_t* start,
                                               int64_t* end);

private:
    CMKSegmentor() = default;
};
