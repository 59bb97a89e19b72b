// kalimo-g2p: prints the phonetic string of each line of a word list, with our rule
// and exception files, for the pronunciation checks of bench/g2p/quality.py.
//
//   kalimo-g2p RULES EXCEPTIONS [--units] < words
//
// Input lines are UTF-8 (or code page 1252 when they are not valid UTF-8); each
// output line is the input line, a tab and its phonetic string (code page 1252
// bytes shown as UTF-8); with --units a second tab and the unit names it needs.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "diphone/translator.h"
#include "diphone/units.h"
#include "formats/codepage.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RULES EXCEPTIONS [--units] < words\n", argv[0]);
        return 2;
    }
    bool units = argc > 3 && std::strcmp(argv[3], "--units") == 0;
    diphone::Translator translator;
    if (!translator.loadRules(argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (!translator.loadExceptions(argv[2])) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text = formats::isValidUtf8(line) ? formats::utf8ToCp1252(line) : line;
        std::string phonetic = translator.translateText(text);
        std::cout << line << '\t' << formats::cp1252ToUtf8(phonetic);
        if (units) {
            std::cout << '\t';
            bool first = true;
            for (const std::string& name : diphone::unitsNeeded(phonetic)) {
                std::cout << (first ? "" : " ") << formats::cp1252ToUtf8(name);
                first = false;
            }
        }
        std::cout << '\n';
    }
    return 0;
}
