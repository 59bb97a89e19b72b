// What one REGEDIT4 file says: keys, values, deletions, and the lines it cannot read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formats/registry_file.h"

namespace {

using namespace formats;
namespace fs = std::filesystem;

const char* const voiceKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4";

// The value `name` of `path` in the text, as "TYPE:BYTES" (BYTES as text), "deleted" or
// "silent".
std::string lookUp(const std::string& text, const std::string& path, const std::string& name) {
    RegistryFile file;
    if (!parseRegistryText(text, file)) return "not a registry file";
    const RegistryEntry* found = nullptr;
    switch (findRegistryValue(file, registryLocalMachine, path, name, &found)) {
    case RegistryAnswer::silent: return "silent";
    case RegistryAnswer::deleted: return "deleted";
    case RegistryAnswer::present: break;
    }
    return std::to_string(found->type) + ":" + std::string(found->data.begin(), found->data.end());
}

TEST(RegistryFile, ReadsKeysAndValuesAsTheRegistryEditorWritesThem) {
    const std::string head = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\r\n";
    struct Case {
        std::string body, path, name, expected;
    } cases[] = {
        {"@=\"D:\\\\voz\\\\br4\"\r\n", voiceKey, "", std::string("1:D:\\voz\\br4") + '\0'},
        // Key and value names compare without regard to case, accented letters too.
        {"\"Caminho\"=\"x\"\r\n", "software\\tcts\\MBROLA\\Databases\\br4", "CAMINHO", std::string("1:x") + '\0'},
        {"\"q\"=\"diz \\\"oi\\\"\"\n", voiceKey, "q", std::string("1:diz \"oi\"") + '\0'},
        {"\"n\"=dword:0000010a\n", voiceKey, "n", std::string("4:\x0a\x01\0\0", 6)},
        {"\"b\"=hex:41,42,\\\n  43\n", voiceKey, "b", "3:ABC"},
        {"\"e\"=hex(2):41,00\n", voiceKey, "e", std::string("2:A") + '\0'},
        // A later line of the same value wins; a deletion hides what came before.
        {"@=\"a\"\n@=\"b\"\n", voiceKey, "", std::string("1:b") + '\0'},
        {"@=\"a\"\n@=-\n", voiceKey, "", "deleted"},
        {"@=\"a\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS]\n", voiceKey, "", "deleted"},
        // A bad line costs that line only.
        {"\"x\"=\"no end\n\"y\"=\"ok\"\n", voiceKey, "y", std::string("1:ok") + '\0'},
        {"\"x\"=\"bad \\q escape\"\n", voiceKey, "x", "silent"},
        {"\"x\"=dword:123456789\n", voiceKey, "x", "silent"},
        {"\"x\"=hex:4g\n", voiceKey, "x", "silent"},
        {"[HKEY_NOWHERE\\A]\n\"x\"=\"1\"\n", "A", "x", "silent"},
        {"", voiceKey, "missing", "silent"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookUp(head + c.body, c.path, c.name), c.expected) << c.body;
    // A seed for the reader's fuzz target.
    fs::path seeds = fs::path(KALIMO_BIN_DIR).parent_path() / "fuzz-seeds" / "registry";
    fs::create_directories(seeds);
    std::ofstream(seeds / "voice.reg", std::ios::binary) << head + cases[0].body + cases[4].body + cases[8].body;

    EXPECT_EQ(lookUp("[HKEY_LOCAL_MACHINE\\A]\n@=\"x\"\n", "A", ""), "not a registry file");
    RegistryFile file;
    ASSERT_TRUE(parseRegistryText("REGEDIT4\n\"orphan\"=\"x\"\n[HKEY_LOCAL_MACHINE\\A]\nnonsense\n", file));
    ASSERT_EQ(file.problems.size(), 2u);
    EXPECT_EQ(file.problems[0], "line 2: a value outside any key");
    EXPECT_EQ(file.problems[1], "line 4: neither a key nor a value");
}

}  // namespace
