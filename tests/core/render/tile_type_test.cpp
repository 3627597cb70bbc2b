#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>

#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/sweep.hpp"
#include "render/tile_type.hpp"

namespace tilora {
namespace {

// Each descriptor must lead to the same type through every table it points
// at: its label back to its number, its corners to its segment count and to
// the initial outline, its handle ranges to the indices that can be picked,
// and its placement to the sweep (a cell table exactly for the lattice types,
// whose lattice steps move the cell; an inline routine for the others).
TEST(TileTypeDescriptor, EveryTypeAgreesWithTheLookups) {
    const std::set<int> inlineTypes = {1, 2, 3, 4, 7, 8, 9, 10};
    for (int type = 1; type <= kTypeCount; ++type) {
        const TileTypeDescriptor& d = TileTypeOf(type);
        SCOPED_TRACE(std::string(d.Catalogue.Label));
        EXPECT_EQ(d.Type, type);
        EXPECT_EQ(TypeLabelPosition(d.Catalogue.Label) + 1, type);
        EXPECT_EQ(SortedLabels()[static_cast<std::size_t>(d.Catalogue.ListPosition)], d.Catalogue.Label);

        constexpr std::int32_t N = 9;
        const TileDesign design = InitialDesign(type, N);
        std::array<Point, 6> corners{};
        EXPECT_EQ(d.Corners(design, corners), d.Catalogue.Segments);
        EXPECT_EQ(design.LastPointIndex, d.Catalogue.Segments * (N + 1) - 1);
        EXPECT_EQ(design.SlantOffset, d.Catalogue.SlantOffset);

        EXPECT_EQ(&d.Handles, &HandlesOf(type));
        EXPECT_GT(d.Handles.Count, 0);
        for (int r = 0; r < d.Handles.Count; ++r) {
            const HandleRange& range = d.Handles.Ranges[static_cast<std::size_t>(r)];
            EXPECT_LT(range.Segment, d.Catalogue.Segments) << "range " << r;
            for (std::int64_t i = range.First(N); i <= range.Last(N); ++i) {
                const auto index = static_cast<std::int32_t>(i);
                EXPECT_TRUE(IsSelectable(type, index, N)) << index;
                EXPECT_EQ(RangeContaining(type, index, N), &range) << index;
                EXPECT_LE(index, design.LastPointIndex) << index;
            }
        }

        const bool lattice = inlineTypes.count(type) == 0;
        EXPECT_EQ(d.Cells != nullptr, lattice);
        EXPECT_EQ(HasCellTable(type), lattice);
        EXPECT_EQ(d.Cells, CellTableOf(type));
        EXPECT_EQ(d.Place == nullptr, lattice);
        EXPECT_EQ(d.Sweep.scheme == SweepScheme::Cells, lattice);
        EXPECT_EQ(&d.Sweep, &SweepRowOf(type));
        if (lattice) {
            EXPECT_EQ(d.Placement, "cells");
            ASSERT_GT(d.Sweep.di, 0);
            ASSERT_GT(d.Sweep.dj, 0);
            const Point o = CellOffset(type, design, 0, 0);
            EXPECT_NE(CellOffset(type, design, d.Sweep.di, 0), o) << "a column step moves the cell";
            EXPECT_NE(CellOffset(type, design, 0, d.Sweep.dj), o) << "a row step moves the cell";
        } else {
            EXPECT_NE(d.Placement, "cells");
            EXPECT_EQ(CellOffset(type, design, 1, 1), (Point{}));
        }
    }
    EXPECT_THROW(TileTypeOf(0), std::out_of_range);
    EXPECT_THROW(TileTypeOf(kTypeCount + 1), std::out_of_range);
    EXPECT_EQ(CellTableOf(0), nullptr);
    EXPECT_EQ(CellTableOf(kTypeCount + 1), nullptr);
}

}  // namespace
}  // namespace tilora
