#pragma once
// Floats written as the shortest decimals that read back as the same float.

namespace zest {

/// The value of the decimal with the fewest significant digits (1 to 8, each count rounded from `v`
/// as printf's "%.*g" rounds it) that reads back as `v`, as a double; `v` itself when none does.
double shortestDecimal(float v);

}  // namespace zest
