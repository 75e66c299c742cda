#pragma once
// The main menu's dialogs: the preview, the blanking delay, saving, quitting.
#include "kit/image.h"
#include "setup/setup_program.h"

namespace setup {

// "(delay-   min)" with the digit in its blanks, or "( off )", on row 87 of target.
void drawStatusLine(SetupProgram& p, platform::FarPtr target);

// "JUST A MOMENT", then the animation with the current characters until a key.
void preview(SetupProgram& p);
// ON/OFF, then the minutes; renews the status line in the main-menu backing image.
void screenSaverDialog(SetupProgram& p);
// Writes GO.BAT, then offers the start line in C:\AUTOEXEC.BAT and a reboot.
void saveDialogs(SetupProgram& p);
// "Really quit?": true for "Yes".
bool quitDialog(SetupProgram& p);

}  // namespace setup
