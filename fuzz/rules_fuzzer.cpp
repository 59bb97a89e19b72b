// libFuzzer target: the rule and exception loaders on arbitrary files, then the
// translator and the unit planner on arbitrary text with whatever was loaded.
// Input: rule file, then exception file, then text, separated by "\n==\n"
// (missing pieces are empty). Any read or write outside a buffer is reported by
// the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diphone/translator.h"
#include "diphone/units.h"

namespace {

std::string_view take(std::string_view& rest) {
    constexpr std::string_view separator = "\n==\n";
    std::size_t at = rest.find(separator);
    std::string_view piece = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + separator.size());
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);   // exactly its size
    std::string_view rest = input;
    std::string rules(take(rest));
    std::string exceptions(take(rest));
    std::string text(rest.substr(0, 4000));

    diphone::Translator translator;
    translator.loadRulesText(rules);
    translator.loadExceptionsText(exceptions);
    if (translator.exceptionCount() > diphone::maxExceptions) __builtin_trap();

    // The rules and exceptions read, on the text given and on the rule file itself.
    for (const std::string* t : {&text, &rules}) {
        std::string phonetic = translator.translateText(t->substr(0, 4000));
        std::string prepared = diphone::preTranslate(t->substr(0, 4000));
        for (char c : prepared)
            if (c != '\x01' && static_cast<unsigned char>(c) < 32) __builtin_trap();   // no control bytes survive
        auto resolution = diphone::resolveUnits(phonetic, [](const std::string& name) { return name.size() % 2 == 0; });
        (void)resolution;
    }
    return 0;
}
