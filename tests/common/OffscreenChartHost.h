/*
 * Answers every ChartHost query from public fields filled by the constructor, so a test can change
 * the vertical scale, view buttons or image size between draws. fitImage gives the fixed size back
 * unchanged, and imageCanvas sizes the picture only while it is still null, on first use.
 */
#pragma once

#include "chart/Canvas.h"
#include "chart/ChartHost.h"
#include "comparison/ResultsTable.h"

#include <QImage>
#include <QSize>

// A chart window's stand-in for drawing offscreen: a fixed image size, view
// buttons and scale over a table it reads.
class OffscreenChartHost : public ChartHost
{
public:
    explicit OffscreenChartHost(const ResultsTable &table, int v = 10, bool xyDown = true, bool xyzDown = false,
                                QSize imageSize = QSize(800, 410))
        : V(v), xy(xyDown), xyz(xyzDown), size(imageSize), m_table(table)
    {}

    int V;
    bool xy;
    bool xyz;
    QSize size;
    QImage picture;
    Canvas canvas{&picture};

    const ResultsTable &chartTable() const override { return m_table; }
    int verticalScale() const override { return V; }
    bool xyDown() const override { return xy; }
    bool xyzDown() const override { return xyz; }
    QSize imageSize() const override { return size; }
    QSize fitImage() override { return size; }
    Canvas &imageCanvas() override
    {
        if (picture.isNull())
            canvas.resizePicture(size);
        return canvas;
    }

private:
    // Held by reference: the table must outlive the host.
    const ResultsTable &m_table;
};
