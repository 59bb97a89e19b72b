// The language of the printed messages (usage texts, errors, --help) and their
// translations. The messages are written in English in the code; the catalog of the
// user's language (LANGUAGE/LC_MESSAGES/kalimo.mo under installLocaleDirectory(),
// compiled from po/LANGUAGE.po at build time) gives each its translation in UTF-8, and
// a message the catalog lacks stays English. What the programs speak is Portuguese
// already and is never looked up.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

// The user's language for messages, in the form "pt_BR" (no codeset, no modifier):
// the first set of LC_ALL, LC_MESSAGES and LANG, as POSIX has it; on Windows, where
// those are seldom set, the user's interface language when none is. "C", "POSIX" or
// nothing means English.
std::string messageLanguage();

// The catalogs tried for a language, most particular first ("pt_BR", then "pt");
// none for English.
std::vector<std::string> catalogLanguages(const std::string& language);

// The translation of `message`, or `message` itself. The catalog is read at the first
// call. A format stays a format: the compiler checks the arguments against `message`.
__attribute__((format_arg(1))) const char* tr(const char* message);
// The translation with each "%s" in turn replaced by the next of `values` ("%%" is "%").
std::string tr(const char* message, std::initializer_list<std::string> values);
// Marks a message that is translated where it is printed (a text of a table).
constexpr const char* trLater(const char* message) { return message; }

// Forgets the catalog read, so that the next lookup reads the language anew (tests).
void resetTranslations();

}  // namespace platform
