/*
 * Pairs a UObject with a pointer to an interface it implements, so code can hold the interface and
 * still reach the object. The untyped base stores the interface as void*, and the typed template
 * fills both halves from one assignment and casts the void* back on reading. An interface pointer
 * finds its way back to the object through the function that the body macro adds.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_SCRIPTINTERFACE_H
#define TW_COREUOBJECT_SCRIPTINTERFACE_H

#include "Templates/Casts.h"

// The reflected class of a native interface. Declare a pair:
//   class UMyInterface : public UInterface { DECLARE_CLASS(UMyInterface, UInterface) };
//   class IMyInterface { DECLARE_INTERFACE_BODY(IMyInterface, UMyInterface) public: virtual void Act() = 0; };
//   IMPLEMENT_CLASS(UMyInterface);                     (the builder marks it CLASS_Interface)
// and in an implementing class's registration: .Implements<UMyInterface, IMyInterface>().
class UInterface : public UObject
{
    DECLARE_CLASS(UInterface, UObject)
};

// The virtual destructor makes the interface polymorphic, which dynamic_cast needs to cross from
// the interface to the UObject side; the result is null if the implementing object is no UObject.
// The expansion ends in private:, so a class body has to write public: before its own functions.
#define DECLARE_INTERFACE_BODY(TInterface, TUClass) \
public: \
    using UClassType = TUClass; \
    virtual ~TInterface() = default; \
    UObject* _getUObject() const { return dynamic_cast<UObject*>(const_cast<TInterface*>(this)); } \
\
private:

// An object together with its interface pointer.
class FScriptInterface
{
public:
    FScriptInterface() = default;
    FScriptInterface(UObject* InObject, void* InInterface) : ObjectPointer(InObject), InterfacePointer(InInterface) {}

    UObject* GetObject() const { return ObjectPointer; }
    UObject*& GetObjectRef() { return ObjectPointer; }
    // A null object hides whatever interface pointer is still stored.
    void* GetInterface() const { return ObjectPointer ? InterfacePointer : nullptr; }
    void SetObject(UObject* InObject) { ObjectPointer = InObject; }
    void SetInterface(void* InInterface) { InterfacePointer = InInterface; }
    explicit operator bool() const { return GetInterface() != nullptr; }

    // Only the object counts, here and in the hash, so equal values hash alike even if their
    // interface pointers differ.
    friend bool operator==(const FScriptInterface& A, const FScriptInterface& B) { return A.ObjectPointer == B.ObjectPointer; }
    friend uint32 GetTypeHash(const FScriptInterface& S) { return GetTypeHash(static_cast<const void*>(S.ObjectPointer)); }

private:
    UObject* ObjectPointer = nullptr;
    void* InterfacePointer = nullptr;
};

template <typename InterfaceType>
class TScriptInterface : public FScriptInterface
{
public:
    TScriptInterface() = default;
    // A literal nullptr cannot deduce U in the template below, so it needs its own constructor.
    TScriptInterface(std::nullptr_t) {}
    template <typename U>
    TScriptInterface(U* Source)
    {
        *this = Source;
    }
    template <typename U>
    TScriptInterface& operator=(U* Source)
    {
        UObject* Object = nullptr;
        if constexpr (std::is_base_of_v<UObject, U>) Object = Source;
        else Object = Source ? Source->_getUObject() : nullptr;
        SetObject(Object);
        // An object that lacks the interface is still stored: GetObject returns it, while
        // GetInterface is null and the bool test is false.
        SetInterface(Object ? Cast<InterfaceType>(Object) : nullptr);
        return *this;
    }

    // The cast from void* is sound only if the stored address was an InterfaceType*, as the
    // assignment above stores it; the object's own address may differ.
    InterfaceType* GetInterface() const { return static_cast<InterfaceType*>(FScriptInterface::GetInterface()); }
    InterfaceType* operator->() const { return GetInterface(); }
    InterfaceType& operator*() const { return *GetInterface(); }
    explicit operator bool() const { return GetInterface() != nullptr; }
};

#endif
