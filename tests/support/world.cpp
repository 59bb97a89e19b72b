#include "support/world.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace kalimo::testing {

void isolateSettings() {
    static const std::string empty = makeTempDir();
    platform::setEnvironment("KALIMO_WINDIR", empty);
}

int exitCodeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const platform::ProgramExit& e) {
        return e.code;
    }
    return -1;
}

std::string shownRow(int row) {
    std::string s = platform::headless::surface().rowText(row - 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void pressControlAlone() {
    for (bool down : {true, false}) {
        platform::Message m;
        m.window = console::consoleWindow;
        m.message = down ? platform::WM_KEYDOWN : platform::WM_KEYUP;
        m.wParam = platform::VK_CONTROL;
        m.lParam = down ? 1 : static_cast<platform::LParam>(0xC0000001u);
        m.keyState = down ? platform::MOD_CONTROL_DOWN : 0;
        platform::postInputMessage(m);
    }
}

std::string gridRow(int row) {
    std::string s;
    for (int c = 1; c <= console::screenColumns; ++c) s += static_cast<char>(console::screenCharAt(c, row));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {
// Every folder made for a test goes when the test program ends, whatever the test did
// with it (read-only folders included), so runs leave nothing in the temporary folder.
std::vector<std::string>& madeFolders() {
    static std::vector<std::string> folders;
    return folders;
}

void removeMadeFolders() {
    for (const std::string& dir : madeFolders()) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }
}
}  // namespace

std::string makeTempDir() {
    // A new folder of a name nobody holds: create_directory fails on an existing one.
    static std::mt19937_64 random{std::random_device{}()};
    // The list is made before the handler is registered, so it is still there when the
    // handler runs (both end in the reverse order they began).
    static const bool cleanupRegistered = (madeFolders(), std::atexit(removeMadeFolders) == 0);
    (void)cleanupRegistered;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path dir = base / ("kalimo-test-" + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(dir, ec)) {
            madeFolders().push_back(dir.string());
            return dir.string();
        }
    }
    return {};
}

void ScopedEnv::set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

}  // namespace kalimo::testing
