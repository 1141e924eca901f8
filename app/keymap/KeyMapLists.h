#pragma once
// The list rules of the key assignment panel that need no window: row texts, entry names, limits, and the
// edits of a macro's steps.
#include "CKeyList.h"

#include <cstdint>
#include <string>

constexpr int32_t kMaxDelayRowMs = 65535;
constexpr int32_t kMinCycles = 1;
constexpr int32_t kMaxCycles = 255;
constexpr int32_t kMaxEmuDelayMs = 6000;
constexpr int32_t kMaxMacroDelayMs = 60000;
constexpr int kMaxRecordedDelayRows = 799;
constexpr int kMaxAutoDelayRows = 1600;
constexpr int kMaxCaptureKeys = 6;

// "<N ms>" with N clamped to 0..65535.
CString KeyMapDelayRow(int64_t ms);
bool KeyMapIsDelayRow(const CString& text);
// Appends a row (its child empty); the view ends at it with the cursor on it.
void KeyMapAppend(CKeyList& list, const CString& text);
// The proposed name of a new entry of page 1, 2 or 3: the smallest number not yet taken, in the language.
CString KeyMapNewEntryName(const CKeyList& names, int page, const std::string& language);
// The entry under the name cursor gets a copy of the editor list; with the cursor on no entry nothing.
void KeyMapWriteBack(CKeyList& names, const CKeyList& editor);

// The row limit of a macro: 1600 with the automatic delay, 799 with recorded delays.
int KeyMapStepLimit(const CKeyList& steps);
// Removes rows from the end down to the limit (or to `rows` rows); a release that goes takes its press (and the
// delay after the press) with it, so no press is left without its release. Returns the rows removed.
int KeyMapTrimSteps(CKeyList& steps);
int KeyMapTrimSteps(CKeyList& steps, int64_t rows);
// Inserts a mouse row before the step at the absolute index, once or twice (a click), each with a "<0 ms>"
// partner unless the automatic delay is on. Returns the rows inserted.
int KeyMapInsertMouseSteps(CKeyList& steps, int64_t index, const CString& name, int events);
// Removes the step at the absolute index and, with recorded delays, the row after it when there is one.
// Returns the rows removed.
int KeyMapDeleteStep(CKeyList& steps, int64_t index);
// Drops the delay rows and turns the automatic delay on; returns the change of the row count.
int KeyMapUseAutomaticDelay(CKeyList& steps);
// Puts a delay row of the automatic delay between every two steps and turns the automatic delay off, then
// trims to the limit; returns the change of the row count.
int KeyMapUseRecordedDelays(CKeyList& steps);
