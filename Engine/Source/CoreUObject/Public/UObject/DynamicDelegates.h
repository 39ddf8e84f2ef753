/*
 * Wraps the untyped script delegates in macro-generated classes, so that bindings and calls take
 * typed arguments. A declaring macro makes a class that supplies its own name and parameter names
 * and passes itself to a template base. Binding checks the target function against a signature
 * that is built on first use and then kept, and binds by object and function name. Calling copies
 * the arguments into a parameter buffer laid out from the same types, hands that buffer to the
 * base class and destroys its contents afterwards.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_DYNAMICDELEGATES_H
#define TW_COREUOBJECT_DYNAMICDELEGATES_H

// Typed dynamic delegates: DECLARE_DYNAMIC_DELEGATE_* and DECLARE_DYNAMIC_MULTICAST_DELEGATE_*.
// Bindings name a reflected function of the object; the function name comes from the text of the
// macro argument, as in Delegate.AddDynamic(this, &UMyThing::OnHit) -> "OnHit".

#include "UObject/ReflectionBuilder.h"

#include <array>
#include <memory>

namespace TW::Reflection
{
// Receives no parameter types. GetOrCreateSignature adds the parameters to the result, and treats
// null as a failure.
UFunction* CreateDelegateSignature(const TCHAR* DelegateName, bool bMulticast);
// Warns when Object has no function FunctionName or its parameters differ from the signature.
bool CheckDynamicBinding(const UObject* Object, FName FunctionName, const UFunction* Signature);

// The static inside belongs to one combination of Derived, R and A, so two delegate types with
// equal parameters still get separate signatures, each with its own name and parameter names.
template <typename Derived, typename R, typename... A>
UFunction* GetOrCreateSignature(bool bMulticast)
{
    static UFunction* Signature = nullptr;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!Signature)
    {
        Signature = CreateDelegateSignature(Derived::GetDelegateName(), bMulticast);
        if (Signature)
        {
            const auto& Names = Derived::GetParamNames();
            std::initializer_list<FParamInfo> Empty{};
            if constexpr (sizeof...(A) == 0)
            {
                AddParameters<R>(Signature, Empty);
            }
            else
            {
                [&]<size_t... I>(std::index_sequence<I...>)
                {
                    AddParameters<R, A...>(Signature, {FParamInfo(Names[I])...});
                }(std::make_index_sequence<sizeof...(A)>());
            }
        }
    }
    return Signature;
}

// Fills a buffer laid out for the signature with the arguments.
template <typename R, typename... A>
struct TDelegateArgs
{
    using Layout = TParamLayout<R, A...>;
    // A signature without parameters or result has size 0, and an array must have at least one
    // element, hence the minimum of 1.
    alignas(16) uint8 Data[Layout::Offsets.Size > 0 ? Layout::Offsets.Size : 1];

    // The comma fold runs left to right, so Index++ gives the first argument Offsets.Args[0], the
    // second Offsets.Args[1] and so on. Each value is a decayed copy constructed in raw storage,
    // which is why the destructor has to end its lifetime explicitly.
    explicit TDelegateArgs(const A&... Args)
    {
        [[maybe_unused]] int32 Index = 0;
        ((new (Data + Layout::Offsets.Args[Index++]) std::decay_t<A>(Args)), ...);
        // Value-initialises the result slot before the call, so an int32 result reads 0 if nothing
        // writes to it. R must be default-constructible for this.
        if constexpr (!std::is_void_v<R>) new (Data + Layout::Offsets.Return) std::decay_t<R>();
    }
    // Mirrors the constructor: the same offsets and decayed types, then the result slot. A change
    // to one needs the same change in the other.
    ~TDelegateArgs()
    {
        [[maybe_unused]] int32 Index = 0;
        (std::destroy_at(reinterpret_cast<std::decay_t<A>*>(Data + Layout::Offsets.Args[Index++])), ...);
        if constexpr (!std::is_void_v<R>) std::destroy_at(reinterpret_cast<std::decay_t<R>*>(Data + Layout::Offsets.Return));
    }
    // A copy would duplicate the raw bytes, and both destructors would then destroy the same
    // values.
    TDelegateArgs(const TDelegateArgs&) = delete;
    TDelegateArgs& operator=(const TDelegateArgs&) = delete;
    // Moves the result out but leaves the moved-from object in its slot, where the destructor
    // still destroys it. Meant to be taken once per call.
    std::decay_t<R> TakeResult()
        requires(!std::is_void_v<R>)
    {
        return std::move(*reinterpret_cast<std::decay_t<R>*>(Data + Layout::Offsets.Return));
    }
};

// Derived is the class made by the macro; its static GetDelegateName and GetParamNames feed the
// signature.
template <typename Derived, typename R, typename... A>
class TDynamicDelegate : public FScriptDelegate
{
public:
    static constexpr bool TW_bIsDynamicDelegate = true;
    static UFunction* GetSignatureFunction() { return GetOrCreateSignature<Derived, R, A...>(false); }

    // The function pointer is unnamed and unused, as the binding works by name. Passing it still
    // makes the compiler check that the expression is valid.
    template <typename UserClass, typename FuncPtr>
    void TW_Internal_BindDynamic(UserClass* Object, FuncPtr, FName FunctionName)
    {
        // The result is ignored, so a mismatch does not stop the binding.
        CheckDynamicBinding(Object, FunctionName, GetSignatureFunction());
        BindUFunction(Object, FunctionName);
    }
    template <typename UserClass>
    bool TW_Internal_IsAlreadyBound(UserClass* Object, FName FunctionName) const
    {
        return GetUObject() == Object && GetFunctionName() == FunctionName;
    }

    // Does not test for a binding itself; ExecuteIfBound does that first.
    R Execute(A... Args) const
    {
        TDelegateArgs<R, A...> Params(Args...);
        ProcessDelegate(Params.Data);
        // The returned value is constructed before Params goes out of scope, so it does not refer
        // to the destroyed buffer.
        if constexpr (!std::is_void_v<R>) return Params.TakeResult();
    }
    // The bool tells whether the call was made, which leaves no way to hand back a result, so this
    // exists for void delegates alone.
    bool ExecuteIfBound(A... Args) const
        requires std::is_void_v<R>
    {
        if (!IsBound()) return false;
        Execute(Args...);
        return true;
    }
};

// Takes no result type: the signature and the buffer both use void.
template <typename Derived, typename... A>
class TDynamicMulticastDelegate : public FMulticastScriptDelegate
{
public:
    static constexpr bool TW_bIsDynamicDelegate = true;
    using FDelegate = FScriptDelegate;
    static UFunction* GetSignatureFunction() { return GetOrCreateSignature<Derived, void, A...>(true); }

    template <typename UserClass, typename FuncPtr>
    void TW_Internal_AddDynamic(UserClass* Object, FuncPtr, FName FunctionName)
    {
        CheckDynamicBinding(Object, FunctionName, GetSignatureFunction());
        FScriptDelegate D;
        D.BindUFunction(Object, FunctionName);
        Add(D);
    }
    template <typename UserClass, typename FuncPtr>
    void TW_Internal_AddUniqueDynamic(UserClass* Object, FuncPtr, FName FunctionName)
    {
        CheckDynamicBinding(Object, FunctionName, GetSignatureFunction());
        FScriptDelegate D;
        D.BindUFunction(Object, FunctionName);
        AddUnique(D);
    }
    // Needs no signature check, because object and name are enough to identify a binding.
    template <typename UserClass, typename FuncPtr>
    void TW_Internal_RemoveDynamic(UserClass* Object, FuncPtr, FName FunctionName)
    {
        Remove(Object, FunctionName);
    }
    template <typename UserClass, typename FuncPtr>
    bool TW_Internal_IsAlreadyBound(UserClass* Object, FuncPtr, FName FunctionName) const
    {
        return Contains(Object, FunctionName);
    }

    // Builds one buffer per broadcast, however many bindings there are, and keeps it alive until
    // the whole broadcast returns.
    void Broadcast(A... Args) const
    {
        TDelegateArgs<void, A...> Params(Args...);
        ProcessMulticastDelegate(Params.Data);
    }
};
}

// The name depends on how the argument is spelled, so write &UMyThing::OnHit in place; a variable
// holding the pointer would supply its own name instead.
#define TW_STATIC_FUNCTION_FNAME(Text) ::TW::Reflection::FunctionNameFromText(Text)

#define BindDynamic(UserObject, FuncName) TW_Internal_BindDynamic(UserObject, FuncName, TW_STATIC_FUNCTION_FNAME(TEXT(#FuncName)))
#define AddDynamic(UserObject, FuncName) TW_Internal_AddDynamic(UserObject, FuncName, TW_STATIC_FUNCTION_FNAME(TEXT(#FuncName)))
#define AddUniqueDynamic(UserObject, FuncName) TW_Internal_AddUniqueDynamic(UserObject, FuncName, TW_STATIC_FUNCTION_FNAME(TEXT(#FuncName)))
#define RemoveDynamic(UserObject, FuncName) TW_Internal_RemoveDynamic(UserObject, FuncName, TW_STATIC_FUNCTION_FNAME(TEXT(#FuncName)))
#define IsAlreadyBound(UserObject, FuncName) TW_Internal_IsAlreadyBound(UserObject, FuncName, TW_STATIC_FUNCTION_FNAME(TEXT(#FuncName)))

// The members must be public because GetOrCreateSignature calls them from outside the class. The
// variable arguments are the parameter names as text literals, and their count sets the array
// size.
#define TW_DYNAMIC_DELEGATE_BODY(Name, ...) \
public: \
    static constexpr const TCHAR* GetDelegateName() { return TEXT(#Name); } \
    static const std::array<const TCHAR*, TW_DYNAMIC_NUM_ARGS(__VA_ARGS__)>& GetParamNames() \
    { \
        static const std::array<const TCHAR*, TW_DYNAMIC_NUM_ARGS(__VA_ARGS__)> Names{__VA_ARGS__}; \
        return Names; \
    }

// Yields its eleventh argument. For two names the call is _, a, b, 9, 8, 7, 6, 5, 4, 3, 2, and so
// on, so N is 2. Counts from 0 to 9 work.
#define TW_DYNAMIC_NUM_ARGS_IMPL(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, N, ...) N
// __VA_OPT__ drops the comma when there are no arguments; otherwise an empty argument would be
// counted and give 1 instead of 0.
#define TW_DYNAMIC_NUM_ARGS(...) TW_DYNAMIC_NUM_ARGS_IMPL(_ __VA_OPT__(, ) __VA_ARGS__, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)

// Multicast.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(Name) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name> { TW_DYNAMIC_DELEGATE_BODY(Name) };
// T1 is a type and N1 a bare name that is turned into text. A type with a comma outside
// parentheses, such as a map of two types, would be split into two macro arguments, so give it an
// alias first.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(Name, T1, N1) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name, T1> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1)) };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(Name, T1, N1, T2, N2) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name, T1, T2> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2)) };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name, T1, T2, T3> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3)) };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name, T1, T2, T3, T4> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4)) };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name, T1, T2, T3, T4, T5> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4), TEXT(#N5)) };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6) \
    class Name : public ::TW::Reflection::TDynamicMulticastDelegate<Name, T1, T2, T3, T4, T5, T6> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4), TEXT(#N5), TEXT(#N6)) };

// Single-cast.
#define DECLARE_DYNAMIC_DELEGATE(Name) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, void> { TW_DYNAMIC_DELEGATE_BODY(Name) };
// Passes void as the result type, which makes ExecuteIfBound available.
#define DECLARE_DYNAMIC_DELEGATE_OneParam(Name, T1, N1) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, void, T1> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1)) };
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(Name, T1, N1, T2, N2) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, void, T1, T2> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2)) };
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, void, T1, T2, T3> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3)) };
#define DECLARE_DYNAMIC_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, void, T1, T2, T3, T4> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4)) };
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, void, T1, T2, T3, T4, T5> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4), TEXT(#N5)) };
// With a non-void R, callers use IsBound and Execute, since ExecuteIfBound is constrained away.
#define DECLARE_DYNAMIC_DELEGATE_RetVal(R, Name) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, R> { TW_DYNAMIC_DELEGATE_BODY(Name) };
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(R, Name, T1, N1) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, R, T1> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1)) };
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(R, Name, T1, N1, T2, N2) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, R, T1, T2> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2)) };
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(R, Name, T1, N1, T2, N2, T3, N3) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, R, T1, T2, T3> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3)) };
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FourParams(R, Name, T1, N1, T2, N2, T3, N3, T4, N4) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, R, T1, T2, T3, T4> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4)) };
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FiveParams(R, Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5) \
    class Name : public ::TW::Reflection::TDynamicDelegate<Name, R, T1, T2, T3, T4, T5> { TW_DYNAMIC_DELEGATE_BODY(Name, TEXT(#N1), TEXT(#N2), TEXT(#N3), TEXT(#N4), TEXT(#N5)) };

#endif
