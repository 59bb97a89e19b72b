// Choosing a file: typed, or picked from a spoken list of the folder.
//
// This first form takes the typed path only; the spoken, browsable list replaces it
// with the same contract.
#pragma once

#include <string>

namespace chooser {

// Edits a path at the cursor; `path` is what was chosen, or empty when the user gave
// up. `height` is the number of rows the list may use below the entry line. The
// current directory is left as it was found.
void chooseFile(int height, std::string& path);

}  // namespace chooser
