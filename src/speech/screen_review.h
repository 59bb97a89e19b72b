// Screen review: reads back what the console shows without changing it, by
// character, word, row, colour field or the whole screen, from a review position the
// user moves with the cursor keys, jumps to by row and column, or finds by searching
// a text. A modal loop, left with Esc; the console cursor follows the review position
// while it runs and is back where it was afterwards.
//
// The search text lives for the whole program, from one use of the review to the next.
#pragma once

#include <functional>
#include <string>

namespace speech {

// Runs the review loop until Esc.
void screenReview();

// The text the last search looked for (empty until one was typed).
const std::string& reviewSearchText();

// Test hook: when set, sees every text the review hands to speakText (spelled false)
// or spellText (spelled true), before it is said. Never set outside tests.
extern std::function<void(bool spelled, const std::string& text)> reviewSpeechObserver;

// Test hook: the search text back to its start (empty), as at program start.
void resetScreenReview();

}  // namespace speech
