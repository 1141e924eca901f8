#pragma once
// The program's int-array form of one key definition:
//   kind 0 normal      [0, n, code 1 .. code n]
//   kind 1 continuous  [1, interval, n, code 1 .. code n]
//   kind 2 macro       [2, play mode, cycles, 0, interval, n, code 1 .. code n]
//                      [2, play mode, cycles, 1, interval, n, code 1, delay 1, .., code n (, delay n)]
// An empty slot reads [0, 0].
#include <memory>

#include "CKeyDefine.h"

// The definition a record describes, for layer number 1 or 2 and key 1..108; only ints below count are read.
// Null for a record of another kind, a play mode other than 0..2 or a with-delays flag other than 0 or 1.
std::unique_ptr<CKeyDefine> keyDefineFromRecord(int layerNumber, int key, const int* record, int count);

// Writes a definition (null: an empty slot) as a record of at most capacity ints; returns the ints written.
int keyDefineToRecord(const CKeyDefine* def, int* record, int capacity);
