#pragma once

#include <functional>

// Answers whether the object a delegate is bound to is still alive. An empty liveness means the
// binding has no object to watch and always counts as alive.
//
// Object bindings (BindUObject, AddUObject, BindWeakLambda ...) ask the bound object's type for its
// liveness through an ADL-visible free function:
//
//     FDelegateLiveness MakeDelegateLiveness(const T* Object);
//
// The object module supplies it for its objects; any other type can supply its own.
using FDelegateLiveness = std::function<bool()>;
