// The word segmenter, without a dictionary yet.
#include "Scene/CMKSegmentor.h"

CMKSegmentor& CMKSegmentor::sharedInstance() {
    // Never destroyed: a word hit test on a queue may outlive main's return.
    static CMKSegmentor* instance = new CMKSegmentor();
    return *instance;
}

bool CMKSegmentor::cutSentenceCurIndexStartIndexEndIndex(const plat::Str&, int64_t, int64_t*, int64_t*) {
    return false;
}
