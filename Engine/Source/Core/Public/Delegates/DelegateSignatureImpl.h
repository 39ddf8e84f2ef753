/*
 * Implements the single-cast delegate as a type-erased call plus an optional liveness test. The
 * Create makers build an empty delegate and forward to the matching Bind method, and the Bind
 * methods that succeed end in Assign, which sets the callable, the liveness, the object address
 * and a handle together. Execute and ExecuteIfBound consult IsBound first and then run the
 * callable with the call arguments followed by the payload. A null object, or a null static or
 * member function, leads to Unbind, so a failed bind also drops the earlier one.
 */
#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateLiveness.h"
#include "Delegates/IDelegateInstance.h"
#include "Templates/SharedPointer.h"

#include <concepts>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Declared without a body so that only the specialization for function types can be used.
// TDelegate<void(int32)> works, while TDelegate<int32> is an incomplete type and fails to compile
// when an object of it is made.
template <typename FuncType>
class TDelegate;

namespace TW::Delegates::Private
{
// Object types that can tell whether an object is still alive (see DelegateLiveness.h).
template <typename T>
concept CHasDelegateLiveness = requires(const T* Object) {
    { MakeDelegateLiveness(Object) } -> std::convertible_to<FDelegateLiveness>;
};

// The value an unbound or dead binding answers when it is run regardless.
template <typename RetType>
RetType DefaultReturn()
{
    if constexpr (std::is_void_v<RetType>)
    {
        return;
    }
    else if constexpr (std::is_default_constructible_v<RetType>)
    {
        return RetType();
    }
    else
    {
        // Reached for return types with no default value, which includes references. There is
        // nothing valid to hand back, so the program ends here instead of returning garbage.
        std::abort();
    }
}

// std::function needs a copyable target; a move-only functor is shared between copies instead.
template <typename FunctorType>
auto MakeCopyable(FunctorType&& Functor)
{
    using FDecayed = std::decay_t<FunctorType>;
    if constexpr (std::is_copy_constructible_v<FDecayed>)
    {
        return FDecayed(std::forward<FunctorType>(Functor));
    }
    else
    {
        // Copies of a delegate holding a move-only functor all call this one instance, so state
        // changed by one copy is seen by the others. A copyable functor is duplicated with the
        // delegate instead, and each copy keeps its own state.
        auto Shared = std::make_shared<FDecayed>(std::forward<FunctorType>(Functor));
        return [Shared](auto&&... Args) -> decltype(auto) { return (*Shared)(std::forward<decltype(Args)>(Args)...); };
    }
}
}

// A single-cast delegate: at most one function, bound with its payload, called with Execute.
//
// Payload variables given at bind time are passed after the call arguments, so a delegate of
// void(int32) bound with BindStatic(&F, FString("x")) calls F(Value, "x").
// Object bindings (SP, UObject, weak lambdas) stop counting as bound once their object is gone.
template <typename RetType, typename... ParamTypes>
class TDelegate<RetType(ParamTypes...)>
{
public:
    using FFuncType = RetType(ParamTypes...);
    using RetValType = RetType;

    TDelegate() = default;

    // --- Makers ---------------------------------------------------------------------------------

    template <typename... VarTypes>
    [[nodiscard]] static TDelegate CreateStatic(
        std::type_identity_t<RetType (*)(ParamTypes..., std::decay_t<VarTypes>...)> Func, VarTypes&&... Vars)
    {
        // The makers start from an unbound delegate and return it as Bind leaves it. Passing a
        // null function therefore gives a result whose IsBound is false, not an error.
        TDelegate Result;
        Result.BindStatic(Func, std::forward<VarTypes>(Vars)...);
        return Result;
    }

    template <typename FunctorType, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateLambda(FunctorType&& Functor, VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindLambda(std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...);
        return Result;
    }

    // type_identity_t keeps Method out of template deduction, so UserClass comes from Object
    // alone. That lets a method inherited from a base convert to the object's class, and lets an
    // overloaded method be picked by its signature. The const overload that follows serves const
    // methods.
    template <typename UserClass, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateRaw(
        UserClass* Object, std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...)> Method,
        VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindRaw(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }
    template <typename UserClass, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateRaw(
        const UserClass* Object,
        std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...) const> Method,
        VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindRaw(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }

    template <typename UserClass, typename MethodType, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateSP(const std::shared_ptr<UserClass>& Object, MethodType Method, VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindSP(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }
    template <typename UserClass, typename MethodType, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass>& Object, MethodType Method, VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindSP(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }
    template <typename UserClass, typename MethodType, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateSP(UserClass* Object, MethodType Method, VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindSP(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }

    template <typename UserClass, typename FunctorType, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateSPLambda(const std::shared_ptr<UserClass>& Object, FunctorType&& Functor, VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindSPLambda(Object, std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...);
        return Result;
    }

    template <typename UserClass, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateUObject(
        UserClass* Object, std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...)> Method,
        VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindUObject(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }
    template <typename UserClass, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateUObject(
        const UserClass* Object,
        std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...) const> Method,
        VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindUObject(Object, Method, std::forward<VarTypes>(Vars)...);
        return Result;
    }

    template <typename UserClass, typename FunctorType, typename... VarTypes>
    [[nodiscard]] static TDelegate CreateWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes&&... Vars)
    {
        TDelegate Result;
        Result.BindWeakLambda(Object, std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...);
        return Result;
    }

    // --- Binding --------------------------------------------------------------------------------

    template <typename... VarTypes>
    void BindStatic(std::type_identity_t<RetType (*)(ParamTypes..., std::decay_t<VarTypes>...)> Func, VarTypes&&... Vars)
    {
        if (!Func)
        {
            Unbind();
            return;
        }
        // Payload types are decayed before they are matched. A narrow literal "x" arrives as const
        // char*, so Func must take const char* for it; a function taking FString needs
        // FString("x") at the bind. The empty liveness makes this binding count as alive until it
        // is replaced or unbound.
        Assign(MakeInvoker(Func, std::forward<VarTypes>(Vars)...), FDelegateLiveness(), nullptr);
    }

    template <typename FunctorType, typename... VarTypes>
    void BindLambda(FunctorType&& Functor, VarTypes&&... Vars)
    {
        Assign(MakeInvoker(std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...), FDelegateLiveness(), nullptr);
    }

    // A plain pointer: the caller keeps the object alive for as long as the binding may run.
    template <typename UserClass, typename... VarTypes>
    void BindRaw(UserClass* Object, std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...)> Method,
                 VarTypes&&... Vars)
    {
        BindMethod(Object, Method, FDelegateLiveness(), std::forward<VarTypes>(Vars)...);
    }
    template <typename UserClass, typename... VarTypes>
    void BindRaw(const UserClass* Object,
                 std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...) const> Method,
                 VarTypes&&... Vars)
    {
        BindMethod(Object, Method, FDelegateLiveness(), std::forward<VarTypes>(Vars)...);
    }

    // A weak binding to a shared object: unbound once the last shared reference is gone.
    template <typename UserClass, typename MethodType, typename... VarTypes>
    void BindSP(const std::shared_ptr<UserClass>& Object, MethodType Method, VarTypes&&... Vars)
    {
        static_assert(std::is_member_function_pointer_v<MethodType>, "BindSP takes a member function");
        if (!Object || !Method)
        {
            Unbind();
            return;
        }
        // Only a weak reference is captured, so the delegate never extends the object's life
        // between calls.
        std::weak_ptr<UserClass> Weak = Object;
        auto Payload = std::make_tuple(std::forward<VarTypes>(Vars)...);
        Assign(
            [Weak, Method, Payload](ParamTypes... Params) mutable -> RetType {
                // Pinned holds a shared reference for the whole call, so the object survives even
                // if the method releases the last outside owner. The lock can also fail after
                // IsBound answered true, when another thread drops the object in between; the
                // default return covers that case.
                if (std::shared_ptr<UserClass> Pinned = Weak.lock())
                {
                    return std::apply(
                        [&](auto&... Payloads) -> RetType {
                            return std::invoke(Method, Pinned.get(), std::forward<ParamTypes>(Params)..., Payloads...);
                        },
                        Payload);
                }
                return TW::Delegates::Private::DefaultReturn<RetType>();
            },
            [Weak] { return !Weak.expired(); }, Object.get());
    }
    template <typename UserClass, typename MethodType, typename... VarTypes>
    void BindSP(const TSharedRef<UserClass>& Object, MethodType Method, VarTypes&&... Vars)
    {
        BindSP(Object.ToSharedPtr(), Method, std::forward<VarTypes>(Vars)...);
    }
    // An object that derives from TSharedFromThis and is owned by a shared pointer.
    template <typename UserClass, typename MethodType, typename... VarTypes>
        requires requires(UserClass* Object) { Object->weak_from_this(); }
    void BindSP(UserClass* Object, MethodType Method, VarTypes&&... Vars)
    {
        std::shared_ptr<UserClass> Shared;
        if (Object)
        {
            if (auto Base = Object->weak_from_this().lock())
            {
                // The aliasing constructor shares ownership with Base but points at Object, which
                // is needed when weak_from_this belongs to a base class and yields a pointer of
                // that type. A null Object, or one that no shared pointer owns, leaves Shared
                // empty, and the call below then unbinds.
                Shared = std::shared_ptr<UserClass>(Base, Object);
            }
        }
        BindSP(Shared, Method, std::forward<VarTypes>(Vars)...);
    }

    template <typename UserClass, typename FunctorType, typename... VarTypes>
    void BindSPLambda(const std::shared_ptr<UserClass>& Object, FunctorType&& Functor, VarTypes&&... Vars)
    {
        if (!Object)
        {
            Unbind();
            return;
        }
        std::weak_ptr<UserClass> Weak = Object;
        // Object serves only the liveness test and the lookup by address. It is neither passed to
        // the functor nor kept alive by the binding.
        Assign(MakeInvoker(std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...),
               [Weak] { return !Weak.expired(); }, Object.get());
    }

    // Object bindings: alive while the object's type says so (MakeDelegateLiveness).
    template <typename UserClass, typename... VarTypes>
    void BindUObject(UserClass* Object, std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...)> Method,
                     VarTypes&&... Vars)
    {
        static_assert(TW::Delegates::Private::CHasDelegateLiveness<UserClass>,
                      "BindUObject needs MakeDelegateLiveness(const T*) for the object type");
        // The null test comes first so that MakeDelegateLiveness is asked only about a real
        // object; BindMethod then turns the null into an unbind.
        BindMethod(Object, Method, Object ? FDelegateLiveness(MakeDelegateLiveness(static_cast<const UserClass*>(Object))) : FDelegateLiveness(),
                   std::forward<VarTypes>(Vars)...);
    }
    template <typename UserClass, typename... VarTypes>
    void BindUObject(const UserClass* Object,
                     std::type_identity_t<RetType (UserClass::*)(ParamTypes..., std::decay_t<VarTypes>...) const> Method,
                     VarTypes&&... Vars)
    {
        static_assert(TW::Delegates::Private::CHasDelegateLiveness<UserClass>,
                      "BindUObject needs MakeDelegateLiveness(const T*) for the object type");
        BindMethod(Object, Method, Object ? FDelegateLiveness(MakeDelegateLiveness(Object)) : FDelegateLiveness(),
                   std::forward<VarTypes>(Vars)...);
    }

    template <typename UserClass, typename FunctorType, typename... VarTypes>
    void BindWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes&&... Vars)
    {
        static_assert(TW::Delegates::Private::CHasDelegateLiveness<std::remove_const_t<UserClass>>,
                      "BindWeakLambda needs MakeDelegateLiveness(const T*) for the object type");
        if (!Object)
        {
            Unbind();
            return;
        }
        Assign(MakeInvoker(std::forward<FunctorType>(Functor), std::forward<VarTypes>(Vars)...),
               FDelegateLiveness(MakeDelegateLiveness(static_cast<const std::remove_const_t<UserClass>*>(Object))), Object);
    }

    // --- State and calls ------------------------------------------------------------------------

    // True when a function is bound and its object, if it has one, is still alive.
    bool IsBound() const { return static_cast<bool>(Callable) && (!Liveness || Liveness()); }
    // The null check matters because static, plain lambda and unbound delegates store a null
    // BoundObject and would otherwise match a null query. Liveness is not consulted, so a binding
    // whose object has died still answers to its old address. Addresses are compared as they are:
    // with multiple inheritance, a pointer to another base of the same object may not match.
    bool IsBoundToObject(const void* Object) const { return Object != nullptr && Callable && BoundObject == Object; }
    const void* GetBoundObject() const { return BoundObject; }
    FDelegateHandle GetHandle() const { return Handle; }

    void Unbind()
    {
        Callable = nullptr;
        Liveness = nullptr;
        BoundObject = nullptr;
        Handle.Reset();
    }

    // Calls the bound function; running an unbound delegate is a programming error.
    RetType Execute(ParamTypes... Params) const
    {
        checkf(IsBound(), "Execute called on an unbound delegate");
        return Callable(std::forward<ParamTypes>(Params)...);
    }

    // Calls the bound function when there is one; answers whether it ran.
    bool ExecuteIfBound(ParamTypes... Params) const
        requires std::is_void_v<RetType>
    {
        if (!IsBound())
        {
            return false;
        }
        Callable(std::forward<ParamTypes>(Params)...);
        return true;
    }

    // A binding that can be dropped: nothing bound, or its object is gone.
    bool IsCompactable() const { return !Callable || (Liveness && !Liveness()); }

private:
    template <typename FunctorType, typename... VarTypes>
    static auto MakeInvoker(FunctorType&& Functor, VarTypes&&... Vars)
    {
        if constexpr (sizeof...(VarTypes) == 0)
        {
            return TW::Delegates::Private::MakeCopyable(std::forward<FunctorType>(Functor));
        }
        else
        {
            // The lambda is mutable because the payload is handed over as non-const lvalues. A
            // function taking a payload by reference can change the stored value, and the next
            // call sees it: a counter bound as 0 and incremented reads 1 the second time. Payload
            // types must be copyable, since std::function copies its target.
            return [Fn = TW::Delegates::Private::MakeCopyable(std::forward<FunctorType>(Functor)),
                    Payload = std::make_tuple(std::forward<VarTypes>(Vars)...)](ParamTypes... Params) mutable -> RetType {
                return std::apply(
                    [&](auto&... Payloads) -> RetType { return std::invoke(Fn, std::forward<ParamTypes>(Params)..., Payloads...); },
                    Payload);
            };
        }
    }

    template <typename UserClass, typename MethodType, typename... VarTypes>
    void BindMethod(UserClass* Object, MethodType Method, FDelegateLiveness InLiveness, VarTypes&&... Vars)
    {
        if (!Object || !Method)
        {
            Unbind();
            return;
        }
        auto Payload = std::make_tuple(std::forward<VarTypes>(Vars)...);
        Assign(
            [Object, Method, Payload](ParamTypes... Params) mutable -> RetType {
                return std::apply(
                    [&](auto&... Payloads) -> RetType {
                        return std::invoke(Method, Object, std::forward<ParamTypes>(Params)..., Payloads...);
                    },
                    Payload);
            },
            std::move(InLiveness), Object);
    }

    template <typename InvokerType>
    void Assign(InvokerType&& Invoker, FDelegateLiveness InLiveness, const void* Object)
    {
        Callable = std::function<RetType(ParamTypes...)>(std::forward<InvokerType>(Invoker));
        Liveness = std::move(InLiveness);
        BoundObject = Object;
        // Each successful bind takes a fresh handle, so one saved from an earlier binding no
        // longer identifies this delegate after a rebind. Copying a delegate copies the handle
        // along with the rest.
        Handle = FDelegateHandle(FDelegateHandle::GenerateNewHandle);
    }

    std::function<RetType(ParamTypes...)> Callable;
    // Empty for raw, static and plain lambda bindings, which then count as alive. IsBound and
    // IsCompactable read it in opposite senses, so a change to one has to be mirrored in the
    // other.
    FDelegateLiveness Liveness;
    // Used only as an identity and never dereferenced here, so it may outlast the object it came
    // from.
    const void* BoundObject = nullptr;
    FDelegateHandle Handle;
};
