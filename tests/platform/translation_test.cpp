/*
 * Checks how the platform layer picks a message language from the locale variables and turns
 * English messages into that language. The first test covers the choice itself and the list of
 * catalogs it leads to; the other two go through tr, which looks a message up and fills in its
 * values. Both call resetTranslations after setting the locale and before the first tr, so that
 * earlier lookups don't decide the result.
 */
#include "platform/translation.h"

#include <gtest/gtest.h>

#include "support/world.h"

using kalimo::testing::ScopedEnv;

namespace {
// The locale variables as a case sets them; an empty one counts as unset.
struct Locale {
    std::optional<std::string> all, messages, lang;
    void apply(ScopedEnv& env) const {
        env.set("LC_ALL", all);
        env.set("LC_MESSAGES", messages);
        env.set("LANG", lang);
    }
};
}  // namespace

// LC_ALL wins over LC_MESSAGES, and that over LANG. Encoding and modifier are cut off and a hyphen
// becomes an underscore, so "pt_BR.ISO-8859-1@euro" and "pt-BR" both give "pt_BR".
TEST(Translation, TheLanguageComesFromTheFirstLocaleVariableSet) {
    struct Case {
        Locale locale;
        std::string language;
    } cases[] = {
        {{std::nullopt, std::nullopt, "pt_BR.UTF-8"}, "pt_BR"},
        {{std::nullopt, std::nullopt, "pt_BR.ISO-8859-1@euro"}, "pt_BR"},
        {{"C", std::nullopt, "pt_BR.UTF-8"}, "C"},
        {{std::nullopt, "pt_PT.UTF-8", "en_US.UTF-8"}, "pt_PT"},
        {{"", "", "pt_BR"}, "pt_BR"},
        {{"pt-BR", std::nullopt, std::nullopt}, "pt_BR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ScopedEnv env;
        c.locale.apply(env);
        EXPECT_EQ(platform::messageLanguage(), c.language);
    }
    // The full name comes before the bare language, so a regional catalog takes precedence.
    EXPECT_EQ(platform::catalogLanguages("pt_BR"), (std::vector<std::string>{"pt_BR", "pt"}));
    EXPECT_EQ(platform::catalogLanguages("pt"), (std::vector<std::string>{"pt"}));
    // The messages in the code are already English, so these names need no catalog.
    for (const char* english : {"", "C", "POSIX"}) EXPECT_TRUE(platform::catalogLanguages(english).empty()) << english;
}

TEST(Translation, MessagesComeInTheLanguageOfTheLocale) {
    struct Case {
        Locale locale;
        std::string whichFile, unknownOption;
    } cases[] = {
        {{std::nullopt, std::nullopt, "pt_BR.UTF-8"}, "qual arquivo?", "opção desconhecida -x"},
        {{std::nullopt, std::nullopt, "pt_BR@x"}, "qual arquivo?", "opção desconhecida -x"},
        {{std::nullopt, std::nullopt, "pt"}, "which file?", "unknown option -x"},   // pt_BR's catalog is not pt's
        {{std::nullopt, std::nullopt, "C"}, "which file?", "unknown option -x"},
        {{"en_US.UTF-8", std::nullopt, "pt_BR.UTF-8"}, "which file?", "unknown option -x"},
        {{std::nullopt, std::nullopt, "de_DE.UTF-8"}, "which file?", "unknown option -x"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        c.locale.apply(env);
        // Must follow apply, since the language is read from the environment.
        SCOPED_TRACE(platform::messageLanguage());
        platform::resetTranslations();
        EXPECT_STREQ(platform::tr("which file?"), c.whichFile.c_str());
        // The lookup key still holds %s; the value goes in after translation.
        EXPECT_EQ(platform::tr("unknown option %s", {"-x"}), c.unknownOption);
    }
    // The last case's ScopedEnv is already destroyed here, so its locale doesn't carry over into
    // the next test.
    platform::resetTranslations();
}

TEST(Translation, ValuesFillTheirPlacesInTurn) {
    ScopedEnv env;
    Locale{std::nullopt, std::nullopt, "C"}.apply(env);
    platform::resetTranslations();
    // %% yields one percent sign and uses up no value.
    EXPECT_EQ(platform::tr("%s of %s: 100%%", {"1", "2"}), "1 of 2: 100%");
    EXPECT_EQ(platform::tr("%s and %s", {"one"}), "one and ") << "a missing value leaves its place empty";
    // Only %s is a place for a value; other sequences stay as written and the spare value is
    // dropped.
    EXPECT_EQ(platform::tr("%d stays", {"x"}), "%d stays");
    platform::resetTranslations();
}
