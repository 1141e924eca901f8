// The main window's commands: what a click on each cell does.
#include "CQL60Dlg.h"

void CQL60Dlg::OnCellClicked(int, int)
{
    // The command buttons and key cells act here (language, counters, help, tray, exit, profiles, defaults,
    // write, backlight, read, firmware, layer, key assignment).
}
