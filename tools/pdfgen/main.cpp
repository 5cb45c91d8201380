// pdfgen DESCRIPTION OUTPUT: writes the PDF file a description gives ("-"
// reads the description from standard input).
#include "PdfGen.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

// Exits with 2 for a wrong argument count and 1 when opening the input, building or writing fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pdfgen DESCRIPTION OUTPUT\n";
        return 2;
    }
    std::stringstream description;
    if (std::string(argv[1]) == "-") {
        description << std::cin.rdbuf();
    } else {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::cerr << "pdfgen: cannot read " << argv[1] << "\n";
            return 1;
        }
        description << in.rdbuf();
    }
    std::string error;
    const std::string bytes = pdfgen::Build(description.str(), &error);
    // Build answers an empty string on failure; testing it before the output opens leaves a file
    // already at that path untouched.
    if (bytes.empty()) {
        std::cerr << "pdfgen: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this test covers it.
    if (!out) {
        std::cerr << "pdfgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
