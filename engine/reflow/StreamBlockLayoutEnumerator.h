// The result of the stream block processor: one BlockItem per laid-out item
// and one BlockLine per line, cleared at the start of every layout call.
#pragma once

#include "reflow/LayoutEnumeratorBase.h"

class CStreamBlockLayoutEnumerator final : public TBlockLayoutEnumerator<IStreamBlockLayoutEnumerator> {
};
