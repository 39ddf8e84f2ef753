#pragma once

// The script array type, array<T> (the add-on's CScriptArray, which the host's bindings use), registered
// by the host itself so that its sorts are the host's own: sortAsc, sortDesc (whole or a range) and
// sort(less) are a stable merge sort (O(n log n) comparisons; equal elements keep their order, as with
// the add-on's insertion sort, which is quadratic) that reads the clock as it goes, so a sort past the
// running script's time limit stops the script, leaving the array as it was. Every other operation is
// the add-on's.

namespace AngelScript
{
class asIScriptEngine;
}

namespace TW::Script
{
// Registers array<T> as the default array type.
void RegisterScriptArrayType(AngelScript::asIScriptEngine* Engine);
}
