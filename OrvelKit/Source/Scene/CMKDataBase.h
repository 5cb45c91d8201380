// CMKDataBase: the SDK's access to the application's database, in which the
// annotations of the DRUX book being read are kept. The application opens
// the database itself and hands the SDK its connection; the shared instance
// made before any hand-over has no connection, and every query of it
// answers nothing. The DRUX strategies read a page's annotations from it.
#pragma once

#include <cstdint>
#include <memory>

#include "Scene/CMKAnnotationObject.h"
#include "core/Runtime.h"

class CMKDataBase : public plat::Object {
public:
    CMKDataBase() = default;
    ~CMKDataBase() override;

    // The shared instance; one without a connection when none was handed
    // over. Made on first use from any thread.
    static std::shared_ptr<CMKDataBase> sharedDatabase();
    // Puts another instance in the shared one's place (the hand-over of a
    // connection); null drops it, so that the next sharedDatabase makes one
    // without a connection.
    static void setSharedDatabase(std::shared_ptr<CMKDataBase> database);

    // The open book's annotations (bookmarks left out) stored for the flow
    // range from the start paragraph and element to the end paragraph and
    // element (an end paragraph of −1 reaches to the book's end), newest
    // first; none without a connection or when none is stored.
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnotationsfromRangeStartElemIndexEndParaIndexEndElemIndex(
        int64_t startParaIndex, int64_t startElemIndex, int64_t endParaIndex, int64_t endElemIndex);
};
