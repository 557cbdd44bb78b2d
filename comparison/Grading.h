#pragma once

#include <QString>

class ResultsTable;

// Status word colours.
inline constexpr unsigned kStatusGreen = 0xFF008000; // red 0, green 128, blue 0
inline constexpr unsigned kStatusRed = 0xFFFF0000;   // red 255, green 0, blue 0

// Computes DX, DY, DZ (reference minus survey) of every data row, writes them
// with 5 decimals and grades each against the tolerance of its axis (metres).
// Raises EConvertError at the first text that is not a number; rows before it
// stay graded, that row and later ones untouched.
void ComputeDeformation(ResultsTable &table, const QString &toleranceX, const QString &toleranceY,
                        const QString &toleranceZ);
