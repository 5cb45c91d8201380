// IEPKLayoutEnumerator, a walk over the page items of one page in the order
// in which the layout added them.
#pragma once

struct EKPageItem;

class IEPKLayoutEnumerator {
public:
    virtual ~IEPKLayoutEnumerator() = default;
    // Moves to the first entry on the first call, to the next one after
    // that; false at the end of the page's entries.
    virtual bool Next() = 0;
    // Copies the current page item into *item; leaves it as it was before
    // the first Next, past the end, or on an entry that holds no page item.
    virtual void GetCurrent(EKPageItem* item) = 0;
};
