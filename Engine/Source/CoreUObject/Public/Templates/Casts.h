#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_CASTS_H
#define TW_COREUOBJECT_CASTS_H

#include "UObject/Class.h"

#include <type_traits>

template <typename T>
class TObjectPtr;

namespace TW::Private
{
// Native interfaces (IFoo) name their reflected class as UClassType.
template <typename T>
concept CNativeInterface = requires { typename T::UClassType; } && !std::is_base_of_v<UObject, T>;

template <typename To>
To* CastObject(const UObject* Src)
{
    if (!Src) return nullptr;
    if constexpr (CNativeInterface<To>)
    {
        return static_cast<To*>(Src->GetInterfaceAddress(To::UClassType::StaticClass()));
    }
    else
    {
        return Src->IsA(To::StaticClass()) ? static_cast<To*>(const_cast<UObject*>(Src)) : nullptr;
    }
}
}

// Null when Src is null or not a To (class or native interface). A const source gives a const result.
template <typename To, typename From>
std::conditional_t<std::is_const_v<From>, const To, To>* Cast(From* Src)
{
    if constexpr (std::is_base_of_v<UObject, std::remove_cv_t<From>>)
    {
        return ::TW::Private::CastObject<std::remove_cv_t<To>>(Src);
    }
    else
    {
        // From a native interface: through the object that implements it.
        return Src ? ::TW::Private::CastObject<std::remove_cv_t<To>>(dynamic_cast<const UObject*>(Src)) : nullptr;
    }
}
template <typename To, typename From>
To* Cast(const TObjectPtr<From>& Src)
{
    return Cast<To>(Src.Get());
}
template <typename To, typename From>
std::conditional_t<std::is_const_v<From>, const To, To>* CastChecked(From* Src)
{
    auto* Result = Cast<To>(Src);
    checkf(!Src || Result, "CastChecked failed");
    return Result;
}
// Only when the class is exactly To.
template <typename To, typename From>
std::conditional_t<std::is_const_v<From>, const To, To>* ExactCast(From* Src)
{
    return Src && Src->GetClass() == To::StaticClass() ? static_cast<std::conditional_t<std::is_const_v<From>, const To, To>*>(Src) : nullptr;
}

#endif
