#pragma once
// The panel's cell table written into the dialog's CSkinCell records.
#include "CSkinCell.h"
#include "KeyMapCells.h"

// Builds the cells of the device type into cells[0...]; the rest keep their defaults. Returns how many were
// built. Rectangles are unscaled.
int fillKeyMapCells(CSkinCell (&cells)[kKeyMapCellCount], int deviceType);

// Writes one row into a cell record.
void applyKeyMapCell(CSkinCell& cell, const KeyMapCellRow& row);

// Whether the page pictures draw the cell as a button face or a tab, whose border a caption on it stays inside.
bool keyMapCellHasFace(const CSkinCell& cell);
