#pragma once
// Runs the main window until the user closes it. The window is shown and an event loop waits
// for its end (QDialog::finished) instead of running the window with exec(): a dialog in exec()
// ends its loop whenever it is hidden, and the image test hides the main window while it runs,
// which would end the whole tool with the test.

class QDialog;

namespace vx::app {

// Returns the window's result (QDialog::Accepted or Rejected).
int RunMainWindow(QDialog& window);

} // namespace vx::app
