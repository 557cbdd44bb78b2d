#include "chart/PlotState.h"

#include <cmath>

namespace {

PlotState g_plotState;

// Far beyond any bitmap, yet small enough that line arithmetic on two such
// coordinates cannot overflow; a cell holding an absurd displacement only
// changes where its off-picture segment would have ended.
constexpr long double kFarPixel = 1 << 30;

int toPixel(long double value)
{
    const long double r = roundHalfEven(value);
    if (!(r > -kFarPixel))
        return -int(kFarPixel);
    if (r > kFarPixel)
        return int(kFarPixel);
    return int(r);
}

} // namespace

PlotState &plotState() { return g_plotState; }

long double roundHalfEven(long double value)
{
    const long double down = std::floor(value);
    const long double fraction = value - down; // exact for any finite value
    if (fraction > 0.5L)
        return down + 1;
    if (fraction < 0.5L)
        return down;
    return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

int PixelX(long double x)
{
    const PlotState &p = g_plotState;
    return toPixel(x * p.PixelsPerPoint + p.XOffset);
}

int PixelY(long double y)
{
    const PlotState &p = g_plotState;
    return toPixel(p.ImageHeight - (y - p.BottomValue) * p.PixelsPerMillimetre);
}
