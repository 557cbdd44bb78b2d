#pragma once

// The deformation chart's scale record and the mapping from a point position
// and a value in millimetres to a pixel. One record for the whole process:
// every draw of the axes sets it in full before anything reads it.
struct PlotState
{
    int ImageWidth = 0;             // pixels
    int ImageHeight = 0;            // pixels
    long double XMin = 0;           // point positions
    long double XMax = 0;           // point positions
    long double YMin = 0;           // millimetres
    long double YMax = 0;           // millimetres
    long double PixelsPerPoint = 0; // pixels per point position
    long double PixelsPerMillimetre = 0;
    long double XOffset = 0;     // pixels added to every x
    long double BottomValue = 0; // millimetres at the bottom edge
};

PlotState &plotState();

// The integer nearest to value, a tie going to the even integer (2.5 gives 2,
// 3.5 gives 4, -2.5 gives -2), whatever the floating-point rounding mode.
long double roundHalfEven(long double value);

// Pixel column of point position x (data row i sits at x = i).
int PixelX(long double x);
// Pixel row of a value in millimetres; rows grow downward.
int PixelY(long double y);
