// The word segmenter over arbitrary UTF-8 text: the words it cuts put back
// together give the text, and the word of any index lies inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/CMKSegmentor.h"
#include "core/Text.h"

namespace {

// Built on the first call and never deleted, so all inputs in the process share one segmenter and
// the dictionary files are named only once.
CMKSegmentor& SegmentorFuzzInstance() {
    static CMKSegmentor* segmentor = new CMKSegmentor(std::string(LECTRA_SEGMENTOR_FUZZ_BUNDLE) + "/jieba.dict.small.utf8",
                                                      std::string(LECTRA_SEGMENTOR_FUZZ_BUNDLE) + "/hmm_model.utf8",
                                                      std::string(LECTRA_SEGMENTOR_FUZZ_BUNDLE) + "/user.dict.utf8");
    return *segmentor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    CMKSegmentor& segmentor = SegmentorFuzzInstance();
    if (!segmentor.hasDictionaries()) std::abort();
    plat::Str text = plat::str::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u32string wide = plat::str::toUtf32(text);
    std::u32string joined;
    for (const std::u32string& word : segmentor.cut(wide)) {
        // An empty word would leave the joined text unchanged, so the comparison after the loop
        // could not notice it.
        if (word.empty()) std::abort();
        joined += word;
    }
    if (joined != wide) std::abort();
    // Indexes count units of text, not the UTF-32 characters cut above. Five units give 0, 2 and
    // 4; empty text gives 0, 0 and -1, so indexes outside the text are asked for too.
    for (int64_t current : {int64_t(0), static_cast<int64_t>(text.size() / 2), static_cast<int64_t>(text.size()) - 1}) {
        int64_t start = 0, end = 0;
        // A false answer is accepted. The end is inclusive: with five units it may be 4 at most.
        if (segmentor.cutSentenceCurIndexStartIndexEndIndex(text, current, &start, &end) &&
            (start > current || end < current || end >= static_cast<int64_t>(text.size())))
            std::abort();
    }
    return 0;
}
