// The lookup through which a content's references and clips are bound to
// a chain of resources (a page's collection, whose parents lead to the
// document's public resources), with the document context whose parse log
// takes the binding's warnings.
#pragma once

#include "drux/core/XPLResource.h"
#include "drux/pages/XPLResourceLookup.h"

class CXPLResourceChainLookup : public IXPLResourceLookup {
public:
    CXPLResourceChainLookup(CXPLResource* resource, CXPLDocContext* context) : m_resource(resource), m_context(context)
    {
    }
    CXPLBaseUnit* FindUnit(int64_t id, int32_t kind) override
    {
        return m_resource != nullptr ? m_resource->FindUnit(id, kind) : nullptr;
    }
    CXPLDocContext* GetDocContext() override { return m_context; }

private:
    CXPLResource* m_resource;  // not owned
    CXPLDocContext* m_context;  // not owned
};
