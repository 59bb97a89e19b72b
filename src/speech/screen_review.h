// Screen review: reads back what the console shows without changing it, by
// character, word, row, colour field or the whole screen, from a review position the
// user moves with the cursor keys, jumps to by row and column, or finds by searching
// a text. A modal loop, left with Esc; the console cursor follows the review position
// while it runs and is back where it was afterwards.
//
// The search text lives for the whole program, from one use of the review to the next:
// it is the speech state's `searchText` (sound/state.h), as is the tests' observer of
// what the review says.
#pragma once

namespace speech {

// Runs the review loop until Esc.
void screenReview();

}  // namespace speech
