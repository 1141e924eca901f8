#pragma once
// Between the panel's cell tables: the builder of pages 4 to 7.
#include "KeyMapCells.h"

// Appends the cells of pages 4 to 7 for the device type at out[at...]; returns how many.
int addFunctionPageCells(int deviceType, KeyMapCellRow (&out)[kKeyMapCellCount], int at);
