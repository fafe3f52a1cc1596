// Internal side of the system and drawing variables.
#pragma once

#include <cstdint>
#include <string>

#include "modlx/variables.h"

namespace qv::engine::variables {

// Start-up: no defaults section located yet.
void ResetDefaults();
// Start-up: the global notify switch on.
void ResetGlobalNotify();
// Hands the global notify switch to the tables.
void InstallGlobalNotifyHook();
// The global notify switch as MODLXSetGlobalNotify last stored it.
int32_t GlobalNotify();

// Value texts as the variables store them: integers in decimal, doubles
// with '.' and up to 10 places without trailing zeros, points as "x,y,z".
std::string IntText(int32_t value);
std::string DoubleText(double value);
std::string PointText(double x, double y, double z);
// Reads a point text: x, then after the next ',' y, then after one more ','
// z (else 0); false when the ',' before y is missing or a coordinate is
// infinite.
bool ParsePoint(const char* text, double* x, double* y, double* z);

// Fills a new variable table: every id of the range in ascending order gets
// its default text (or the empty text), with notification off meanwhile.
void FillTable(TableRecord* table, uint16_t first, uint16_t last);

}  // namespace qv::engine::variables
