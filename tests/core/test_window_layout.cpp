// Tests of both windows' layout: every control inside its window and clear of the others.

#include "window_description.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace tamberly;

namespace {

using Pair = std::pair<std::size_t, std::size_t>;

struct Layout
{
    const char* name;
    WindowDescription window;
    // A view of the table, not a copy, so the table must outlive the layout.
    std::span<const ControlDescription> controls;
    std::set<Pair> overlaps; // by the controls' places in the table, the smaller first
};

// The overlaps name controls by enumerator, whose value must be the control's index in the table.
// Putting the smaller first turns a pair listed as (5, 2) into (2, 5), the order in which the
// overlap test looks pairs up.
template <typename Control, std::size_t Count>
std::set<Pair> indices(const std::array<std::pair<Control, Control>, Count>& pairs)
{
    std::set<Pair> result;
    for (const auto& [a, b] : pairs) {
        const auto first = static_cast<std::size_t>(a);
        const auto second = static_cast<std::size_t>(b);
        result.insert(Pair(std::min(first, second), std::max(first, second)));
    }
    return result;
}

std::vector<Layout> layouts()
{
    return {{"main window", MainWindow, MainWindowControls, indices(MainWindowOverlaps)},
            {"save dialog", SaveDialog, SaveDialogControls, indices(SaveDialogOverlaps)}};
}

bool overlap(const TwipsPlace& a, const TwipsPlace& b)
{
    // The strict comparisons let controls touch: with one at left 0, width 100 and the other at
    // left 100, 100 < 100 is false, so they do not overlap.
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

std::string nameOf(const ControlDescription& control)
{
    std::string name;
    // The name only labels a failure, so a unit outside ASCII becomes a question mark instead of
    // being cut down to a wrong char.
    for (char16_t c : control.objectName)
        name += c < 0x80 ? char(c) : '?';
    return name;
}

} // namespace

TEST_CASE("window layout: every control stands inside its window's client area")
{
    for (const Layout& layout : layouts()) {
        for (const ControlDescription& control : layout.controls) {
            INFO(std::string(layout.name), ": ", nameOf(control));
            const TwipsPlace& place = control.place;
            CHECK(place.width > 0);
            CHECK(place.height > 0);
            CHECK(place.left >= 0);
            CHECK(place.top >= 0);
            // The right edge may equal the client width: left 100 and width 200 fit a width of
            // 300.
            CHECK(place.left + place.width <= layout.window.clientWidth);
            CHECK(place.top + place.height <= layout.window.clientHeight);
        }
    }
}

TEST_CASE("window layout: no two controls overlap but those the description lets overlap")
{
    for (const Layout& layout : layouts()) {
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            // Starting after i visits each pair once and keeps i < j, as the keys in the overlap
            // set require.
            for (std::size_t j = i + 1; j < layout.controls.size(); ++j) {
                const ControlDescription& a = layout.controls[i];
                const ControlDescription& b = layout.controls[j];
                INFO(std::string(layout.name), ": ", nameOf(a), " and ", nameOf(b));
                // A pair let overlap that no longer does would hide the next real overlap.
                CHECK(overlap(a.place, b.place) == layout.overlaps.contains({i, j}));
            }
        }
    }
}
