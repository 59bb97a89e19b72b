// A message for the user that cannot wait for speech: a dialog with an OK button on
// a desktop, a line on standard error on a terminal (or when no console has been
// started), and a record in the headless world that a test can read back.
// The text is code page 1252, as the core keeps it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Shows the message and returns when the user has seen it (the dialog is closed).
void showMessage(const std::string& textCp1252);

// The headless world's record of every message shown, oldest first.
const std::vector<std::string>& shownMessages();
void clearShownMessages();

}  // namespace platform
