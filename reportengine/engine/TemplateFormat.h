/*
 * Fixes the words the template file uses for its format tag, its version and each enumerated
 * value, as pairs of value and word. nameOf turns a value into its word and valueOf a word back
 * into a value, both by scanning the table in order. The reader and writer share these tables, so
 * renaming a word stops files already written with the old one from loading.
 */
#pragma once

#include "reportengine/engine/Band.h"
#include "reportengine/engine/Element.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <QLatin1StringView>
#include <optional>
#include <utility>

// The words of the template file format, shared by its reader and writer.
namespace report::templateformat {

// TemplateReader rejects any file whose "format" is not exactly this.
inline constexpr QLatin1StringView FormatName("rtm-json");
// TemplateReader refuses a file whose version is above this number.
inline constexpr int Version = 1;

inline constexpr std::pair<BandKind, QLatin1StringView> BandKinds[] = {
    {BandKind::Header, QLatin1StringView("header")}, {BandKind::Title, QLatin1StringView("title")},
    {BandKind::Detail, QLatin1StringView("detail")}, {BandKind::Summary, QLatin1StringView("summary")},
    {BandKind::Footer, QLatin1StringView("footer")},
};
inline constexpr std::pair<ElementKind, QLatin1StringView> ElementKinds[] = {
    {ElementKind::Label, QLatin1StringView("label")},
    {ElementKind::DataText, QLatin1StringView("dataText")},
    {ElementKind::SystemVariable, QLatin1StringView("systemVariable")},
    {ElementKind::Line, QLatin1StringView("line")},
    {ElementKind::Shape, QLatin1StringView("shape")},
    {ElementKind::Picture, QLatin1StringView("picture")},
};
inline constexpr std::pair<TextAlignment, QLatin1StringView> Alignments[] = {
    {TextAlignment::Left, QLatin1StringView("left")},
    {TextAlignment::Center, QLatin1StringView("center")},
    {TextAlignment::Right, QLatin1StringView("right")},
};
inline constexpr std::pair<SystemVariable, QLatin1StringView> Variables[] = {
    {SystemVariable::PrintDate, QLatin1StringView("printDate")},
    {SystemVariable::PrintTime, QLatin1StringView("printTime")},
    {SystemVariable::PageNumber, QLatin1StringView("pageNumber")},
    {SystemVariable::PageCount, QLatin1StringView("pageCount")},
    {SystemVariable::PageSetDesc, QLatin1StringView("pageSetDesc")},
};
inline constexpr std::pair<LineStyle, QLatin1StringView> LineStyles[] = {
    {LineStyle::Single, QLatin1StringView("single")},
    {LineStyle::Double, QLatin1StringView("double")},
};

// A value missing from the table yields the first entry's word; e.g. an alignment not listed is
// written as "left".
template<class E, size_t N>
QLatin1StringView nameOf(const std::pair<E, QLatin1StringView> (&table)[N], E value)
{
    for (const auto &[v, n] : table)
        if (v == value)
            return n;
    return table[0].second;
}

// Matching is exact and case-sensitive, so "Left" gives nullopt, not TextAlignment::Left.
template<class E, size_t N>
std::optional<E> valueOf(const std::pair<E, QLatin1StringView> (&table)[N], const QString &name)
{
    for (const auto &[v, n] : table)
        if (name == n)
            return v;
    return std::nullopt;
}

} // namespace report::templateformat
