// Helpers of the resource tests: resource parts written as text into a test
// document's package and read through the resource schema.
#pragma once

#include "ModelTestSupport.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLSingleResource.h"

#include <memory>
#include <string>
#include <vector>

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

// A "Function" unit with its argument list and local variables (left out
// when empty) and one "Expression" per text.
inline std::string FunctionXml(int64_t id, const std::string& name, const std::string& args,
                               const std::string& locals, const std::vector<std::string>& expressions)
{
    std::string xml = "<Function ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\">";
    if (!args.empty())
        xml += "<InOutArgs>" + args + "</InOutArgs>";
    if (!locals.empty())
        xml += "<LocalVars>" + locals + "</LocalVars>";
    for (const std::string& expression : expressions)
        xml += "<Expression>" + expression + "</Expression>";
    return xml + "</Function>";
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
