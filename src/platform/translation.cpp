/*
 * Looks up English messages in the user's language. The first lookup picks a language from the
 * environment, tries the matching .mo files and keeps the outcome behind one static pointer that
 * later lookups share. A message without an entry comes back unchanged. A found text points into
 * that catalog, so it stays valid only until resetTranslations.
 */
#include "platform/translation.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "formats/message_catalog.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {
// The language part of a locale name: "pt_BR.UTF-8@euro" is "pt_BR"; Windows writes "pt-BR".
std::string languageOf(std::string name) {
    // "C.UTF-8" becomes "C", which catalogLanguages then takes as English.
    name = name.substr(0, name.find_first_of(".@"));
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

#ifdef _WIN32
std::string interfaceLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) <= 0)
        return "";
    std::string ascii;
    for (const wchar_t* p = name; *p; ++p) ascii += *p < 0x80 ? static_cast<char>(*p) : '?';
    return ascii;
}
#endif

std::unique_ptr<formats::MessageCatalog>& loaded() {
    static std::unique_ptr<formats::MessageCatalog> catalog;
    return catalog;
}

const formats::MessageCatalog& catalog() {
    std::unique_ptr<formats::MessageCatalog>& catalog = loaded();
    if (catalog) return *catalog;
    // Stored before the files are tried: when none can be used, the empty catalog stays and later
    // lookups do not search the disk again.
    catalog = std::make_unique<formats::MessageCatalog>();
    for (const std::string& language : catalogLanguages(messageLanguage())) {
        std::ifstream file(installLocaleDirectory() + "/" + language + "/LC_MESSAGES/kalimo.mo", std::ios::binary);
        if (!file) continue;
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (formats::parseMessageCatalog(bytes, *catalog)) break;
    }
    return *catalog;
}
}  // namespace

std::string messageLanguage() {
    // An empty variable counts as unset, but LC_ALL=C ends the search even when LANG names another
    // language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return languageOf(value);
#ifdef _WIN32
    return languageOf(interfaceLanguage());
#else
    return "";
#endif
}

std::vector<std::string> catalogLanguages(const std::string& language) {
    if (language.empty() || language == "C" || language == "POSIX") return {};
    std::vector<std::string> languages{language};
    // A position of 0, as in "_BR", would add an empty name.
    if (std::size_t country = language.find('_'); country != std::string::npos && country > 0)
        languages.push_back(language.substr(0, country));
    return languages;
}

const char* tr(const char* message) {
    const formats::MessageCatalog& messages = catalog();
    auto found = messages.find(message);
    return found == messages.end() ? message : found->second.c_str();
}

std::string tr(const char* message, std::initializer_list<std::string> values) {
    const std::string format = tr(message);
    std::string out;
    auto next = values.begin();
    // With {"x"}, "%s: 5%%" gives "x: 5%". A "%s" beyond the last value gives nothing, and other
    // "%" signs are copied.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == '%')) {
            if (format[++i] == '%') out += '%';
            else if (next != values.end()) out += *next++;
            continue;
        }
        out += format[i];
    }
    return out;
}

void resetTranslations() { loaded().reset(); }

}  // namespace platform
