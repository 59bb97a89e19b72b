// The terminal console: the key parser on byte tables, the screen writer's bytes, and
// the real backend in a tmux pane (keys sent with send-keys, the screen read back with
// capture-pane, the tty modes compared before and after every way the program ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/desktop.h"
#include "platform/terminal/key_parser.h"
#include "platform/terminal/screen_writer.h"
#include "platform/types.h"
#include "support/ci.h"
#include "support/world.h"

using namespace platform;

namespace {

std::string describe(const std::vector<KeyStroke>& keys) {
    std::string s;
    for (const KeyStroke& k : keys)
        s += "[" + std::to_string(k.virtualKey) + "," + std::to_string(k.character) + "," +
             std::to_string(k.modifiers) + (k.release ? ",up" : "") + "]";
    return s;
}

std::vector<KeyStroke> parseAll(const std::string& bytes, bool byteByByte) {
    TerminalKeyParser parser;
    std::vector<KeyStroke> out;
    if (byteByByte)
        for (char c : bytes) parser.feed(&c, 1, out);
    else
        parser.feed(bytes.data(), bytes.size(), out);
    parser.flush(out);
    return out;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerHandlesFaults = true;
#else
constexpr bool sanitizerHandlesFaults = false;
#endif

constexpr std::uint8_t S = MOD_SHIFT_DOWN, C = MOD_CONTROL_DOWN, A = MOD_MENU_DOWN;

struct KeyCase {
    const char* bytes;
    std::vector<KeyStroke> keys;
};

// Each case's bytes, given at once and one by one, come out as its keys.
template <std::size_t N>
void expectKeys(const KeyCase (&cases)[N]) {
    for (const KeyCase& c : cases)
        for (bool split : {false, true})
            EXPECT_EQ(describe(parseAll(c.bytes, split)), describe(c.keys))
                << "bytes " << ::testing::PrintToString(std::string(c.bytes)) << (split ? " fed one by one" : "");
}

}  // namespace

TEST(TerminalKeyParser, SequencesGiveTheirKeys) {
    struct Case {
        const char* bytes;
        std::vector<KeyStroke> keys;
    } cases[] = {
        {"a", {{'A', 'a', 0}}},
        {"Q", {{'Q', 'Q', S}}},
        {"7", {{'7', '7', 0}}},
        {"?", {{VK_OEM_2, '?', S}}},
        {" ", {{VK_SPACE, ' ', 0}}},
        {"\r", {{VK_RETURN, 13, 0}}},
        {"\n", {{VK_RETURN, 13, 0}}},
        {"\x7f", {{VK_BACK, 8, 0}}},      // the usual erase character
        {"\x08", {{VK_BACK, 8, C}}},      // the other one: Ctrl+Backspace
        {"\t", {{VK_TAB, 9, 0}}},
        {"\x01", {{'A', 1, C}}},
        {"\x03", {{'C', 3, C}}},     // Ctrl+C is a key, not a signal
        {"\x1a", {{'Z', 26, C}}},
        {"\x11", {{'Q', 17, C}}},
        {"", {{VK_CONTROL, -1, C}, {VK_CONTROL, -1, 0, true}}},   // NUL (Ctrl+Space): Ctrl alone
        // function keys, both forms, with modifier parameters
        {"\x1bOP", {{VK_F1, -1, 0}}},
        {"\x1bOS", {{VK_F1 + 3, -1, 0}}},
        {"\x1b[11~", {{VK_F1, -1, 0}}},
        {"\x1b[14~", {{VK_F1 + 3, -1, 0}}},
        {"\x1b[15~", {{VK_F1 + 4, -1, 0}}},
        {"\x1b[17~", {{VK_F1 + 5, -1, 0}}},
        {"\x1b[21~", {{VK_F10, -1, 0}}},
        {"\x1b[23~", {{VK_F11, -1, 0}}},
        {"\x1b[24~", {{VK_F12, -1, 0}}},
        {"\x1b[1;5P", {{VK_F1, -1, C}}},
        {"\x1b[1;2Q", {{VK_F1 + 1, -1, S}}},
        {"\x1b[15;5~", {{VK_F1 + 4, -1, C}}},
        {"\x1b[24;6~", {{VK_F12, -1, C | S}}},
        {"\x1b[23;7~", {{VK_F11, -1, C | A}}},
        {"\x1b[24;8~", {{VK_F12, -1, C | A | S}}},
        {"\x1b[[A", {{VK_F1, -1, 0}}},   // Linux console
        // cursor and editing keys
        {"\x1b[A", {{VK_UP, -1, 0}}},
        {"\x1bOB", {{VK_DOWN, -1, 0}}},
        {"\x1b[1;5D", {{VK_LEFT, -1, C}}},
        {"\x1b[1;3C", {{VK_RIGHT, -1, A}}},
        {"\x1b[1;4A", {{VK_UP, -1, S | A}}},
        {"\x1b\x1b[D", {{VK_LEFT, -1, A}}},
        {"\x1b[1~", {{VK_HOME, -1, 0}}},
        {"\x1b[H", {{VK_HOME, -1, 0}}},
        {"\x1bOH", {{VK_HOME, -1, 0}}},
        {"\x1b[7~", {{VK_HOME, -1, 0}}},
        {"\x1b[4~", {{VK_END, -1, 0}}},
        {"\x1b[F", {{VK_END, -1, 0}}},
        {"\x1bOF", {{VK_END, -1, 0}}},
        {"\x1b[8~", {{VK_END, -1, 0}}},
        {"\x1b[5~", {{VK_PRIOR, -1, 0}}},
        {"\x1b[6;5~", {{VK_NEXT, -1, C}}},
        {"\x1b[2~", {{VK_INSERT, -1, 0}}},
        {"\x1b[2;2~", {{VK_INSERT, -1, S}}},
        {"\x1b[3~", {{VK_DELETE, -1, 0}}},
        {"\x1b[Z", {{VK_TAB, 9, S}}},
        {"\x1bOM", {{VK_RETURN, 13, 0}}},
        // Esc alone, Alt by the escape prefix (no character)
        {"\x1b", {{VK_ESCAPE, 27, 0}}},
        {"\x1b\x1b", {{VK_ESCAPE, 27, 0}, {VK_ESCAPE, 27, 0}}},
        {"\x1bx", {{'X', -1, A}}},
        {"\x1bX", {{'X', -1, A | S}}},
        {"\x1b" "5", {{'5', -1, A}}},
        {"\x1b\r", {{VK_RETURN, -1, A}}},
        {"\x1b\x01", {{'A', -1, A | C}}},
        {"\x1b[", {{VK_OEM_4, -1, A}}},   // Alt+[ once no byte follows
        // UTF-8 as code page 1252 characters without a key
        {"\xc3\xa1", {{0, 0xe1, 0}}},
        {"\xc3\x87", {{0, 0xc7, 0}}},
        {"\xe2\x82\xac", {{0, 0x80, 0}}},
        {"\xe2\x86\x92", {{0, 0x90, 0}}},  // no code page 1252 code: marked, to be refused
        {"\xc2\x90", {}},                  // a C1 control is no character
        {"\xc3(", {{'9', '(', S}}},       // malformed: the lead byte is dropped
        {"\x1b\xc3\xa1", {}},              // Alt with an accented letter
        // unknown or foreign sequences are dropped whole
        {"\x1b[99~z", {{'Z', 'z', 0}}},
        {"\x1b[1;5X", {}},
        {"\x1b[?1;2c", {}},
        {"\x1b[<0;5;7M", {}},
        {"\x1b[2A", {}},
        {"\x1b[1 q", {}},
        {"\x1b[1\x01", {{'A', 1, C}}},    // broken off: the control byte still counts
        {"\x1b[1;5", {}},                  // cut short: nothing once the delay passes
        {"\xc3", {}},
    };
    for (const Case& c : cases) {
        std::string bytes = *c.bytes ? c.bytes : std::string("\0", 1);
        std::vector<KeyStroke> expected = c.keys;
        for (bool split : {false, true}) {
            std::vector<KeyStroke> got = parseAll(bytes, split);
            EXPECT_EQ(describe(got), describe(expected))
                << "bytes " << ::testing::PrintToString(bytes) << (split ? " fed one by one" : "");
        }
    }
}

// Where the terminal offers the progressive keyboard protocol every key is a
// sequence with its release, Ctrl alone included; the keys come out as the usual ones.
TEST(TerminalKeyParser, TheProgressiveProtocolGivesTheSameKeysAndCtrlAlone) {
    const KeyCase cases[] = {
        {"\x1b[57442;5u\x1b[57442;1:3u", {{VK_CONTROL, -1, C}, {VK_CONTROL, -1, 0, true}}},   // Ctrl alone
        {"\x1b[57448;5u\x1b[57448;1:3u", {{VK_CONTROL, -1, C}, {VK_CONTROL, -1, 0, true}}},   // the right one
        {"\x1b[57441;2u\x1b[57441;1:3u", {{VK_SHIFT, -1, S}, {VK_SHIFT, -1, 0, true}}},
        {"\x1b[97;;97u\x1b[97;1:3u", {{'A', 'a', 0}}},             // a key's release means nothing
        {"\x1b[97;2;65u", {{'A', 'A', S}}},                          // the text the key typed
        {"\x1b[50;2;64u", {{'2', '@', S}}},                          // whatever the layout
        {"\x1b[231;;231u", {{0, 0xe7, 0}}},                          // ç
        {"\x1b[101;;233u", {{0, 0xe9, 0}}},                          // é from a dead key
        {"\x1b[9749;;9749u", {{0, 0x90, 0}}},                        // ☕: no code, marked to be refused
        {"\x1b[32;;32u", {{VK_SPACE, ' ', 0}}},
        {"\x1b[32;5u", {{VK_CONTROL, -1, C}, {VK_CONTROL, -1, 0, true}}},   // Ctrl+Space, as elsewhere
        {"\x1b[99;5u", {{'C', 3, C}}},                               // Ctrl+C
        {"\x1b[99;5:2u", {{'C', 3, C}}},                             // held: repeats
        {"\x1b[120;3u", {{'X', -1, A}}},                             // Alt+X
        {"\x1b[92;5u", {{VK_OEM_5, 28, C}}},                         // Ctrl+\ types 28, as before
        {"\x1b[49;5u", {{'1', -1, C}}},
        {"\x1b[13u", {{VK_RETURN, 13, 0}}},
        {"\x1b[13;1:3u", {}},
        {"\x1b[57414u", {{VK_RETURN, 13, 0}}},                       // keypad Enter
        {"\x1b[9;2u", {{VK_TAB, 9, S}}},
        {"\x1b[27u", {{VK_ESCAPE, 27, 0}}},
        {"\x1b[127u", {{VK_BACK, 8, 0}}},
        {"\x1b[127;5u", {{VK_BACK, 8, C}}},
        {"\x1b[1;1:3A", {}},                                          // Up let go
        {"\x1b[1;5:1D", {{VK_LEFT, -1, C}}},
        {"\x1b[24;1:3~", {}},
        {"\x1b[15;1:2~", {{VK_F1 + 4, -1, 0}}},
        {"\x1b[57376u", {}},                                          // F13: no key of ours
        {"\x1b[?27u", {}},                                            // the terminal's answer to a query
    };
    expectKeys(cases);
}

// A paste the terminal marks fills one field: its first line, control characters as
// blanks, the rest dropped; what comes after the paste is read as keys again.
TEST(TerminalKeyParser, APasteTypesItsFirstLineOnly) {
    const KeyCase cases[] = {
        {"\x1b[200~ab\x1b[201~", {{'A', 'a', 0}, {'B', 'b', 0}}},
        {"\x1b[200~a\tb\r\nNome\r\n\r\x1b[201~\r", {{'A', 'a', 0}, {VK_SPACE, ' ', 0}, {'B', 'b', 0}, {VK_RETURN, 13, 0}}},
        {"\x1b[200~\xc3\xa1\nx\x1b[201~", {{0, 0xe1, 0}}},
        {"\x1b[200~\x1b\nx\x1b[201~q", {{VK_SPACE, ' ', 0}, {'Q', 'q', 0}}},   // nor is an Esc in it
    };
    expectKeys(cases);
}

TEST(TerminalKeyParser, TheTerminalsEraseCharacterIsBackspaceAndTheOtherCtrlBackspace) {
    struct Case {
        std::uint8_t erase;
        std::vector<KeyStroke> del, bs;
    } cases[] = {
        {0x7f, {{VK_BACK, 8, 0}}, {{VK_BACK, 8, C}}},
        {0x08, {{VK_BACK, 8, C}}, {{VK_BACK, 8, 0}}},
        {0, {{VK_BACK, 8, 0}}, {{VK_BACK, 8, 0}}},   // no erase character set: both erase
    };
    for (const Case& c : cases) {
        TerminalKeyParser parser;
        parser.setEraseCharacter(c.erase);
        std::vector<KeyStroke> del, bs;
        parser.feed("\x7f", 1, del);
        parser.feed("\x08", 1, bs);
        EXPECT_EQ(describe(del), describe(c.del)) << int(c.erase);
        EXPECT_EQ(describe(bs), describe(c.bs)) << int(c.erase);
    }
}

TEST(TerminalKeyParser, LoneEscWaitsForTheDelayButSequencesDoNot) {
    TerminalKeyParser parser;
    std::vector<KeyStroke> out;
    parser.feed("\x1b", 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(parser.pending());
    parser.flush(out);
    EXPECT_EQ(describe(out), describe({{VK_ESCAPE, 27, 0}}));
    EXPECT_FALSE(parser.pending());

    out.clear();
    parser.feed("\x1b[A\x1bx", 5, out);   // complete: no flush needed
    EXPECT_EQ(describe(out), describe({{VK_UP, -1, 0}, {'X', -1, A}}));
    EXPECT_FALSE(parser.pending());

    // An over-long parameter run is skipped to its final byte, across reads.
    out.clear();
    std::string longer = "\x1b[" + std::string(100, '1');
    parser.feed(longer.data(), longer.size(), out);
    parser.feed("1;2~q", 5, out);
    EXPECT_EQ(describe(out), describe({{'Q', 'q', 0}}));
}

TEST(TerminalKeyParser, SystemKeys) {
    EXPECT_TRUE(isSystemKeyStroke({'X', -1, A}));
    EXPECT_TRUE(isSystemKeyStroke({VK_F10, -1, 0}));
    EXPECT_TRUE(isSystemKeyStroke({VK_LEFT, -1, A | S}));
    EXPECT_FALSE(isSystemKeyStroke({'X', -1, A | C}));
    EXPECT_FALSE(isSystemKeyStroke({VK_F10, -1, C}));
    EXPECT_FALSE(isSystemKeyStroke({'A', 1, C}));
}

TEST(TerminalScreenWriter, SendsOnlyChangedCellsWithColoursOnce) {
    CellSurface surface;
    surface.resize(3, 2);
    const std::uint8_t ab[] = {'a', 0xe1};
    surface.write(0, 0, ab, 2, Rgb{255, 0, 0}, Rgb{0, 0, 255});
    TerminalScreenWriter writer;
    TerminalCaret caret;
    std::string first = writer.frame(surface, 80, 24, caret);
    const std::string red = "\x1b[38;2;255;0;0m", blue = "\x1b[48;2;0;0;255m";
    const std::string grey = "\x1b[38;2;192;192;192m", black = "\x1b[48;2;0;0;0m";
    EXPECT_EQ(first, "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H" + red + blue + "a\xc3\xa1" + grey + black + " " +
                         "\x1b[2;1H   ");
    EXPECT_FALSE(surface.anyDirty());
    EXPECT_EQ(writer.frame(surface, 80, 24, caret), "");

    // One changed cell: a jump and its glyph; the colours the terminal already has are not sent.
    const std::uint8_t z[] = {'z'};
    surface.write(1, 2, z, 1, Rgb{192, 192, 192}, Rgb{0, 0, 0});
    EXPECT_EQ(writer.frame(surface, 80, 24, caret), "\x1b[2;3Hz");
    surface.write(1, 1, z, 1, Rgb{192, 192, 192}, Rgb{0, 0, 255});
    EXPECT_EQ(writer.frame(surface, 80, 24, caret), "\x1b[2;2H" + blue + "z");

    // A terminal smaller than the grid gets what fits; the caret shows the cursor.
    writer.invalidate();
    caret = {true, 1, 0};
    EXPECT_EQ(writer.frame(surface, 2, 1, caret),
              "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H" + red + blue + "a\xc3\xa1\x1b[1;2H\x1b[?25h");
    EXPECT_EQ(writer.cursor(caret, 2, 1), "");
    caret.column = 2;   // outside the terminal: hidden
    EXPECT_EQ(writer.cursor(caret, 2, 1), "\x1b[?25l");
    caret.column = 0;
    EXPECT_EQ(writer.cursor(caret, 2, 1), "\x1b[1;1H\x1b[?25h");
    caret.visible = false;
    EXPECT_EQ(writer.cursor(caret, 2, 1), "\x1b[?25l");
}

TEST(TerminalScreenWriter, CellContentNeverActsOnTheTerminal) {
    struct Case {
        std::uint8_t byte;
        const char* shown;
    } cases[] = {{'a', "a"}, {0xe1, "\xc3\xa1"}, {0x80, "\xe2\x82\xac"}, {0x1b, " "}, {0x07, " "},
                 {0x7f, " "}, {0x81, " "},      {0x9d, " "},            {0x9b, "\xe2\x80\xba"}};
    for (const Case& c : cases) {
        std::string out;
        appendTerminalGlyph(out, c.byte);
        EXPECT_EQ(out, c.shown) << int(c.byte);
    }
}

// ---- the backend in a real terminal ------------------------------------------------

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

using kalimo::testing::readFile;

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

const std::string echoProgram = std::string(KALIMO_BIN_DIR) + "/kalimo_terminal_echo";

// A word for sh that stands for `text` as it is: a clone's path may hold blanks,
// accents and quotes.
std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// One tmux server of its own with one pane running a program under sh (the echo
// program unless told; the command may use $DIR, the pane's own folder), which
// records the tty modes before and after it and its exit status.
class Pane {
public:
    Pane(int columns, int rows, const std::string& command = "") {
        char pattern[] = "/tmp/kalimo-term-XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "";
        socket_ = "kalimo-term-" + std::to_string(getpid()) + "-" + std::to_string(++counter_);
        std::ofstream script(dir_ + "/run.sh");
        script << "ulimit -c 0\n"
               << "DIR=" << shellWord(dir_) << "\n"
               << "stty -a > \"$DIR/before\"\n"
               << (command.empty() ? "KALIMO_SCREEN_DUMP=\"$DIR/dump\" " + shellWord(echoProgram) + " \"$DIR/log\" \"$DIR/pid\""
                                   : command)
               << "\n"
               << "rc=$?\n"
               << "stty -a > \"$DIR/after\"\n"
               << "echo $rc > \"$DIR/rc.tmp\" && mv \"$DIR/rc.tmp\" \"$DIR/rc\"\n"
               << "exec sleep 600\n";
        script.close();
        tmux("new-session -d -s k -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + shellWord("sh " + shellWord(dir_ + "/run.sh")) +
             " \\; set -g set-clipboard on");
    }
    ~Pane() {
        tmux("kill-server");
        if (!dir_.empty()) run("rm -rf " + shellWord(dir_));
    }

    std::string tmux(const std::string& arguments) const {
        return run("LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
    }
    std::string dir() const { return dir_; }
    std::string screen(bool escapes = false) const { return tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t k"); }
    std::string show(const std::string& format) const {
        std::string s = tmux("display -p -t k '" + format + "'");
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    void keys(const std::string& arguments) const { tmux("send-keys -t k " + arguments); }
    std::string file(const std::string& name) const { return readFile(dir_ + "/" + name); }
    std::string modesNow() const { return run("stty -a -F " + show("#{pane_tty}") + " 2>&1"); }
    bool shows(const std::string& text, int ms = 5000) const {
        return waitFor([&] { return screen().find(text) != std::string::npos; }, ms);
    }
    bool ready() const { return shows("KALIMO ECO"); }
    int pid() const { return std::atoi(file("pid").c_str()); }
    // The program's exit status as sh saw it, -1 if it did not end.
    int status() const {
        if (!waitFor([&] { return !file("rc").empty(); })) return -1;
        return std::atoi(file("rc").c_str());
    }
    // Key messages logged so far (repaints left out).
    std::vector<std::string> keyLog() const {
        std::vector<std::string> lines;
        std::istringstream in(file("log"));
        for (std::string line; std::getline(in, line);)
            if (line != "paint") lines.push_back(line);
        return lines;
    }
    int paints() const {
        std::istringstream in(file("log"));
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line == "paint";
        return n;
    }

    // The terminal is as it was found: the same modes (the size line aside: a test may
    // resize), the shell's screen, a cursor.
    void expectRestored(const char* how, bool shellScreenChecked = true) const {
        auto modes = [](std::string s) { return s.substr(std::min(s.size(), s.find('\n'))); };
        EXPECT_FALSE(file("before").empty()) << how;
        EXPECT_EQ(modes(file("after")), modes(file("before"))) << how;
        // tmux reads the pane's last bytes in its own time.
        waitFor([&] { return show("#{alternate_on},#{cursor_flag}") == "0,1"; });
        EXPECT_EQ(show("#{alternate_on},#{cursor_flag}"), "0,1") << how;
        if (shellScreenChecked) {
            EXPECT_EQ(screen().find("KALIMO ECO"), std::string::npos) << how << "\n" << screen();
        }
    }

private:
    std::string dir_, socket_;
    static inline int counter_ = 0;
};

bool terminalTestsPossible(std::string& why) {
    if (run("command -v tmux").empty()) {
        why = "tmux is not installed";
        return false;
    }
    if (access(echoProgram.c_str(), X_OK) != 0) {
        why = echoProgram + " is not built";
        return false;
    }
    return true;
}

#define SKIP_WITHOUT_TMUX()                           \
    do {                                              \
        std::string why;                              \
        if (!terminalTestsPossible(why)) KALIMO_SKIP_OR_FAIL_ON_CI(why); \
    } while (0)

}  // namespace

TEST(TerminalBackendInTmux, KeysDrawingAndRestoreOnExit) {
    SKIP_WITHOUT_TMUX();
    Pane pane(100, 30);
    ASSERT_TRUE(pane.ready()) << pane.screen();

    std::string modes = pane.modesNow();
    for (const char* flag : {"-icanon", "-echo ", "-isig", "-ixon", "-icrnl"})
        EXPECT_NE(modes.find(flag), std::string::npos) << flag << " in\n" << modes;
    EXPECT_EQ(modes.find("-opost"), std::string::npos) << modes;
    EXPECT_EQ(pane.show("#{alternate_on}"), "1");
    auto cursor = [&] { return pane.show("#{cursor_x},#{cursor_y},#{cursor_flag}"); };
    waitFor([&] { return cursor() == "12,2,1"; });
    EXPECT_EQ(cursor(), "12,2,1");   // the caret
    EXPECT_EQ(pane.show("#{pane_title}"), "Eco á");
    pane.keys("C-p");   // the program puts "cópia" on the clipboard: OSC 52 reaches tmux
    EXPECT_TRUE(waitFor([&] { return pane.tmux("show-buffer") == "cópia"; })) << pane.tmux("show-buffer");
    std::string coloured = pane.screen(true);
    EXPECT_NE(coloured.find("\x1b[38;2;255;255;0m\x1b[48;2;0;0;255mKALIMO ECO"), std::string::npos) << coloured;

    std::vector<std::string> expected = {"down 80 2", "char 16 2"};
    struct Key {
        const char* sent;   // send-keys arguments
        std::vector<std::string> messages;
    } keys[] = {
        {"F5", {"down 116 0"}},
        {"F1", {"down 112 0"}},
        {"F12", {"down 123 0"}},
        {"C-F5", {"down 116 2"}},
        {"F10", {"sys 121 0"}},
        {"Up", {"down 38 0"}},
        {"S-Up", {"down 38 1"}},
        {"C-Left", {"down 37 2"}},
        {"M-Left", {"sys 37 4"}},
        {"Home", {"down 36 0"}},
        {"End", {"down 35 0"}},
        {"PPage", {"down 33 0"}},
        {"NPage", {"down 34 0"}},
        {"IC", {"down 45 0"}},
        {"DC", {"down 46 0"}},
        {"BTab", {"down 9 1", "char 9 1"}},
        {"Tab", {"down 9 0", "char 9 0"}},
        {"Enter", {"down 13 0", "char 13 0"}},
        {"BSpace", {"down 8 0", "char 8 0"}},
        {"-H 08", {"down 8 2", "char 8 2"}},   // the other erase byte: Ctrl+Backspace
        {"C-a", {"down 65 2", "char 1 2"}},
        {"C-c", {"down 67 2", "char 3 2"}},
        {"C-z", {"down 90 2", "char 26 2"}},
        {"M-x", {"sys 88 4"}},
        {"Escape", {"down 27 0", "char 27 0"}},
        {"A", {"down 65 1", "char 65 1"}},
        {"'?'", {"down 191 1", "char 63 1"}},
        {"-l 'á'", {"char 225 0"}},
        {"C-Space", {"down 17 2", "up 17 0"}},   // Ctrl alone, where the terminal cannot report it
        {"-l '☕'", {"char 144 0"}},              // no code: marked, for a field to refuse
        {"-H 1b 5b 39 39 7e 7a", {"down 90 0", "char 122 0"}},   // an unknown sequence, then z
    };
    for (const Key& k : keys) {
        expected.insert(expected.end(), k.messages.begin(), k.messages.end());
        pane.keys(k.sent);
        EXPECT_TRUE(waitFor([&] { return pane.keyLog().size() >= expected.size(); })) << k.sent;
        if (std::string(k.sent) == "-l 'á'") {
            EXPECT_TRUE(waitFor([&] { return pane.screen().find("last char: á") != std::string::npos; }))
                << pane.screen();
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pane.keyLog(), expected);
    EXPECT_EQ(pane.paints(), 1);

    pane.keys("C-q");
    EXPECT_EQ(pane.status(), 0);
    pane.expectRestored("after Ctrl+Q");
    std::string dump = pane.file("dump");
    EXPECT_EQ(dump.rfind("KALIMO ECO", 0), 0u) << dump;
    EXPECT_NE(dump.find("last char: z"), std::string::npos) << dump;
}

TEST(TerminalBackendInTmux, TheTtysOwnEraseCharacterIsBackspace) {
    SKIP_WITHOUT_TMUX();
    Pane pane(100, 30, "stty erase '^H'; " + shellWord(echoProgram) + " \"$DIR/log\" \"$DIR/pid\"");
    ASSERT_TRUE(pane.ready());
    pane.keys("-H 08");
    pane.keys("-H 7f");
    EXPECT_TRUE(waitFor([&] { return pane.keyLog().size() >= 4; }));
    EXPECT_EQ(pane.keyLog(), (std::vector<std::string>{"down 8 0", "char 8 0", "down 8 2", "char 8 2"}));
    pane.keys("C-q");
    EXPECT_EQ(pane.status(), 0);
}

TEST(TerminalBackendInTmux, SignalsAndExitRestoreTheTerminal) {
    SKIP_WITHOUT_TMUX();
    struct Case {
        const char* name;
        int signal;   // sent with kill; 0: Ctrl+T makes it abort; -1: Ctrl+E makes it call exit(5)
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP},
                 {"SIGQUIT", SIGQUIT}, {"SIGSEGV", SIGSEGV}, {"abort", 0},      {"exit", -1}};
    for (const Case& c : cases) {
        Pane pane(100, 30);
        ASSERT_TRUE(pane.ready()) << c.name;
        if (c.signal > 0) {
            ASSERT_GT(pane.pid(), 0);
            kill(pane.pid(), c.signal);
        } else {
            pane.keys(c.signal == 0 ? "C-t" : "C-e");
        }
        int expected = c.signal > 0 ? 128 + c.signal : c.signal == 0 ? 128 + SIGABRT : 5;
        // The signal goes on to the handler the process had before: under AddressSanitizer
        // that one reports the fault and exits with 1.
        if (c.signal == SIGSEGV && sanitizerHandlesFaults) expected = 1;
        EXPECT_EQ(pane.status(), expected) << c.name;
        pane.expectRestored(c.name);
    }
}

TEST(TerminalBackendInTmux, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    SKIP_WITHOUT_TMUX();
    Pane pane(100, 30);
    ASSERT_TRUE(pane.ready());
    kill(pane.pid(), SIGTSTP);
    EXPECT_TRUE(waitFor([&] { return pane.show("#{alternate_on}") == "0"; }));
    EXPECT_TRUE(waitFor([&] { return pane.modesNow().find(" icanon") != std::string::npos; })) << pane.modesNow();
    kill(pane.pid(), SIGCONT);
    EXPECT_TRUE(waitFor([&] { return pane.show("#{alternate_on}") == "1"; }));
    EXPECT_TRUE(pane.ready()) << pane.screen();   // drawn again after the screen was cleared
    EXPECT_NE(pane.modesNow().find("-icanon"), std::string::npos);
    pane.keys("k");
    EXPECT_TRUE(waitFor([&] { return pane.keyLog().size() == 2; }));
    pane.keys("C-q");
    EXPECT_EQ(pane.status(), 0);
    pane.expectRestored("after a stop");
}

TEST(TerminalBackendInTmux, SmallTerminalShowsWhatFitsAndResizeRepaints) {
    SKIP_WITHOUT_TMUX();
    Pane pane(40, 10);
    ASSERT_TRUE(pane.ready());
    std::string small = pane.screen();
    EXPECT_EQ(small.find("BOTTOM"), std::string::npos);
    EXPECT_LE(std::count(small.begin(), small.end(), '\n'), 10);
    pane.keys("k");
    EXPECT_TRUE(waitFor([&] { return pane.keyLog().size() == 2; }));
    int paintsBefore = pane.paints();
    pane.tmux("resize-window -t k -x 100 -y 30");
    EXPECT_TRUE(waitFor([&] { return pane.screen().find("BOTTOM") != std::string::npos; })) << pane.screen();
    EXPECT_GT(pane.paints(), paintsBefore);
    EXPECT_NE(pane.screen().find("down 75 0"), std::string::npos);
    pane.keys("C-q");
    EXPECT_EQ(pane.status(), 0);
    // tmux 3.3 keeps alternate-screen cells beyond the old width on the shell's screen
    // after a resize, so only the modes and the cursor are checked here.
    pane.expectRestored("after a resize", false);
}

// criaicone on a terminal. A paste far beyond the key queue into a field: the field
// takes what it holds, the refusal at its end discards the rest, and no pasted key
// answers the questions after it.
TEST(TerminalBackendInTmux, CriaiconeTakesAPasteAndRefusesBrailleAudibly) {
    SKIP_WITHOUT_TMUX();
    const std::string criaicone = std::string(KALIMO_BIN_DIR) + "/criaicone";
    Pane pane(100, 30,
              // A shell link, so the working directory and hot key can be read back field by field.
              "mkdir -p $DIR/.config/kalimo && printf '[KALIMO]\\nATALHO=LNK\\n' > $DIR/.config/kalimo/KALIMO.INI && "
              "cd $DIR && HOME=$DIR XDG_CONFIG_HOME=$DIR/.config XDG_DESKTOP_DIR=$DIR/Desktop KALIMO_WINDIR= "
              "KALIMO_CONSOLE=terminal KALIMO_AUDIO=none KALIMO_SOUND_LOG=$DIR/sound.log " + shellWord(criaicone));
    ASSERT_TRUE(pane.shows("Que programa")) << pane.screen();
    pane.keys("-l prog");
    pane.keys("Enter");
    ASSERT_TRUE(pane.shows("Qual o nome")) << pane.screen();
    pane.keys("-l Nome");
    pane.keys("Enter");
    ASSERT_TRUE(pane.shows("Qual o diret")) << pane.screen();
    // The braille keyboard needs key releases: refused on a terminal with the bell and
    // a tone on the sound device.
    pane.keys("C-S-F11");
    EXPECT_TRUE(waitFor([&] { return pane.file("sound.log").find(" tone ") != std::string::npos; }))
        << pane.file("sound.log");
    EXPECT_NE(pane.file("sound.log").find(" beep 0"), std::string::npos);
    std::string pasted;
    for (int i = 0; i < 10000; ++i) pasted += static_cast<char>('a' + i % 26);
    pane.tmux("set-buffer -b p " + pasted);
    pane.tmux("paste-buffer -b p -t k");
    // A full field of 255 shows its last 78 characters.
    ASSERT_TRUE(pane.shows(pasted.substr(255 - 78, 78), 20000)) << pane.screen();
    std::string settled;
    while (waitFor([&] { return pane.screen() != settled; }, 1000)) settled = pane.screen();
    pane.keys("Enter");
    ASSERT_TRUE(pane.shows("Informe uma letra")) << pane.screen();
    pane.keys("Enter");
    ASSERT_TRUE(pane.shows("Aperte ENTER")) << pane.screen();
    pane.keys("Enter");
    EXPECT_EQ(pane.status(), 0) << pane.screen();
    formats::ShellLink link;
    std::string error;
    ASSERT_TRUE(platform::loadShellLink(pane.dir() + "/Desktop/Nome.lnk", link, &error)) << error;
    EXPECT_EQ(link.workingDirectory, pasted.substr(0, 255));
    EXPECT_EQ(link.hotKey, 0) << "a pasted letter answered the hot-key question";
}

// criaicone with no sound device cannot speak: it says so on the screen and once on
// stderr with the host's reason, and the questions go on there. A program that had
// the terminal as its screen says it on the terminal given back, where it is read.
TEST(TerminalBackendInTmux, CriaiconeWithoutASoundDeviceSaysSoAndGoesOn) {
    SKIP_WITHOUT_TMUX();
    {
        Pane play(100, 30,
                  "HOME=\"$DIR\" XDG_CACHE_HOME=\"$DIR/cache\" KALIMO_CONSOLE=terminal KALIMO_AUDIO=sdl SDL_AUDIODRIVER=nenhum " +
                      shellWord(std::string(KALIMO_BIN_DIR) + "/kalimo") + " play " +
                      shellWord(std::string(KALIMO_BIN_DIR) + "/../share/kalimo/letras/_49.wav"));
        EXPECT_EQ(play.status(), 1) << play.screen();
        ASSERT_TRUE(play.shows("kalimo: no sound device can be opened (")) << play.screen();
        const std::string screen = play.screen();
        EXPECT_EQ(screen.find("no sound device", screen.find("no sound device") + 1), std::string::npos) << screen;
    }
    const std::string criaicone = std::string(KALIMO_BIN_DIR) + "/criaicone";
    Pane pane(100, 30,
              "cd \"$DIR\" && HOME=\"$DIR\" XDG_CONFIG_HOME=\"$DIR/.config\" XDG_DESKTOP_DIR=\"$DIR/Desktop\" "
              "KALIMO_WINDIR= KALIMO_CONSOLE=terminal KALIMO_AUDIO=sdl SDL_AUDIODRIVER=nenhum " +
                  shellWord(criaicone) + " 2> \"$DIR/err\"");
    ASSERT_TRUE(pane.shows("Que programa")) << pane.screen();
    EXPECT_NE(pane.screen().find("Sem som: nenhum dispositivo de som pôde ser aberto"), std::string::npos)
        << pane.screen();
    pane.keys("Escape");
    EXPECT_EQ(pane.status(), 0) << pane.screen();
    const std::string errors = pane.file("err");
    const std::string said = "criaicone: no sound device can be opened (";
    const std::size_t at = errors.find(said);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(said, at + 1), std::string::npos) << errors;
    EXPECT_NE(errors.find("nenhum", at), std::string::npos) << errors;
}

// criaicone on a terminal: Ctrl+Space (Ctrl alone where the terminal cannot report
// it) silences the title at once and types nothing, so the question after it is
// heard at once; a paste of several lines fills the first field and answers nothing
// after it.
TEST(TerminalBackendInTmux, CriaiconeSilencesWithCtrlSpaceAndAPasteFillsOneField) {
    SKIP_WITHOUT_TMUX();
    const std::string criaicone = std::string(KALIMO_BIN_DIR) + "/criaicone";
    Pane pane(100, 30,
              "cd \"$DIR\" && HOME=\"$DIR\" XDG_CONFIG_HOME=\"$DIR/.config\" XDG_DESKTOP_DIR=\"$DIR/Desktop\" "
              "KALIMO_WINDIR= KALIMO_CONSOLE=terminal KALIMO_AUDIO=none KALIMO_SOUND_LOG=\"$DIR/sound.log\" " +
                  shellWord(criaicone));
    ASSERT_TRUE(pane.shows("Criador de")) << pane.screen();
    pane.keys("C-Space");
    // The sound log: the title, then the question, begun long before the title's end.
    auto sounds = [&] {
        std::vector<std::pair<long, long>> started;   // ms, bytes
        std::istringstream in(pane.file("sound.log"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            long ms = 0, bytes = 0;
            std::string kind;
            fields >> ms >> kind >> bytes;
            started.emplace_back(ms, bytes);
        }
        return started;
    };
    ASSERT_TRUE(waitFor([&] { return sounds().size() >= 2; })) << pane.file("sound.log");
    const auto started = sounds();
    const long titleMs = started[0].second * 1000 / 11025;
    EXPECT_GT(titleMs, 1000) << pane.file("sound.log");
    EXPECT_LT(started[1].first - started[0].first, titleMs / 2) << pane.file("sound.log");
    ASSERT_TRUE(pane.shows("Que programa")) << pane.screen();

    pane.tmux("set-buffer -b p 'prog\nNome\n\n\n'");
    pane.tmux("paste-buffer -p -b p -t k");
    ASSERT_TRUE(pane.shows("\nprog")) << pane.screen();
    std::string settled;
    while (waitFor([&] { return pane.screen() != settled; }, 1000)) settled = pane.screen();
    EXPECT_EQ(settled.find("Qual o nome"), std::string::npos) << "the paste answered the next question\n" << settled;
    pane.keys("Enter");
    ASSERT_TRUE(pane.shows("Qual o nome")) << pane.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string screen = pane.screen();
    EXPECT_EQ(screen.find("Nome"), std::string::npos) << "the paste's second line reached the name\n" << screen;
    pane.keys("Escape");
    EXPECT_EQ(pane.status(), 0) << pane.screen();
}
