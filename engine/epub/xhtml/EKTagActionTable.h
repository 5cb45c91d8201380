// The kit-wide table of tag actions: for each element identifier of the
// element table, the action object of that element, or none. Built with the
// kit's style tables at the kit's first start and freed at its last stop;
// read without a lock in between.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "epub/xhtml/EKElementIds.h"
#include "epub/xhtml/EKXMLTagActionBase.h"

struct EKStyleTables;

class EKTagActionTable {
public:
    // Makes the action object of every element that has one, with the
    // identifiers of the element table.
    explicit EKTagActionTable(const EKStyleTables& tables);
    ~EKTagActionTable();
    EKTagActionTable(const EKTagActionTable&) = delete;
    EKTagActionTable& operator=(const EKTagActionTable&) = delete;

    // The action of an element identifier, or null.
    const CEKXMLTagActionBase* Find(int32_t elementId) const;

private:
    std::array<std::unique_ptr<CEKXMLTagActionBase>, kEKElemLast + 1> m_actions;
};
