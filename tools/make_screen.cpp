// make-screen: a closing screen file from a text file. Each of the first 25
// lines (UTF-8, code page 437 characters) becomes a row of 80 cells.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp437.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make-screen TEXT-FILE SCREEN-FILE [ATTRIBUTE-HEX]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make-screen: cannot read %s\n", argv[1]);
        return 1;
    }
    unsigned attribute = argc == 4 ? unsigned(std::strtoul(argv[3], nullptr, 16)) : 0x07;
    std::map<std::string, uint8_t> code_of;
    for (int c = 255; c >= 0; --c) code_of[cp437_to_utf8(uint8_t(c))] = uint8_t(c);
    code_of[" "] = ' ';

    std::vector<uint8_t> cells;
    std::string line;
    for (int row = 0; row < 25; ++row) {
        if (!std::getline(in, line)) line.clear();
        std::vector<uint8_t> characters;
        for (size_t i = 0; i < line.size();) {
            size_t length = 1;
            unsigned char lead = static_cast<unsigned char>(line[i]);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            auto found = code_of.find(line.substr(i, length));
            characters.push_back(found == code_of.end() ? uint8_t('?') : found->second);
            i += length;
        }
        characters.resize(80, ' ');
        for (uint8_t c : characters) {
            cells.push_back(c);
            cells.push_back(uint8_t(attribute));
        }
    }
    std::vector<uint8_t> file{0xFD, 0x00, 0xB8, 0x00, 0x00, uint8_t(cells.size()), uint8_t(cells.size() >> 8)};
    file.insert(file.end(), cells.begin(), cells.end());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::fprintf(stderr, "make-screen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
