#pragma once
// Start-up and the title screen: the first thing the user sees, drawn once
// per run before the first design pass.
namespace quarlent {

class TextConsole;

// Draws the title screen in the text mode the console starts in and reads
// one line, which nothing uses; any line the line reader accepts, the
// empty one included, ends it. Leaves the colours at 15 on 1.
void showTitleScreen(TextConsole& console);

// Clears the screen in the colours the console starts with, then blue on
// cyan, then shows the title screen.
void startUp(TextConsole& console);

}  // namespace quarlent
