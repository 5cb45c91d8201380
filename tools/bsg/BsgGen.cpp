// bsg-gen: writes a binary schema (".bsg") from a text description.
//
//   bsg-gen DESCRIPTION OUTPUT.bsg
//
// Prints the identifier the schema received.
#include "BsgSchema.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DESCRIPTION OUTPUT.bsg\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    BsgSchema schema;
    std::string error;
    if (!BsgParse(text.str(), schema, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!BsgWriteFile(schema, argv[2], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    for (uint8_t byte : BsgIdentifierOf(schema))
        std::printf("%02x", byte);
    std::printf("  %s (%zu nodes)\n", argv[2], schema.nodes.size());
    return 0;
}
