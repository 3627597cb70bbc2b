// Cell routines of the lattice types (5, 6, 11-32).
#include "render/sweep.hpp"

namespace tilora {

CellRoutine CellRoutineFor(int /*type*/) { return nullptr; }

}  // namespace tilora
