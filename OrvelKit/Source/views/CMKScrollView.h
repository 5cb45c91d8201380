// CMKScrollView: the scroll view the reading views derive from; it adds
// nothing to the platform's.
#pragma once
#include "ui/View.h"

class CMKScrollView : public plat::ScrollView {
public:
    using plat::ScrollView::ScrollView;
};
