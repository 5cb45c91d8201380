// Helpers of the resource tests: resource parts written as text into a test
// document's package and read through the resource schema.
#pragma once

#include "ModelTestSupport.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLSingleResource.h"

#include <memory>
#include <string>

namespace modeltest {

// A resource part around the snippet, with the base location given.
inline std::string ResWith(const std::string& collections, const std::string& baseLoc = "Res")
{
    return "<Res BaseLoc=\"" + baseLoc + "\">" + collections + "</Res>";
}

// One colour space of the ID.
inline std::string SpaceXml(int64_t id, const std::string& attributes = "Type=\"RGB\" BitsPerComponent=\"8\"")
{
    return "<ColorSpaces><ColorSpace ID=\"" + std::to_string(id) + "\" " + attributes +
           "/></ColorSpaces>";
}

// A resource part of the test document read from the text at the path.
inline std::unique_ptr<CXPLSingleResource> LoadResource(TestDocument& test, const std::string& xml,
                                                        const wchar_t* path = L"/Doc_1/R.xml",
                                                        int* rc = nullptr)
{
    test.Package.Put(path, xml);
    auto resource = std::make_unique<CXPLSingleResource>(test.Document.get(), CUnicodeString(path), nullptr);
    const int result = resource->LoadPart();
    if (rc != nullptr)
        *rc = result;
    return resource;
}

}  // namespace modeltest
