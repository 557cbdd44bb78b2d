#pragma once

#include <functional>

class QImage;

// Where the report host finds the picture of the open chart window.
namespace chartpicture {

// The open chart window's picture, the very object the window keeps, or null
// when no chart window is open.
const QImage *openChartPicture();

// The chart window registers its picture while it is open (nullptr when it
// closes).
void setSource(std::function<const QImage *()> source);

} // namespace chartpicture
