// Opening a word of the screen: a web address in the configured browser, a program
// by running it, any other file with the program configured for its extension, or
// else with what the desktop opens it with. Nothing is reported when it fails.
//
// Settings, section "KALIMO" of KALIMO.INI: "PROG.HTM" names the browser;
// "PROG." + an extension of up to three upper-case characters names the program
// for that extension, which gets a relative document as "./NAME" so that no word
// becomes one of its options.
#pragma once

#include <string>

namespace speech {

// The word is cut to 255 characters; it is opened from the current directory.
void openLink(const std::string& word);

}  // namespace speech
