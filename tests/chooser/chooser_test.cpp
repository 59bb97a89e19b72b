// The spoken file chooser on a real folder: typed paths, the list with its keys,
// marks and colours, and the screen put back afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "chooser/chooser.h"
#include "console/screen.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "speech/spoken_fixture.h"

using namespace kalimo::testing;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

class Chooser : public SpokenTest {
protected:
    void SetUp() override {
        SpokenTest::SetUp();
        start = platform::currentDirectory();
        folder = makeTempDir();
        here = platform::corePath(folder);
        for (const char* name : {"agenda.txt", "Água.exe", "beta.txt", "maria.doc", "mario.exe", "zeta.bin", ".oculto"})
            std::ofstream(folder + "/" + name) << "x";
        fs::create_directories(folder + "/pasta");
        std::ofstream(folder + "/pasta/nota.txt") << "x";
        std::ofstream(folder + "/pasta/prog.exe") << "x";
        ASSERT_TRUE(platform::setCurrentDirectory(here));
    }
    void TearDown() override {
        platform::setCurrentDirectory(start);
        fs::remove_all(folder);
        SpokenTest::TearDown();
    }

    static void blankRows() {
        for (int row = 1; row <= 25; ++row) {
            console::moveCursor(1, row);
            console::clearToLineEnd();
        }
    }

    // chooseFile at (1, row) with the keys of a key script.
    std::string choose(const std::string& keys, int row = 2, int height = 10) {
        console::moveCursor(1, row);
        script(keys);
        std::string path = "unchanged";
        chooser::chooseFile(height, path);
        return path;
    }

    // Rows 3..25 written in cyan on blue, so what the list covered can be compared.
    void fillScreen() {
        console::currentAttribute = 0x13;
        for (int row = 3; row <= 25; ++row) {
            console::moveCursor(1, row);
            console::writeText("linha " + std::to_string(row) + " do fundo");
        }
        console::currentAttribute = 0x1E;
    }
    struct Snapshot {
        std::vector<std::uint8_t> chars, attrs;
        bool operator==(const Snapshot&) const = default;
    };
    // The cells of rows `from`..25.
    static Snapshot snapshot(int from = 3) {
        Snapshot s;
        for (int row = from; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                s.chars.push_back(console::screenCharAt(column, row));
                s.attrs.push_back(console::screenAttrAt(column, row));
            }
        return s;
    }

    std::string start, folder;
    std::string here;   // the folder as the core names it
};

const char* const sorted[] = {"agenda.txt", "Água.exe", "beta.txt", "maria.doc", "mario.exe", "zeta.bin"};

}  // namespace

TEST_F(Chooser, TypedAnswersWithoutAList) {
    EXPECT_EQ(choose("key Enter\n"), "");
    EXPECT_EQ(choose("type abc\nkey Esc\n"), "");
    // A name without '*' comes back as typed, without blanks and control characters
    // around it, and no list was drawn.
    Snapshot before = snapshot();
    EXPECT_EQ(choose("type   nome.exe  \nkey Enter\n"), "nome.exe");
    EXPECT_EQ(snapshot(), before);
    // A directory that exists gets its separator.
    EXPECT_EQ(choose("type pasta\nkey Enter\n"), "pasta/");
    EXPECT_EQ(platform::currentDirectory(), here);
}

TEST_F(Chooser, TheListIsSortedColouredAndTheScreenComesBack) {
    fillScreen();
    console::moveCursor(1, 2);
    Snapshot before = snapshot();
    whenResting([this] {
        // Accented names sort with their base letters: agenda before Água.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(gridRow(2 + i), std::string(" ") + cp(sorted[i])) << i;
        EXPECT_EQ(gridRow(8), "linha 8 do fundo");   // rows below the last entry are not written
        EXPECT_EQ(console::screenAttrAt(2, 2), 0x6E);   // the current entry: yellow on the list's colour
        EXPECT_EQ(console::screenAttrAt(2, 3), 0x6F);   // the others white
        EXPECT_EQ(console::screenAttrAt(40, 2), 0x6F);
        EXPECT_EQ(console::cursorColumn(), 1);
        EXPECT_EQ(console::cursorRow(), 2);
        script("key Esc\n");
    });
    EXPECT_EQ(choose("key Tab\n"), "");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(gridRow(2), "");   // the line editor's own (empty) line
    EXPECT_EQ(console::currentAttribute, 0x1E);
    EXPECT_EQ(console::cursorColumn(), 1);
    EXPECT_EQ(console::cursorRow(), 2);
    EXPECT_EQ(platform::currentDirectory(), here);
}

TEST_F(Chooser, PickingFromTheList) {
    struct Case {
        const char* keys;
        std::string path;
        int beeps;
    } cases[] = {
        {"key Tab\nkey Enter\n", "agenda.txt", 0},
        {"key Tab\nkey Down\nkey Enter\n", cp("Água.exe"), 0},
        {"key Tab\nkey PageDown\nkey Up\nkey Enter\n", "zeta.bin", 1},   // ten down go past the end
        {"key Tab\nkey End\nkey Up\nkey Home\nkey Down\nkey Enter\n", cp("Água.exe"), 0},
        // Up leaves the editor for the list; Up again goes before the first entry, and
        // Enter there picks nothing (a beep for each).
        {"key Up\nkey Up\nkey Enter\n", "", 2},
        {"type *.txt\nkey Enter\nkey Down\nkey Enter\n", "beta.txt", 0},
        {"type ma\nkey Tab\nkey Down\nkey Enter\n", "mario.exe", 0},
        {"type *.ex\nkey F2\nkey Down\nkey Enter\n", "mario.exe", 0},
        // Keys that mean nothing to the list start it over on the same entry.
        {"key Tab\nkey Down\ntype q\nkey F1\nkey Enter\n", cp("Água.exe"), 0},
    };
    for (const Case& c : cases) {
        clearPlayed();
        EXPECT_EQ(choose(c.keys), c.path) << c.keys;
        EXPECT_EQ(count("beep"), c.beeps) << c.keys;
    }
}

TEST_F(Chooser, DownPastTheEndBeepsAtTheCornerAndUpSpeaksTheLast) {
    // From row 20 the list is cut at row 25, and keeps off its bottom-right cell.
    whenResting([this] {
        EXPECT_EQ(console::cursorColumn(), 79);
        EXPECT_EQ(console::cursorRow(), 25);
        EXPECT_EQ(count("beep"), 1);
        clearPlayed();
        script("key Up\n");
        whenResting([this] {
            EXPECT_EQ(console::cursorRow(), 25);
            EXPECT_EQ(console::cursorColumn(), 1);
            EXPECT_EQ(names(), (Names{"_46"}));   // "zeta.bin": the word is silent here, its full stop is not
            EXPECT_EQ(console::screenAttrAt(2, 25), 0x6E);
            script("key Enter\n");
        });
    });
    EXPECT_EQ(choose("key Tab\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n", 20), "zeta.bin");
}

TEST_F(Chooser, MarksAreForTheEyeOnly) {
    whenResting([this] {
        EXPECT_EQ(console::screenAttrAt(2, 2), 0x62);   // marked with the space bar: green
        EXPECT_EQ(console::screenAttrAt(2, 3), 0x62);   // Shift+Down marked it and the next
        EXPECT_EQ(console::screenAttrAt(2, 4), 0x6E);   // which is current
        EXPECT_EQ(console::screenAttrAt(2, 5), 0x6F);
        // Reaching a marked entry beeps (after Space, after Shift+Down), and so does
        // Shift+Down on an unmarked one.
        EXPECT_EQ(count("beep"), 3);
        script("key *\n");
        whenResting([this] {
            for (int row = 2; row <= 7; ++row)
                if (row != 4) {
                    EXPECT_EQ(console::screenAttrAt(2, row), 0x62) << row;
                }
            script("key /\n");
            whenResting([this] {
                for (int row = 2; row <= 7; ++row)
                    if (row != 4) {
                        EXPECT_EQ(console::screenAttrAt(2, row), 0x6F) << row;
                    }
                clearPlayed();
                script("key +\nkey Up\nkey Shift+Down\nkey Enter\n");
            });
        });
    });
    // The result is always the one current entry.
    EXPECT_EQ(choose("key Tab\nkey Space\nkey Down\nkey Shift+Down\n"), "beta.txt");
    // '+' marks beta, which beeps as the marked current entry; Up; Shift+Down over the
    // unmarked Água beeps; the marked beta reached beeps again.
    EXPECT_EQ(count("beep"), 3);
}

TEST_F(Chooser, ShiftWithHomeEndAndUp) {
    auto foregrounds = [] {
        std::string s;
        for (int row = 2; row <= 7; ++row) s += std::to_string(console::screenAttrAt(2, row) & 0x0F) + " ";
        return s;
    };
    whenResting([this, foregrounds] {
        // Shift+End marked from the current entry to the last, which is now current.
        EXPECT_EQ(foregrounds(), "15 15 2 2 2 14 ");
        clearPlayed();
        script("key Shift+Up\nkey Up\nkey Shift+Home\n");
        whenResting([this, foregrounds] {
            // Shift+Up unmarked the last with a click; Shift+Home unmarked up to the
            // current entry with a beep.
            EXPECT_EQ(count("click"), 1);
            EXPECT_EQ(foregrounds(), "14 15 15 15 2 15 ");
            script("key Enter\n");
        });
    });
    EXPECT_EQ(choose("key Tab\nkey Down\nkey Down\nkey Shift+End\n"), "agenda.txt");
}

TEST_F(Chooser, F5JumpsByFirstLetter) {
    struct Case {
        const char* keys;
        std::string path;
        int beeps;
    } cases[] = {
        {"key Tab\nkey F5\ntype m\nkey Enter\n", "maria.doc", 0},
        {"key Tab\nkey F5\ntype M\nkey Ctrl+F5\nkey Enter\n", "mario.exe", 0},
        {"key Tab\nkey F5\ntype m\nkey Ctrl+F5\nkey Ctrl+F5\nkey Enter\n", "", 2},   // none follows; Enter there
        // From after the current agenda.txt; Á is not A to the search.
        {"key Tab\nkey F5\ntype a\nkey Enter\n", "", 2},
        {"key Tab\nkey Ctrl+F5\nkey Enter\n", "", 2},   // no letter yet in this pass
    };
    for (const Case& c : cases) {
        clearPlayed();
        EXPECT_EQ(choose(c.keys), c.path) << c.keys;
        EXPECT_EQ(count("beep"), c.beeps) << c.keys;
    }
}

TEST_F(Chooser, LeftAndRightSpellTheNames) {
    whenResting([this] {
        clearPlayed();
        script("key Left\nkey Right\n");
        whenResting([this] {
            // Left spells the short name, Right the long one.
            EXPECT_EQ(names(), (Names{"_193", "_71", "_85", "_65", "_46", "_69", "_88", "_69",    //
                                      "_193", "_103", "_117", "_97", "_46", "_101", "_120", "_101"}));
            script("key Enter\n");
        });
    });
    EXPECT_EQ(choose("key Tab\nkey Down\n"), cp("Água.exe"));
}

TEST_F(Chooser, TabInTheListGoesBackToAnEmptyLine) {
    whenResting([this] {
        EXPECT_EQ(count("click"), 2);
        EXPECT_EQ(gridRow(2), "");         // the list is gone, the line empty again
        EXPECT_EQ(gridRow(3), "");
        script("type beta.txt\nkey Enter\n");
    });
    EXPECT_EQ(choose("type ag\nkey Tab\nkey Tab\n"), "beta.txt");
}

// A list asked for by a key (Tab) with nothing to show is said with the beep on the
// field's row, and the question comes back below it with what was typed, to be
// finished or corrected; a pattern given with Enter too, rather than answering with
// its folder alone.
TEST_F(Chooser, NoListToShowGivesTheFieldBack) {
    const std::string folders = makeTempDir();   // a home holding only folders
    fs::create_directories(folders + "/Documentos");
    const struct {
        std::string folder;   // current folder, "" for the fixture's
        std::string keys, path, said, fieldAgain;
    } cases[] = {
        {folders, "key Tab\ntype prog\nkey Enter\n", "prog", "A pasta não tem arquivos", "prog"},
        {"", "type zz\nkey Tab\ntype a\nkey Enter\n", "zza", "Nenhum arquivo com esse nome", "zza"},
        {"", "type pasta/x\nkey Tab\nkey Backspace\ntype nota.txt\nkey Enter\n", "pasta/nota.txt",
         "Nenhum arquivo com esse nome", "pasta/nota.txt"},
        {"", "type /nao/existe/\nkey Tab\nkey Esc\n", "", "A pasta não existe", "/nao/existe/"},
        {"", "type zz*\nkey Enter\nkey Esc\n", "", "Nenhum arquivo com esse nome", "zz*"},
        {"", "type pas*\nkey Enter\nkey Esc\n", "", "Nenhum arquivo com esse nome", "pas*"},   // only a folder
        {"", "type /nada/por/aqui/*\nkey Enter\nkey Esc\n", "", "A pasta não existe", "/nada/por/aqui/*"},
        {"", "type " + platform::hostPath(here) + "/pasta/zz*\nkey Tab\nkey Esc\n", "", "Nenhum arquivo com esse nome",
         here + "/pasta/zz*"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::setCurrentDirectory(c.folder.empty() ? here : platform::corePath(c.folder)));
        clearPlayed();
        blankRows();
        EXPECT_EQ(choose(c.keys), c.path) << c.keys;
        EXPECT_EQ(count("beep"), 1) << c.keys;
        EXPECT_EQ(gridRow(2), cp(c.said)) << c.keys;
        EXPECT_EQ(gridRow(3), c.fieldAgain) << c.keys;
    }
    platform::setCurrentDirectory(here);
    fs::remove_all(folders);
}

// The field shows the answer the list gave, not the longer text typed before it.
TEST_F(Chooser, TheFieldShowsTheAnswer) {
    std::string dots;   // typed longer than the answer
    for (int i = 0; i < 10; ++i) dots += "./";
    const std::string typed = platform::hostPath(here) + "/pasta/" + dots + "n";
    const struct {
        std::string keys, path;   // the path, or "" for the file's full path
    } cases[] = {
        {"type " + typed + "\nkey Tab\nkey Enter\n", ""},
        {"type pasta/" + dots + "n\nkey Tab\nkey Esc\n", "pasta/" + dots},   // Esc keeps the folder
    };
    for (const auto& c : cases) {
        blankRows();
        const std::string path = choose(c.keys);
        if (c.path.empty()) {
            EXPECT_EQ(path.find("./"), std::string::npos) << path;
            EXPECT_EQ(readFile(platform::hostPath(path)), "x") << path;
        } else {
            EXPECT_EQ(path, c.path) << c.keys;
        }
        EXPECT_EQ(gridRow(2), path.substr(0, 79)) << c.keys;   // as much as the row holds
    }
}

TEST_F(Chooser, AnotherFolderGivesAFullPath) {
    const std::string other = here + "/pasta";
    struct Case {
        std::string keys, path;
    } cases[] = {
        {"type " + platform::hostPath(other) + "\nkey Tab\nkey Down\nkey Enter\n", other + "/prog.exe"},
        {"type pasta/\nkey Tab\nkey Enter\n", other + "/nota.txt"},
        {"type " + platform::hostPath(other) + "/*.exe\nkey Enter\nkey Enter\n", other + "/prog.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose(c.keys), c.path) << c.keys;
        EXPECT_EQ(platform::currentDirectory(), here) << c.keys;
    }
}

// A leading "~" is the home folder for the list too; what was typed comes back as
// typed when the list has nothing to show.
TEST_F(Chooser, TheHomeFolderIsListedByItsTilde) {
    const char* saved = std::getenv("HOME");
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", platform::hostPath(here + "/pasta").c_str(), 1);
    const struct {
        std::string keys, path, said;   // said: the first row's text when no list was shown
    } cases[] = {
        {"type ~\nkey Tab\nkey Enter\n", here + "/pasta/nota.txt", ""},
        {"type ~/\nkey Tab\nkey Down\nkey Enter\n", here + "/pasta/prog.exe", ""},
        {"type ~/p*\nkey Tab\nkey Enter\n", here + "/pasta/prog.exe", ""},
        {"type ~/*.exe\nkey Enter\nkey Enter\n", here + "/pasta/prog.exe", ""},
        {"type ~/zz*\nkey Tab\nkey Esc\n", "", "Nenhum arquivo com esse nome"},
    };
    for (const auto& c : cases) {
        clearPlayed();
        blankRows();
        EXPECT_EQ(choose(c.keys), c.path) << c.keys;
        EXPECT_EQ(count("beep"), c.said.empty() ? 0 : 1) << c.keys;
        if (!c.said.empty()) {
            EXPECT_EQ(gridRow(2), cp(c.said)) << c.keys;
            EXPECT_EQ(gridRow(3), "~/zz*") << c.keys;   // not the folder it stands for
        }
        EXPECT_EQ(platform::currentDirectory(), here) << c.keys;
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(Chooser, AOneRowListHasNoBlankBeforeTheNames) {
    whenResting([this] {
        EXPECT_EQ(gridRow(2), cp("Água.exe"));
        script("key Enter\n");
    });
    EXPECT_EQ(choose("key Tab\nkey Down\n", 2, 1), cp("Água.exe"));
}

TEST_F(Chooser, ANameOutsideTheCodePageStillOpensItsFile) {
    const std::string other = makeTempDir();
    std::ofstream(other + "/\xE6\x97\xA5\xE6\x9C\xAC.exe") << "real";   // two CJK characters
    std::ofstream(other + "/\xC1gua.txt") << "old";                      // a Latin-1 byte, not UTF-8
    whenResting([this] {
        EXPECT_EQ(gridRow(2), " ??.exe");
        EXPECT_EQ(gridRow(3), cp(" Água.txt"));
        script("key Enter\n");
    });
    std::string path = choose("type " + other + "/\nkey Tab\n");
    EXPECT_EQ(path, platform::corePath(other) + "/__~1.EXE");
    EXPECT_EQ(readFile(platform::hostPath(path)), "real");
    path = choose("type " + other + "/\nkey Tab\nkey Down\nkey Enter\n");
    EXPECT_EQ(readFile(platform::hostPath(path)), "old");
    fs::remove_all(other);
}

TEST_F(Chooser, ProgramsWithoutAnExtensionAreListed) {
    // Most programs here have no extension; the list must not lose them.
    const std::string programs = makeTempDir();
    for (const char* name : {"editor", "gravador", "leia.txt", "relogio"}) std::ofstream(programs + "/" + name) << "x";
    ASSERT_TRUE(platform::setCurrentDirectory(platform::corePath(programs)));
    whenResting([this] {
        EXPECT_EQ(gridRow(2), " editor");
        EXPECT_EQ(gridRow(3), " gravador");
        EXPECT_EQ(gridRow(4), " leia.txt");
        EXPECT_EQ(gridRow(5), " relogio");
        script("key Down\nkey Enter\n");
    });
    EXPECT_EQ(choose("key Tab\n"), "gravador");
    struct Case {
        const char* keys;
        const char* path;
    } cases[] = {
        {"type *.*\nkey Enter\nkey End\nkey Enter\n", "relogio"},
        {"type re\nkey Tab\nkey Enter\n", "relogio"},   // still a prefix: re lists re*
        {"type g\nkey Tab\nkey Down\nkey Enter\n", ""},  // only gravador: Down goes past it
    };
    for (const Case& c : cases) EXPECT_EQ(choose(c.keys), c.path) << c.keys;
    platform::setCurrentDirectory(here);
    fs::remove_all(programs);
}
