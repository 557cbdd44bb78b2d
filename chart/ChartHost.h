#pragma once

#include <QSize>

class Canvas;
class ResultsTable;

// What a chart drawing needs of the window that shows it: the image control
// with its picture, the view buttons, the vertical scale and the results
// table. The chart window answers it; so can an offscreen host.
class ChartHost
{
public:
    virtual ~ChartHost() = default;

    // The results table whose rows are drawn (names in column 0,
    // displacements in metres in columns 9, 10 and 11).
    virtual const ResultsTable &chartTable() const = 0;
    // The vertical scale in millimetres as the scale control reads now.
    virtual int verticalScale() const = 0;
    // Down states of the view buttons "X Y" and "X  Y  Z".
    virtual bool xyDown() const = 0;
    virtual bool xyzDown() const = 0;
    // The image control's current size in pixels.
    virtual QSize imageSize() const = 0;
    // Gives the image control the size of its panel (the window's layout may
    // at once bring it back to its own area) and returns its size afterwards.
    virtual QSize fitImage() = 0;
    // The canvas of the image's picture; a picture of the image control's
    // size is made on first use.
    virtual Canvas &imageCanvas() = 0;
};
