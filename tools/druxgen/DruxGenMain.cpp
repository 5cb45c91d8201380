// druxgen: writes a DRUX book from a text description.
//
//   druxgen DESCRIPTION OUTPUT
#include "DruxGen.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DESCRIPTION OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<druxgen::Book> states;
    std::string error = druxgen::Parse(text.str(), states);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string output = argv[2];
    std::remove(output.c_str());
    error = druxgen::WriteFile(states, std::wstring(output.begin(), output.end()));
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%s (%zu saved revisions)\n", argv[2], states.size());
    return 0;
}
