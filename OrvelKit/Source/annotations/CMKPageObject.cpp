// Page-content objects and position records.
#include "annotations/CMKPageObject.h"

// Fills a position record from five numbers of one type, so argument order matters: elemIndex
// lands in nParaElemIndex_, not nObjectElemIndex_.
CMKRefPosObject::CMKRefPosObject(uint64_t refID, uint64_t pageNumber, uint64_t objectElemIndex, uint64_t paraIndex,
                                 uint64_t elemIndex)
    : nRefID_(refID),
      nPageNumber_(pageNumber),
      nObjectElemIndex_(objectElemIndex),
      nParaIndex_(paraIndex),
      nParaElemIndex_(elemIndex) {}
