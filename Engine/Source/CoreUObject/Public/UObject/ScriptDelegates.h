#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_SCRIPTDELEGATES_H
#define TW_COREUOBJECT_SCRIPTDELEGATES_H

#include "UObject/WeakObjectPtr.h"

// A dynamic (script) delegate: a weak object and the name of a reflected function on it.
template <typename TWeakPtr = FWeakObjectPtr>
class TScriptDelegate
{
public:
    TScriptDelegate() = default;

    void BindUFunction(UObject* InObject, const FName& InFunctionName)
    {
        Object = InObject;
        FunctionName = InFunctionName;
    }
    // The object is alive and has the function.
    bool IsBound() const;
    bool IsBoundToObject(const void* InUserObject) const { return InUserObject && Object.Get() == InUserObject; }
    bool IsBoundToObjectEvenIfUnreachable(const void* InUserObject) const
    {
        return InUserObject && Object.GetEvenIfUnreachable() == InUserObject;
    }
    // Bound once, but its object is gone.
    bool IsCompactable() const { return FunctionName.IsNone() || !Object.Get(true); }
    void Unbind()
    {
        Object.Reset();
        FunctionName = NAME_None;
    }
    void Clear() { Unbind(); }
    UObject* GetUObject() const { return Object.Get(); }
    UObject* GetUObjectEvenIfUnreachable() const { return Object.GetEvenIfUnreachable(); }
    FName GetFunctionName() const { return FunctionName; }
    // Calls the function with a parameter buffer laid out as its parameter struct. Does nothing
    // (and says so in the log) when not bound.
    void ProcessDelegate(void* Parameters) const;
    // "ObjectPath.FunctionName", or "None".
    FString ToString() const;

    friend bool operator==(const TScriptDelegate& A, const TScriptDelegate& B)
    {
        return A.Object == B.Object && A.FunctionName == B.FunctionName;
    }

protected:
    TWeakPtr Object;
    FName FunctionName;
};
using FScriptDelegate = TScriptDelegate<>;

// A list of dynamic delegates, called in the order of binding.
template <typename TWeakPtr = FWeakObjectPtr>
class TMulticastScriptDelegate
{
public:
    using FDelegate = TScriptDelegate<TWeakPtr>;

    bool IsBound() const;
    bool Contains(const FDelegate& Delegate) const;
    bool Contains(const UObject* InObject, FName InFunctionName) const;
    // Adds without looking for an equal binding.
    void Add(const FDelegate& Delegate);
    // Adds unless the same object and function are already bound.
    void AddUnique(const FDelegate& Delegate);
    void Remove(const FDelegate& Delegate);
    void Remove(const UObject* InObject, FName InFunctionName);
    // Removes every binding to the object.
    void RemoveAll(const void* Object);
    void Clear() { InvocationList.Empty(); }
    // Calls every bound function; bindings whose object is gone are dropped.
    void ProcessMulticastDelegate(void* Parameters) const;
    TArray<UObject*> GetAllObjects() const;
    const TArray<FDelegate>& GetInvocationList() const { return InvocationList; }
    int32 Num() const { return InvocationList.Num(); }
    FString ToString() const;

    friend bool operator==(const TMulticastScriptDelegate& A, const TMulticastScriptDelegate& B)
    {
        return A.InvocationList == B.InvocationList;
    }

protected:
    void CompactInvocationList() const;
    mutable TArray<FDelegate> InvocationList;
};
using FMulticastScriptDelegate = TMulticastScriptDelegate<>;

#endif
