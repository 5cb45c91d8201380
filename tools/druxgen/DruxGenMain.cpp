// druxgen: writes a DRUX book from a text description.
//
//   druxgen [--binary] DESCRIPTION OUTPUT
//
// --binary writes every saved revision's XML parts as binary XML.
#include "DruxGen.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    // argc counts the program name, so 3 is the plain form, and 4 is accepted only when the first
    // argument is exactly --binary; everything else gets the usage text and exit code 2.
    const bool binary = argc == 4 && std::string(argv[1]) == "--binary";
    if (argc != 3 && !binary) {
        std::fprintf(stderr, "usage: %s [--binary] DESCRIPTION OUTPUT\n", argv[0]);
        return 2;
    }
    // Counting from the end finds both paths in either form: arguments 1 and 2 without the flag, 2
    // and 3 with it.
    const char* description = argv[argc - 2];
    const char* outputPath = argv[argc - 1];
    std::ifstream in(description, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], description);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<druxgen::Book> states;
    std::string error = druxgen::Parse(text.str(), states);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", description, error.c_str());
        return 1;
    }
    if (binary) {
        // Set on each state after parsing, so the flag wins over whatever value the parser left
        // there.
        for (druxgen::Book& state : states)
            state.BinaryXML = true;
    }
    const std::string output = outputPath;
    // Done only after the description has parsed, so a faulty description leaves an earlier output
    // file in place.
    std::remove(output.c_str());
    error = druxgen::WriteFile(states, std::wstring(output.begin(), output.end()));
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%s (%zu saved revisions%s)\n", outputPath, states.size(), binary ? ", binary XML" : "");
    return 0;
}
