// Settles which gesture recognisers recognise (internal to the platform).
#pragma once

#include "ui/View.h"

namespace plat {

class GestureArena {
public:
    static void track(GestureRecognizer* recognizer);
    static void changed(GestureRecognizer* recognizer);
    static void resolve();
    static void dropTouch(Touch* touch);
    static void clear();

private:
    static bool simultaneous(GestureRecognizer* a, GestureRecognizer* b);
    static bool shareTouches(GestureRecognizer* a, GestureRecognizer* b);
    static void report(GestureRecognizer* r);
};

}  // namespace plat
