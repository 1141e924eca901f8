#pragma once
// What the main window derives from the model when it paints: the colour bars under assigned keys and the
// info text (program header with the most and least pressed keys, and the key under the mouse). Pure
// functions of the cells and the model, so they are tested without a window.
#include <afxwin.h>

#include "CKeyboardModel.h"
#include "CSkinCell.h"

#include <string>

// Colour bar per KeyMode (COLORREF, red in the low byte); NotSet and Single are never drawn.
extern const COLORREF kModeColors[KeyMode::Count];

// A mode outside 0-8 (a corrupt profile or record) counts as not set, so it never indexes past the colour
// and name tables.
int32_t validKeyMode(int32_t mode);
// The mode of a key on a layer, already validated; a level other than 0 or 1 reads the top layer.
int32_t keyModeOf(const CKeyboardModel& model, int32_t keyId, int32_t level);
// Combo to Power get a bar; Single and NotSet do not.
bool modeHasBar(int32_t mode);

// The bar under a key, in picture pixels, from the key's window rectangle: about 14 x 4 pixels, centred on
// the inside of the bottom edge (right and bottom edges excluded).
CRect modeBarRect(const CRect& cellRect, float scale);

// The header's name of the key with the given ID: its "en-US" caption and a blank, or five blanks when the
// ID is outside 1..keyCount or no key cell has it.
CString headerKeyName(const CSkinCell* cells, int count, int32_t keyId, int keyCount);

// The info text: header by language, then, when the point lies on a key cell, its counter and both layers'
// assignments.
CString infoText(const CSkinCell* cells, int count, int keyCount, const CKeyboardModel& model, CPoint mouse);
