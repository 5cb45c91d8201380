// Drives the parse driver over arbitrary XML through the expat reader, with a
// small schema tree that binds every kind of value type, new, member and
// temporary values, recursion, required nodes, failing hooks and a hook that
// stops the parse. Every diagnostic is formatted afterwards.
#include "drux/schema/ParseDriver.h"
#include "drux/schema/ParseLog.h"
#include "drux/schema/SchemaBuilder.h"
#include "package/xml/SAXReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The fuzz entry parses each input as XML into a Node tree, guided by a schema tree that is built
// once and shared by all later inputs. The expat reader sends its events to the handler, which
// follows the schema to create nodes, fill their Values and run the hooks SetOwner and Complete.
// This pointer lets Complete reach the running handler, so it has to be set before parsing and
// cleared before the handler dies. Log entries are read after the handler is gone.
CXPLParserSAXHandler* g_handler = nullptr;

struct Values {
    int i = 0;
    long l = 0;
    unsigned int u = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    CUnicodeString s;
    std::vector<int64_t> ids;
    __DK_POS pos = {};
    __DK_BOX box = {};
    __DK_MATRIX matrix = {};
    __DK_COLOR color;
    DK_ARRAY array;
    __XPL_DASH dash;
    DK_CLOCKTIME time = {};
    DK_REPEATCOUNT repeat = {};
    __XEK_MINMAXOP minmax;
    DRUX_VERSION version = {};
    DRUX_SUBSET subset = {};
    DK_LINEJOIN_TYPE join = {};
    DK_READ_DIRECT direct = {};
    XEK_SECTION_TYPE section = {};
    __XPL_LAYERTYPETAG tag;
};

struct Record {
    CUnicodeString name;
    int number = 0;
};

// Owns everything it points to except owner, which is only a link back to the parent. Deleting a
// node therefore deletes its whole subtree.
class Node {
public:
    virtual ~Node()
    {
        if (children != nullptr) {
            for (Node* child : *children)
                delete child;
            delete children;
        }
        if (records != nullptr)
            delete records;
        delete colour;
        delete extra;
    }
    // Fails on purpose when the parent's i already holds 13 as the child starts; any other value,
    // or no parent, gives 0.
    virtual int SetOwner(Node* parent)
    {
        owner = parent;
        return parent != nullptr && parent->values.i == 13 ? 20190075 : 0;
    }
    // The stop test comes first, so a node whose s is "stop" ends the parse whatever its i is. The
    // result then depends on the lowest bit of i: 13 gives 1, 4 gives 0.
    int Complete()
    {
        if (values.s == L"stop" && g_handler != nullptr)
            g_handler->Finish();
        return (values.i & 1) != 0 ? 1 : 0;
    }

    Node* owner = nullptr;
    Values values;
    std::vector<Node*>* children = nullptr;
    std::vector<Record>* records = nullptr;
    __DK_COLOR* colour = nullptr;
    Node* extra = nullptr;
};

XPLElementRef BuildTree()
{
    const XPLSchemaKey key = {kXPLVersion1_3, 16};
    XPLElementRef root = XPLSchemaRoot(key, L"r", kXPLRequiredOnce);
    root.OnEnd(&Node::Complete);

    // The recursive element stands first everywhere, so it has one index.
    XPLElementRef node = root.Element(L"n", kXPLOptionalRepeated);
    node.New<Node>().Append(&Node::children).OnStart(&Node::SetOwner).OnEnd(&Node::Complete);
    node.AddSelf();

    // Both elements can share these bindings because the root object passed to the handler is a
    // Node too.
    for (XPLElementRef* element : {&root, &node}) {
        // Members of the element's own value, through the Values record.
        XPLElementRef values = element->Element(L"v", kXPLOptionalOnce);
        // Moves the binding target from the Node to its values record, which is why the attributes
        // below name members of Values.
        values.MemberObject(&Node::values);
        values.Attribute(L"i", kXPLOptionalOnce).Member(&Values::i);
        values.Attribute(L"l", kXPLOptionalOnce).Member(&Values::l);
        values.Attribute(L"u", kXPLOptionalOnce).Member(&Values::u);
        values.Attribute(L"f", kXPLOptionalOnce).Member(&Values::f);
        values.Attribute(L"d", kXPLOptionalOnce).Member(&Values::d);
        values.Attribute(L"b", kXPLOptionalOnce).Member(&Values::b);
        values.Attribute(L"s", kXPLRequiredOnce).Member(&Values::s);
        values.Attribute(L"ids", kXPLOptionalOnce).Member(&Values::ids);
        values.Attribute(L"pos", kXPLOptionalOnce).Member(&Values::pos);
        values.Attribute(L"box", kXPLOptionalOnce).Member(&Values::box);
        values.Attribute(L"m", kXPLOptionalOnce).Member(&Values::matrix);
        values.Attribute(L"c", kXPLOptionalOnce).Member(&Values::color);
        values.Attribute(L"a", kXPLOptionalOnce).Member(&Values::array);
        values.Attribute(L"dash", kXPLOptionalOnce).Member(&Values::dash).Deprecated();
        values.Attribute(L"t", kXPLOptionalOnce).Member(&Values::time);
        values.Attribute(L"rc", kXPLOptionalOnce).Member(&Values::repeat);
        values.Attribute(L"mm", kXPLOptionalOnce).Member(&Values::minmax);
        values.Attribute(L"ver", kXPLOptionalOnce).Member(&Values::version);
        values.Attribute(L"sub", kXPLOptionalOnce).Member(&Values::subset);
        values.Attribute(L"join", kXPLOptionalOnce).Member(&Values::join);
        values.Attribute(L"dir", kXPLOptionalOnce).Member(&Values::direct);
        values.Attribute(L"sec", kXPLOptionalOnce).Member(&Values::section);
        values.Attribute(L"tag", kXPLOptionalOnce).Member(&Values::tag);
        // Fills the same string as attribute s, so element text can also supply the "stop" that
        // Complete looks for.
        values.TextNode().Member(&Values::s);

        XPLElementRef record = element->Element(L"rec", kXPLOptionalRepeated);
        // Records are held by value in the vector, so a temporary is enough here, while child
        // nodes are held by pointer and need New.
        record.Temp<Record>().Append(&Node::records);
        record.Attribute(L"name", kXPLRequiredOnce).Member(&Record::name);
        record.Attribute(L"number", kXPLOptionalOnce).Member(&Record::number);

        element->Element(L"col", kXPLOptionalOnce).Optional(&Node::colour).Deprecated();

        // Has no end hook and binds no values, so Complete never runs for this node and its i
        // stays 0.
        XPLElementRef extra = element->Element(L"x", kXPLOptionalOnce);
        extra.New<Node>().Link(&Node::extra).OnStart(&Node::SetOwner);
        extra.Element(L"need", kXPLRequiredOnce);
        extra.Element(L"free", kXPLOptionalRepeated);
    }
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cap of 1048576 bytes also keeps the later cast of size to 32 bits lossless.
    if (size == 0 || size > (1u << 20))
        return 0;
    static XPLElementRef tree = BuildTree();

    CXPLParseLog log;
    // The input's length picks the mode: 7 bytes enable the log, 8 do not.
    log.Enable((size & 1) != 0);
    log.SetPartName(L"/fuzz.xml");
    // Declared outside the block because the handler keeps pointers to root and log, and both must
    // outlive it.
    Node root;
    {
        CXPLParserSAXHandler handler(tree.Get(), &root, &log);
        g_handler = &handler;
        CExpatSAXReader reader;
        reader.SetContentHandler(&handler);
        reader.SetErrorHandler(&handler);
        reader.ParseBuffer(data, static_cast<uint32_t>(size));
        try {
            // Runs after malformed XML too, since the result of ParseBuffer is not checked, and
            // again when Complete has already called it.
            handler.Finish();
        } catch (const CXPLParseAbort&) {
            // The root failed its checks: the part fails, as in a parse.
        }
        g_handler = nullptr;
    }
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        XPLParseDiagnostic diagnostic;
        log.GetEntry(i, &diagnostic);
        // The strings of a fetched entry belong to the caller and must be freed as arrays.
        delete[] diagnostic.PartName;
        delete[] diagnostic.Message;
    }
    return 0;
}
