#include "comparison/CoordinateLayout.h"

namespace {

CoordinateLayout::Kind kindOf(int filterIndex)
{
    using L = CoordinateLayout;
    return filterIndex == L::Traverse ? L::Traverse : filterIndex == L::Radiation ? L::Radiation : L::Coordinates;
}

} // namespace

CoordinateLayout CoordinateLayout::reference(int filterIndex) { return CoordinateLayout(kindOf(filterIndex), false); }

CoordinateLayout CoordinateLayout::survey(int filterIndex) { return CoordinateLayout(kindOf(filterIndex), true); }

CoordinateLayout::CoordinateLayout(Kind kind, bool survey) : m_kind(kind)
{
    switch (kind) {
    case Coordinates:
        // X and Z share character 42 in both readers.
        m_spans[Name] = {1, 15};
        m_spans[Y] = {17, 13};
        m_spans[X] = {30, 13};
        m_spans[Z] = {42, 12};
        m_spans[Description] = {54, 15};
        break;
    case Traverse:
        // The survey reader's X is one character longer and runs into Z:
        // surveys have always been read so, and their results must not move.
        m_spans[Name] = {1, 15};
        m_spans[Y] = {44, 13};
        m_spans[X] = {57, survey ? 13 : 12};
        m_spans[Z] = {69, 12};
        m_spans[Description] = {81, 15};
        break;
    case Radiation:
        // Likewise the survey reader's Z starts one character early and stops
        // one short of the reference reader's.
        m_spans[Name] = {17, 15};
        m_spans[Description] = {33, 15};
        m_spans[Y] = {67, 13};
        m_spans[X] = {80, 13};
        m_spans[Z] = {survey ? 92 : 93, 12};
        break;
    }
}
