/*
 * Keeps one registered callback in a function-local static; openChartPicture calls it, or gives
 * null when none is registered.
 */
#include "reports/ChartPictureSource.h"

namespace chartpicture {
namespace {
std::function<const QImage *()> &source()
{
    static std::function<const QImage *()> s;
    return s;
}
} // namespace

const QImage *openChartPicture() { return source() ? source()() : nullptr; }

void setSource(std::function<const QImage *()> s) { source() = std::move(s); }

} // namespace chartpicture
