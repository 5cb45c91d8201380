// bsg-drux: writes the bundle's binary schemas of the DRUX parts, one file
// per pair of subset and format version, from the engine's schema trees.
//
//   bsg-drux FOLDER
//
// Prints each file's identifier (the MD5 digest of its node table and
// roots, so a schema whose trees changed gets a new one).
#include "BsgDruxSchema.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    int written = 0;
    for (const BsgDruxPair& pair : BsgDruxBundlePairs()) {
        const std::string name = BsgDruxFileName(pair.Version, pair.Subset);
        BsgSchema schema;
        std::string error;
        if (!BsgFromDruxSchemaSet(pair.Version, pair.Subset, schema, &error)) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], name.c_str(), error.c_str());
            return 1;
        }
        if (!BsgWriteFile(schema, folder + name, &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        for (uint8_t byte : BsgIdentifierOf(schema))
            std::printf("%02x", byte);
        std::printf("  %s (%zu nodes)\n", name.c_str(), schema.nodes.size());
        ++written;
    }
    return written > 0 ? 0 : 1;
}
