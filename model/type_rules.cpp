#include "model/type_rules.hpp"

#include <stdexcept>

namespace tilora {

namespace {

constexpr HandleRange W(int k) { return HandleRange{static_cast<std::int8_t>(k), false}; }
constexpr HandleRange F(int k) { return HandleRange{static_cast<std::int8_t>(k), true}; }

constexpr std::array<TypeHandles, 32> kHandles = {{
    {1, {W(0)}},                             // 1  01: Quadrat TT
    {2, {W(0), W(1)}},                       // 2  01: Quadrat TTTT
    {2, {W(0), W(1)}},                       // 3  01: Parallelogramm TTTT
    {3, {W(0), W(1), W(2)}},                 // 4  02: Sechseck 6xT
    {1, {W(0)}},                             // 5  15: Quadrat C4C4
    {1, {W(0)}},                             // 6  15: Rhombus C3C3C3C3
    {1, {W(0)}},                             // 7  09: Sechseck 6xC3
    {3, {W(0), W(2), W(4)}},                 // 8  03: Dreieck CCC
    {4, {F(0), F(1), F(2), F(3)}},           // 9  04: Quadrat CCCC
    {3, {W(0), F(1), F(3)}},                 // 10 05: Parallelogramm TC
    {4, {W(0), F(1), F(2), F(4)}},           // 11 06: Fünfeck TCTCC
    {5, {W(0), F(1), F(2), F(4), F(5)}},     // 12 07: Sechseck TCCTCC
    {2, {W(0), W(2)}},                       // 13 08: Rhombus C3C3C3
    {2, {W(0), W(2)}},                       // 14 10: Dreieck CC3C3
    {2, {W(0), F(2)}},                       // 15 11: Dreieck CC6C6
    {2, {W(0), W(2)}},                       // 16 12: Viereck C3C3C6C6
    {3, {W(0), F(2), W(3)}},                 // 17 13: Fünfeck CC3C3C6C6
    {2, {W(0), F(2)}},                       // 18 14: Dreieck CC4C4
    {2, {W(0), W(2)}},                       // 19 15: Quadrat C4C4C4C4
    {3, {W(0), F(2), W(3)}},                 // 20 16: Fünfeck CC4C4C4C4
    {2, {W(0), W(1)}},                       // 21 17: Rhombus G1G1G2G2
    {3, {W(0), W(1), W(4)}},                 // 22 18: Sechseck TG1G1TG2G2
    {2, {W(0), W(1)}},                       // 23 19: Quadrat TGTG
    {3, {W(0), W(1), W(2)}},                 // 24 20: Sechseck TG1G2TG1G2
    {2, {W(0), W(2)}},                       // 25 21: Dreieck CGG
    {3, {W(0), F(2), F(3)}},                 // 26 22: Rhombus CCGG
    {3, {W(0), F(1), W(3)}},                 // 27 23: Fünfeck TCTGG
    {4, {W(0), W(1), F(4), F(5)}},           // 28 24: Sechseck TCCTGG
    {3, {F(0), W(1), F(2)}},                 // 29 25: Quadrat CGCG
    {2, {W(0), W(1)}},                       // 30 26: Quadrat G1G2G1G2
    {3, {W(0), W(1), F(3)}},                 // 31 27: Parellelogramm C2xG1G2
    {4, {F(0), W(1), W(2), F(4)}},           // 32 28: Rechteck 2xCG1G2
}};

}  // namespace

const TypeHandles& HandlesOf(int type) {
    if (type < 1 || type > 32) {
        static const TypeHandles kNone{};
        return kNone;
    }
    return kHandles[static_cast<std::size_t>(type - 1)];
}

bool IsSelectable(int type, std::int32_t index, std::int32_t N) {
    const TypeHandles& h = HandlesOf(type);
    for (int r = 0; r < h.Count; ++r)
        if (h.Ranges[static_cast<std::size_t>(r)].Contains(index, N)) return true;
    return false;
}

}  // namespace tilora
