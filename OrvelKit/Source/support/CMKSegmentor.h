// CMKSegmentor: the process-wide word segmenter of word selection. Given a
// run of text without spaces between its words (Chinese above all), the
// index of the pressed character and the run's first index, it answers the
// range of the word that holds the pressed character.
//
// Cutting: the text is split into blocks of Han characters, ASCII letters
// and digits and a few joiners (+ # & . _ % -); every other character stands
// alone, and white space is kept in runs. Each block is cut along the most
// probable path through the graph of its dictionary words (word probability
// = frequency ÷ the dictionary's total, ties to the longer word); runs of
// single characters that the dictionary does not hold as one word are cut
// again by a hidden Markov model over the states begin, middle, end and
// single, with the Viterbi path.
//
// The dictionaries are the resource bundle's "jieba.dict.small.utf8" (lines
// "word frequency tag"), "hmm_model.utf8" (the model's log probabilities)
// and "user.dict.utf8" (more words, their frequencies added to the total).
// Without them every cut answers false.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

class CMKSegmentor {
public:
    // The one segmenter, made on first use from any thread; it lives as
    // long as the process. It loads the bundle's dictionaries at its first
    // cut (one load, whichever threads ask at once; a cut waits for it) and
    // looks for them again at each cut while they are missing.
    static CMKSegmentor& sharedInstance();

    // A segmenter over the three files; one that cannot be read leaves it
    // without dictionaries.
    CMKSegmentor(const std::string& dictionaryPath, const std::string& modelPath, const std::string& userPath);
    ~CMKSegmentor();
    CMKSegmentor(const CMKSegmentor&) = delete;
    CMKSegmentor& operator=(const CMKSegmentor&) = delete;

    // The word of `text` that holds index `current` (indexes count UTF-16
    // units from *start): true with *start and *end (inclusive) set to it;
    // false, the indexes unchanged, when the text cuts into fewer than two
    // words or the index lies at or past its end.
    bool cutSentenceCurIndexStartIndexEndIndex(const plat::Str& text, int64_t current, int64_t* start,
                                               int64_t* end);
    // The words of a text in order; empty without dictionaries.
    std::vector<std::u32string> cut(std::u32string_view text);
    bool hasDictionaries();

    struct Model;

private:
    CMKSegmentor();
    // The loaded model, or null; the shared instance looks for the bundle's
    // files while it has none.
    std::shared_ptr<const Model> model();

    std::mutex mutex_;
    std::shared_ptr<const Model> model_;
    bool shared_ = false;
};
