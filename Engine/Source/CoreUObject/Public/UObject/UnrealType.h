/*
 * Handles reflected values at run time through their addresses, so that callers need not know the
 * C++ type. FProperty holds layout and flags, and its public calls work out addresses and counts
 * before reaching protected virtual hooks. TProperty fills those hooks in for values with ordinary
 * C++ semantics, while raw object pointers, bools, enums, structs and containers supply their own.
 * Containers work through tables of function pointers, paired with inner properties that describe
 * their elements and must be attached before the helpers are used. The helpers near the end join
 * table and inner property to edit a container in place, and those for sets and maps keep new
 * elements aside until Rehash.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_UNREALTYPE_H
#define TW_COREUOBJECT_UNREALTYPE_H

// Properties: one field class per kind of value, each able to construct, destroy, copy, compare,
// hash, export to text and import from text a value at an address (the "value address", which
// ContainerPtrToValuePtr gives for a struct or object holding the property).

#include "UObject/Class.h"
#include "UObject/CoreNetTypes.h"
#include "Net/Core/PushModel/PushModel.h"
#include "UObject/GCObject.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/LazyObjectPtr.h"
#include "UObject/ScriptInterface.h"
#include "Internationalization/Text.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class FOutputDevice;
class UEnum;

namespace TW::Reflection
{
// A unique address per C++ type, so a parameter can be checked against the type of an argument.
template <typename T>
struct TTypeId
{
    // A static constexpr data member is implicitly inline, so all translation units share one Id
    // per T and its address can serve as the identity. The stored 0 carries no meaning.
    static constexpr char Id = 0;
};
template <typename T>
constexpr const void* TypeIdOf()
{
    // Stripping const, volatile and references first makes const FString& and FString give the
    // same address. Compare the pointers, not what they point at, since that is 0 for every type.
    return &TTypeId<std::remove_cvref_t<T>>::Id;
}
}

// What all kinds of property have in common. A new kind overrides the pure virtual functions and
// the protected hooks, while the non-virtual calls stay the entry points. A property stores no
// value itself: it is a description, and each call is told the address to work on.
class FProperty : public FField
{
    DECLARE_FIELD(FProperty, FField, CASTCLASS_FProperty)

public:
    // Size and alignment are those of one element. The field class comes from the concrete kind,
    // which passes its own StaticClass().
    FProperty(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags,
              int32 InElementSize, int32 InAlignment);

    // The number of elements of a fixed array member, 1 for a plain value. A member declared int32
    // X[4] has ArrayDim 4 and ElementSize 4, so GetSize returns 16. This is unrelated to a TArray,
    // which counts as a single value here.
    int32 ArrayDim = 1;
    int32 ElementSize = 0;
    EPropertyFlags PropertyFlags = CPF_None;
    // The number by which the push model knows this property: MarkPropertyDirty passes it on in
    // place of the property pointer, so it has to be right before a push-based property is
    // written.
    uint16 RepIndex = 0;
    // The function called on clients when the replicated value changes (CPF_RepNotify).
    FName RepNotifyFunc;
    // The replication condition (CPF_Net properties).
    ELifetimeCondition RepCondition = COND_None;
    ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
    // A replicated property compared for sending only once marked dirty (see PushModel.h).
    bool bRepPushBased = false;
    // The C++ type of the value (see TW::Reflection::TypeIdOf); null for types made at run time.
    const void* NativeTypeId = nullptr;

    // The three getters return the same number: the distance in bytes from the start of the
    // container to the first element.
    int32 GetOffset_ForInternal() const { return Offset_Internal; }
    int32 GetOffset_ForUFunction() const { return Offset_Internal; }
    int32 GetOffset_ForDebug() const { return Offset_Internal; }
    // Affects the address computed by each later container call. Values already constructed at the
    // old offset are not moved.
    void SetOffset_Internal(int32 NewOffset) { Offset_Internal = NewOffset; }
    int32 GetSize() const { return ArrayDim * ElementSize; }
    int32 GetElementSize() const { return ElementSize; }
    int32 GetMinAlignment() const { return Alignment; }

    EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
    // Asked about two flags of which one is set, this returns true and HasAllPropertyFlags returns
    // false. Asked about CPF_None it is the other way round, because no bit can match and no bit
    // is missing.
    bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
    bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }
    // Adds to the flags already present instead of replacing them; ClearPropertyFlags likewise
    // leaves the other bits alone.
    void SetPropertyFlags(EPropertyFlags Flags) { PropertyFlags |= Flags; }
    void ClearPropertyFlags(EPropertyFlags Flags) { PropertyFlags &= ~Flags; }
    bool IsEditorOnlyProperty() const { return HasAnyPropertyFlags(CPF_EditorOnly); }

    template <typename ValueType = void>
    ValueType* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
    {
        // With an offset of 16 and an element size of 4, index 2 gives 16 + 4 * 2, so byte 24 of
        // the container. Nothing compares ArrayIndex with ArrayDim and the cast to ValueType is
        // unchecked, so the caller has to get both right.
        return reinterpret_cast<ValueType*>(static_cast<uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex);
    }
    template <typename ValueType = void>
    const ValueType* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
    {
        return reinterpret_cast<const ValueType*>(static_cast<const uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex);
    }
    template <typename ValueType = void>
    ValueType* ContainerPtrToValuePtrForDefaults(const UStruct*, void* Container, int32 ArrayIndex = 0) const
    {
        // The struct argument is ignored, so the address is the same as that of the plain call.
        return ContainerPtrToValuePtr<ValueType>(Container, ArrayIndex);
    }

    // Whole values (all ArrayDim elements).
    void InitializeValue(void* Dest) const { InitializeValueInternal(Dest); }
    // For a container whose memory at this offset is still raw. Constructing over a live value
    // would lose what it holds, because its destructor would not run first.
    void InitializeValue_InContainer(void* Container) const { InitializeValue(ContainerPtrToValuePtr<void>(Container)); }
    void DestroyValue(void* Dest) const { DestroyValueInternal(Dest); }
    // Ends the lifetime of all elements but does not free the container. Afterwards the memory
    // must be initialized again before it is read, assigned or destroyed.
    void DestroyValue_InContainer(void* Container) const { DestroyValue(ContainerPtrToValuePtr<void>(Container)); }
    void ClearValue(void* Data) const;
    // ArrayIndex only picks the address at which clearing starts.
    void ClearValue_InContainer(void* Container, int32 ArrayIndex = 0) const { ClearValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex)); }
    // One element, whereas CopyCompleteValue takes all ArrayDim of them. Source and destination
    // must both hold constructed values, since the hooks may assign instead of construct. Equal
    // addresses are skipped, so a self-copy never reaches the hooks.
    void CopySingleValue(void* Dest, const void* Src) const { if (Dest != Src) CopyValuesInternal(Dest, Src, 1); }
    void CopyCompleteValue(void* Dest, const void* Src) const { if (Dest != Src) CopyValuesInternal(Dest, Src, ArrayDim); }
    void CopyCompleteValue_InContainer(void* Dest, const void* Src) const
    {
        // Each container gets this property's offset added, so both must have the layout this
        // property belongs to.
        CopyCompleteValue(ContainerPtrToValuePtr<void>(Dest), ContainerPtrToValuePtr<void>(Src));
    }
    // Into an object: a push-based replicated property is marked dirty.
    void CopyCompleteValue_InContainer(UObject* Dest, const void* Src) const
    {
        // The cast selects the void* overload. Without it the call would pick this UObject*
        // overload again and recurse without end.
        CopyCompleteValue_InContainer(static_cast<void*>(Dest), Src);
        UE::Net::PushModel::MarkPropertyDirty(Dest, this);
    }
    // One element each. A null B compares against the default (zero) value.
    virtual bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const = 0;
    // A null B is handed on as null and gets no offset added. Otherwise Identical would receive a
    // small non-null address and read through it instead of comparing with the default value.
    bool Identical_InContainer(const void* A, const void* B, int32 ArrayIndex = 0, uint32 PortFlags = 0) const
    {
        return Identical(ContainerPtrToValuePtr<void>(A, ArrayIndex), B ? ContainerPtrToValuePtr<void>(B, ArrayIndex) : nullptr, PortFlags);
    }
    // All elements.
    bool IdenticalComplete(const void* A, const void* B, uint32 PortFlags = 0) const;

    // Text of one element.
    virtual void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                       int32 PortFlags, UObject* ExportRootScope = nullptr) const = 0;
    // Text of the whole value: one element as is, a fixed array as "(a,b,c)".
    void ExportText_Direct(FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags,
                           UObject* ExportRootScope = nullptr) const;
    bool ExportText_InContainer(int32 Index, FString& ValueStr, const void* Data, const void* Delta, UObject* Parent,
                                int32 PortFlags, UObject* ExportRootScope = nullptr) const;
    // Reads one element (a fixed array reads "(a,b,c)"). Returns the text after the value, or null
    // when the text holds no valid value (the value is then unchanged or partly read).
    const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyPtr, UObject* OwnerObject, int32 PortFlags,
                                   FOutputDevice* ErrorText = nullptr) const;
    // A push-based replicated property of the owner object (the container) is marked dirty.
    const TCHAR* ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags,
                                        FOutputDevice* ErrorText = nullptr) const
    {
        // The offset is added here, so Container is the start of the struct or object and not the
        // value's address.
        const TCHAR* Rest = ImportText_Direct(Buffer, ContainerPtrToValuePtr<void>(Container), OwnerObject, PortFlags, ErrorText);
        // Only a value that sits directly in the owner object is marked. For a struct nested in
        // the owner the two addresses differ, or this property's RepIndex would be reported for
        // the wrong object. The mark is made even when Rest is null, because a failed import may
        // already have changed part of the value.
        if (Container == static_cast<void*>(OwnerObject)) UE::Net::PushModel::MarkPropertyDirty(OwnerObject, this);
        return Rest;
    }

    // "int32", "FString", "TArray<FName>" ...
    virtual FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const = 0;
    uint32 GetValueTypeHash(const void* Src) const;
    // Whether Other holds values of the same type: the same kind, the class, struct, enum or
    // signature it refers to, and the same inner types for containers.
    bool SameType(const FProperty* Other) const;

    // Strong object references inside the value (objects, containers and structs holding them).
    virtual bool ContainsObjectReference() const { return false; }
    // Reports the references of one element to the collector.
    virtual void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const {}
    // Inner properties of a container (array element, set element, map key and value, optional
    // value, the underlying integer of an enum), in the engine's order.
    virtual void GetInnerFields(TArray<FField*>& OutFields) const {}

    // Whether the value is all zero bits when default constructed.
    bool HasZeroConstructor() const { return HasAnyPropertyFlags(CPF_ZeroConstructor); }

protected:
    // Constructs all ArrayDim elements in raw memory. The offset has already been applied when a
    // hook is called, so Dest is the first element.
    virtual void InitializeValueInternal(void* Dest) const = 0;
    // Runs once for values that InitializeValueInternal constructed, again over all ArrayDim
    // elements. Kinds whose values are plain bits leave it empty.
    virtual void DestroyValueInternal(void* Dest) const = 0;
    // Count is 1 for a single element or ArrayDim for the complete value, so an override must loop
    // over Count and not over ArrayDim.
    virtual void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const = 0;
    // Kinds that do not override this, such as text, delegates and containers, hash each value to
    // 0. That still agrees with equality, since equal values get equal hashes, but it tells no two
    // values apart.
    virtual uint32 GetValueTypeHashInternal(const void* Src) const { return 0; }
    virtual const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                             FOutputDevice* ErrorText) const = 0;

    // Bytes from the container's start; the base of the address arithmetic in
    // ContainerPtrToValuePtr.
    int32 Offset_Internal = 0;
    int32 Alignment = 1;
};

// The overload that takes a property. A null property, or one that is not push-based, is ignored,
// so setters can call this after each write without testing first.
inline void UE::Net::PushModel::MarkPropertyDirty(const UObject* Object, const FProperty* Property)
{
    if (Property && Property->bRepPushBased) MarkPropertyDirty(Object, static_cast<int32>(Property->RepIndex));
}

// The value handling of a property whose value is the C++ type T.
template <typename BaseType, typename T>
class TProperty : public BaseType
{
public:
    using TCppType = T;
    using BaseType::BaseType;

    // An unchecked cast. A must be a value address with the offset already applied; for the start
    // of a struct or object use the _InContainer calls.
    static T* GetPropertyValuePtr(void* A) { return static_cast<T*>(A); }
    static const T* GetPropertyValuePtr(const void* A) { return static_cast<const T*>(A); }
    static const T& GetPropertyValue(const void* A) { return *GetPropertyValuePtr(A); }
    static void SetPropertyValue(void* A, const T& Value) { *GetPropertyValuePtr(A) = Value; }
    T* GetPropertyValuePtr_InContainer(void* Container, int32 ArrayIndex = 0) const
    {
        // The base class depends on a template parameter, so both this-> and the template keyword
        // are needed for the compiler to read the call as a member template.
        return this->template ContainerPtrToValuePtr<T>(Container, ArrayIndex);
    }
    const T* GetPropertyValuePtr_InContainer(const void* Container, int32 ArrayIndex = 0) const
    {
        return this->template ContainerPtrToValuePtr<T>(Container, ArrayIndex);
    }
    const T& GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
    {
        return *GetPropertyValuePtr_InContainer(Container, ArrayIndex);
    }
    // For plain memory such as a struct, so no dirty mark is made. The static type of the argument
    // chooses the overload: an object passed as void* lands here and goes unmarked.
    void SetPropertyValue_InContainer(void* Container, const T& Value, int32 ArrayIndex = 0) const
    {
        *GetPropertyValuePtr_InContainer(Container, ArrayIndex) = Value;
    }
    // Into an object: a push-based replicated property is marked dirty.
    void SetPropertyValue_InContainer(UObject* Container, const T& Value, int32 ArrayIndex = 0) const
    {
        *GetPropertyValuePtr_InContainer(static_cast<void*>(Container), ArrayIndex) = Value;
        UE::Net::PushModel::MarkPropertyDirty(Container, this);
    }

protected:
    void InitializeValueInternal(void* Dest) const override
    {
        // Placement new on each element. The parentheses in T() value-initialize, so numbers start
        // at 0 instead of whatever the memory held.
        for (int32 I = 0; I < this->ArrayDim; ++I) new (static_cast<T*>(Dest) + I) T();
    }
    void DestroyValueInternal(void* Dest) const override
    {
        // Explicit destructor calls that match the placement new above; the memory belongs to the
        // container and is not released.
        for (int32 I = 0; I < this->ArrayDim; ++I) (static_cast<T*>(Dest) + I)->~T();
    }
    void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override
    {
        // Uses T's assignment operator, which lets a string or delegate release what it held
        // before. That is why Dest must already be constructed.
        for (int32 I = 0; I < Count; ++I) static_cast<T*>(Dest)[I] = static_cast<const T*>(Src)[I];
    }
};

// ---------------------------------------------------------------------------------------------
// Numbers.

class FNumericProperty : public FProperty
{
    // Numbers of any width are reached through three wide types, int64, uint64 and double, so that
    // a caller holding only an FNumericProperty can read and write them.
    DECLARE_FIELD(FNumericProperty, FProperty, CASTCLASS_FNumericProperty)

public:
    using FProperty::FProperty;

    virtual bool IsFloatingPoint() const { return false; }
    virtual bool IsInteger() const { return true; }
    // A byte property bound to an enum.
    bool IsEnum() const { return GetIntPropertyEnum() != nullptr; }
    // Null means a plain number, and IsEnum relies on that. FByteProperty overrides it to return
    // its enum.
    virtual UEnum* GetIntPropertyEnum() const { return nullptr; }
    // The two integer setters differ only in signedness. A plain int argument converts equally
    // well to either and would be ambiguous, so cast it to int64 or uint64 at the call.
    virtual void SetIntPropertyValue(void* Data, uint64 Value) const = 0;
    virtual void SetIntPropertyValue(void* Data, int64 Value) const = 0;
    virtual void SetFloatingPointPropertyValue(void* Data, double Value) const = 0;
    virtual void SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const = 0;
    virtual int64 GetSignedIntPropertyValue(const void* Data) const = 0;
    virtual uint64 GetUnsignedIntPropertyValue(const void* Data) const = 0;
    virtual double GetFloatingPointPropertyValue(const void* Data) const = 0;
    virtual FString GetNumericPropertyValueToString(const void* Data) const = 0;
    // Tells whether Value would survive being stored, which is worth asking before
    // SetIntPropertyValue because the setters convert without checking.
    virtual bool CanHoldValue(int64 Value) const = 0;
};

namespace TW::Private
{
// Signed and unsigned integers need separate formatters: the upper half of the uint64 range has no
// int64 equivalent and would print as negative numbers.
FString FormatNumberText(double Value, bool bIsFloat);
FString FormatIntegerText(int64 Value);
FString FormatUnsignedText(uint64 Value);
// Parses a number at Buffer; returns the text after it or null.
const TCHAR* ParseSignedText(const TCHAR* Buffer, int64& Out);
const TCHAR* ParseUnsignedText(const TCHAR* Buffer, uint64& Out);
const TCHAR* ParseFloatText(const TCHAR* Buffer, double& Out);
// Parses an integer for a property whose values lie in [Min, Max]: null, with a warning that names
// the property and the range, when the text is a number outside it.
const TCHAR* ParseIntegerInRange(const FProperty* Property, const TCHAR* Buffer, int64 Min, uint64 Max, int64& OutSigned, uint64& OutUnsigned,
                                 FOutputDevice* ErrorText);
// Parses a real number for a property whose finite values lie within +-Max: null, with a warning that
// names the property, when the text is a finite number past it ("1e39" for a float). Infinities and
// NaN written as such are taken.
const TCHAR* ParseFloatInRange(const FProperty* Property, const TCHAR* Buffer, double Max, double& Out, FOutputDevice* ErrorText);
}

// The shared implementation for all number types. The type is resolved with if constexpr inside
// the methods, so a concrete class adds little more than its field class and C++ name.
template <typename T>
class TProperty_Numeric : public TProperty<FNumericProperty, T>
{
    using FSuper = TProperty<FNumericProperty, T>;

public:
    using FSuper::FSuper;

    bool IsFloatingPoint() const override { return std::is_floating_point_v<T>; }
    bool IsInteger() const override { return std::is_integral_v<T>; }
    // The cast keeps only the bits that fit: storing 300 in a uint8 leaves 44. Text import refuses
    // such a number instead.
    void SetIntPropertyValue(void* Data, uint64 Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
    void SetIntPropertyValue(void* Data, int64 Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
    // For an integer T the fraction is cut off towards zero, 2.9 becoming 2 and -2.9 becoming -2.
    // The result must fit T, because C++ does not define the conversion otherwise.
    void SetFloatingPointPropertyValue(void* Data, double Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
    void SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const override
    {
        // Null is read as empty text. ImportNumber's result is dropped, so a caller cannot tell
        // whether the text was a number; when it was not, the stored value stays as it was.
        ImportNumber(Value ? Value : "", static_cast<T*>(Data));
    }
    // A floating-point value loses its fraction. A uint64 above the int64 maximum comes back
    // negative, so read such a property with the unsigned getter.
    int64 GetSignedIntPropertyValue(const void* Data) const override { return static_cast<int64>(*static_cast<const T*>(Data)); }
    uint64 GetUnsignedIntPropertyValue(const void* Data) const override { return static_cast<uint64>(*static_cast<const T*>(Data)); }
    // A double holds integers exactly only up to 2^53, so larger 64-bit values may come back
    // rounded.
    double GetFloatingPointPropertyValue(const void* Data) const override { return static_cast<double>(*static_cast<const T*>(Data)); }
    FString GetNumericPropertyValueToString(const void* Data) const override { return FormatValue(*static_cast<const T*>(Data)); }
    bool CanHoldValue(int64 Value) const override
    {
        // Converts to T and back and looks for a change. For int8, 200 becomes -56 and the answer
        // is false, while 100 comes back as 100 and is accepted. Floating-point types accept each
        // integer, although a large one may be rounded when stored.
        if constexpr (std::is_floating_point_v<T>) return true;
        else return static_cast<int64>(static_cast<T>(Value)) == Value;
    }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
    {
        // T() is 0, which is what a null B stands for.
        const T VB = B ? *static_cast<const T*>(B) : T();
        // Plain == has its usual floating-point effects: 0.0 equals -0.0, and a NaN differs even
        // from itself, so a NaN property never counts as unchanged.
        return *static_cast<const T*>(A) == VB;
    }
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override
    {
        // Appends to ValueStr, which lets a container build its text from its elements one after
        // another. DefaultValue plays no part here.
        ValueStr += FormatValue(*static_cast<const T*>(PropertyValue));
    }

    static FString FormatValue(T Value)
    {
        // A float is widened to double for the shared formatter, and the flag tells it that the
        // value began as a float.
        if constexpr (std::is_floating_point_v<T>) return ::TW::Private::FormatNumberText(static_cast<double>(Value), std::is_same_v<T, float>);
        else if constexpr (std::is_signed_v<T>) return ::TW::Private::FormatIntegerText(static_cast<int64>(Value));
        else return ::TW::Private::FormatUnsignedText(static_cast<uint64>(Value));
    }
    // Returns the text after the number, or null when there is none, and leaves *Out alone in that
    // case. The number is parsed in the widest type of its family and then cast to T without a
    // range test, unlike in ImportText_Internal.
    static const TCHAR* ImportNumber(const TCHAR* Buffer, T* Out)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            double V = 0;
            const TCHAR* End = ::TW::Private::ParseFloatText(Buffer, V);
            if (End) *Out = static_cast<T>(V);
            return End;
        }
        else if constexpr (std::is_signed_v<T>)
        {
            int64 V = 0;
            const TCHAR* End = ::TW::Private::ParseSignedText(Buffer, V);
            if (End) *Out = static_cast<T>(V);
            return End;
        }
        else
        {
            uint64 V = 0;
            const TCHAR* End = ::TW::Private::ParseUnsignedText(Buffer, V);
            if (End) *Out = static_cast<T>(V);
            return End;
        }
    }

protected:
    // Hashes the typed number, so Src must be a value address holding a T.
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const T*>(Src)); }
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override
    {
        if constexpr (std::is_integral_v<T>)
        {
            // A number the type cannot hold is refused, never wrapped.
            int64 Signed = 0;
            // Two results are needed because neither 64-bit type covers the other's range. Only
            // the one matching T's signedness is read below.
            uint64 Unsigned = 0;
            // The limits of T go along as the accepted range, -128 to 127 for int8 and 0 to 255
            // for uint8. The upper bound travels as uint64 because the largest uint64 would not
            // fit a signed parameter.
            const TCHAR* End = ::TW::Private::ParseIntegerInRange(this, Buffer, static_cast<int64>(std::numeric_limits<T>::min()),
                                                                  static_cast<uint64>(std::numeric_limits<T>::max()), Signed, Unsigned, ErrorText);
            // Data is written only after a successful parse, so refused text leaves the old value
            // in place.
            if (End) *static_cast<T*>(Data) = std::is_signed_v<T> ? static_cast<T>(Signed) : static_cast<T>(Unsigned);
            return End;
        }
        else
        {
            // A finite number the type cannot hold is refused, never made infinite.
            double Value = 0;
            // T's largest finite value is the limit, about 3.4e38 for a float. So 1e39 is refused
            // for a float but accepted for a double.
            const TCHAR* End = ::TW::Private::ParseFloatInRange(this, Buffer, static_cast<double>(std::numeric_limits<T>::max()), Value, ErrorText);
            if (End) *static_cast<T*>(Data) = static_cast<T>(Value);
            return End;
        }
    }
};

// Makes the concrete class for one number type. DECLARE_FIELD names FNumericProperty as the parent
// although the C++ base is TProperty_Numeric, so the template layers do not show up in the field
// class hierarchy. Size and alignment come from the C++ type, for example 4 for int32.
#define TW_DECLARE_NUMERIC_PROPERTY(TClass, TCpp, TCast, TCppName) \
    class TClass : public TProperty_Numeric<TCpp> \
    { \
        DECLARE_FIELD(TClass, FNumericProperty, TCast) \
\
    public: \
        TClass(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags) \
            : TProperty_Numeric<TCpp>(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(TCpp), alignof(TCpp)) \
        { \
        } \
        FString GetCPPType(FString* = nullptr, uint32 = 0) const override { return TEXT(TCppName); } \
    };

// uint8 is not in this list: FByteProperty covers it, because a byte may also carry an enum. The
// quoted name is what GetCPPType returns.
TW_DECLARE_NUMERIC_PROPERTY(FInt8Property, int8, CASTCLASS_FInt8Property, "int8")
TW_DECLARE_NUMERIC_PROPERTY(FInt16Property, int16, CASTCLASS_FInt16Property, "int16")
TW_DECLARE_NUMERIC_PROPERTY(FIntProperty, int32, CASTCLASS_FIntProperty, "int32")
TW_DECLARE_NUMERIC_PROPERTY(FInt64Property, int64, CASTCLASS_FInt64Property, "int64")
TW_DECLARE_NUMERIC_PROPERTY(FUInt16Property, uint16, CASTCLASS_FUInt16Property, "uint16")
TW_DECLARE_NUMERIC_PROPERTY(FUInt32Property, uint32, CASTCLASS_FUInt32Property, "uint32")
TW_DECLARE_NUMERIC_PROPERTY(FUInt64Property, uint64, CASTCLASS_FUInt64Property, "uint64")
TW_DECLARE_NUMERIC_PROPERTY(FFloatProperty, float, CASTCLASS_FFloatProperty, "float")
TW_DECLARE_NUMERIC_PROPERTY(FDoubleProperty, double, CASTCLASS_FDoubleProperty, "double")

// uint8, optionally bound to an enum (TEnumAsByte<E>): then its text is the enumerator's name.
class FByteProperty : public TProperty_Numeric<uint8>
{
    // Shares the storage and arithmetic of the other numbers; what differs is the C++ type name
    // and the text in both directions.
    DECLARE_FIELD(FByteProperty, FNumericProperty, CASTCLASS_FByteProperty)

public:
    // InEnum defaults to null, which gives a plain byte.
    FByteProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum = nullptr)
        : TProperty_Numeric<uint8>(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(uint8), alignof(uint8)), Enum(InEnum)
    {
    }

    // Null for a plain uint8. When set, IsEnum becomes true. The property only refers to the enum
    // and does not delete it.
    UEnum* Enum = nullptr;

    UEnum* GetIntPropertyEnum() const override { return Enum; }
    FString GetCPPType(FString* = nullptr, uint32 = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;

protected:
    // Replaces the numeric parser so that the text of an enum-bound byte can be read. Keep it in
    // step with ExportTextItem_Direct, or exported values will not read back.
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// An enum value stored in its underlying integer (UnderlyingProp, named "UnderlyingType").
class FEnumProperty : public FProperty
{
    // Unlike FByteProperty, which is a number itself, this kind is not numeric. Code that wants
    // the integer goes through GetUnderlyingProperty.
    DECLARE_FIELD(FEnumProperty, FProperty, CASTCLASS_FEnumProperty)

public:
    // No integer property exists yet after construction. UnderlyingProp stays null until
    // AddCppProperty supplies it, so attach it before values are handled.
    FEnumProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum);
    ~FEnumProperty() override;

    UEnum* GetEnum() const { return Enum; }
    FNumericProperty* GetUnderlyingProperty() const { return UnderlyingProp; }
    // Takes ownership.
    void AddCppProperty(FNumericProperty* Inner);

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // Adds the pointer as it stands, so the list receives a null entry while no underlying
    // property is attached.
    void GetInnerFields(TArray<FField*>& OutFields) const override { OutFields.Add(UnderlyingProp); }

protected:
    void InitializeValueInternal(void* Dest) const override;
    // The stored value is a bare integer, so there is nothing to release.
    void DestroyValueInternal(void* Dest) const override {}
    void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
    uint32 GetValueTypeHashInternal(const void* Src) const override;
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;

private:
    // Refers to the enum without owning it.
    UEnum* Enum;
    // The pointer that is handed out; OwnedUnderlying is the member that deletes the property.
    // Both must name the same object, so change them together.
    FNumericProperty* UnderlyingProp = nullptr;
    std::unique_ptr<FNumericProperty> OwnedUnderlying;
};

// A native bool (FieldMask 0xFF) or one bit of an integer holding flag bits. The value address is
// the start of the storage unit; ByteOffset and ByteMask pick the bit.
class FBoolProperty : public FProperty
{
    // Needs its own access code because a flag bit has no address of its own: T& or T* cannot
    // refer to it, so TProperty does not fit.
    DECLARE_FIELD(FBoolProperty, FProperty, CASTCLASS_FBoolProperty)

public:
    // The size, mask and native flag are the same three facts that SetBoolSize takes.
    FBoolProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, uint32 InBitMask,
                  int32 InFieldSize, bool bInIsNativeBool);

    // Bytes in the whole storage unit, for example 4 when the flags are declared in a uint32.
    uint8 FieldSize = 1;
    // Which byte of the unit holds the bit. ByteOffset 1 with a mask of 0x02 means the
    // second-lowest bit of the unit's second byte.
    uint8 ByteOffset = 0;
    // The bits written for true. A native bool keeps the default 1, so that its byte holds 1 and
    // not 0xFF.
    uint8 ByteMask = 1;
    // The bits that belong to this property. They are tested when reading and cleared when
    // writing, and the other bits of the byte belong to its neighbours. 0xFF claims the whole byte
    // and so marks a native bool.
    uint8 FieldMask = 0xFF;

    bool IsNativeBool() const { return FieldMask == 0xFF; }
    uint32 GetBoolSize() const { return FieldSize; }
    void SetBoolSize(uint32 InSize, bool bIsNativeBool, uint32 InBitMask);
    // Any bit under the mask counts as true, so a native bool whose byte holds 2 still reads as
    // true.
    bool GetPropertyValue(const void* A) const { return (static_cast<const uint8*>(A)[ByteOffset] & FieldMask) != 0; }
    void SetPropertyValue(void* A, bool Value) const
    {
        // The write below reads the whole byte, clears the bits under FieldMask and puts ByteMask
        // in for true. With both masks 0x04, clearing the flag turns 0x05 into 0x01 and the
        // neighbouring bit survives. Since the byte is read first, it must be initialized, and two
        // threads must not set different flags in it at the same time.
        uint8* Byte = static_cast<uint8*>(A) + ByteOffset;
        *Byte = static_cast<uint8>((*Byte & ~FieldMask) | (Value ? ByteMask : 0));
    }
    bool GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
    {
        // The index steps by ElementSize, a whole storage unit, so ArrayIndex never selects
        // another bit of the same unit.
        return GetPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
    }
    void SetPropertyValue_InContainer(void* Container, bool Value, int32 ArrayIndex = 0) const
    {
        SetPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
    }
    // Into an object: a push-based replicated property is marked dirty.
    void SetPropertyValue_InContainer(UObject* Container, bool Value, int32 ArrayIndex = 0) const
    {
        // The cast makes the address come from the void* form, after which the bit is written as
        // for any other container.
        SetPropertyValue(ContainerPtrToValuePtr<void>(static_cast<void*>(Container), ArrayIndex), Value);
        // The mark names this flag alone, by its own RepIndex, and not the other flags that share
        // the byte.
        UE::Net::PushModel::MarkPropertyDirty(Container, this);
    }

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    // Part of a storage unit may belong to other properties, so an implementation has to mind the
    // neighbouring bits.
    void InitializeValueInternal(void* Dest) const override;
    // A bit or a native bool holds no resource.
    void DestroyValueInternal(void* Dest) const override {}
    void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
    // Hashes the logical value, not the byte, so neighbouring flags and unusual non-zero bytes
    // make no difference: the result is 1 or 0.
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetPropertyValue(Src) ? 1u : 0u; }
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// ---------------------------------------------------------------------------------------------
// Strings and names.

class FStrProperty : public TProperty<FProperty, FString>
{
    // Lifetime and copying come from TProperty with FString as T, so copies go through FString's
    // own constructor, assignment and destructor.
    DECLARE_FIELD(FStrProperty, FProperty, CASTCLASS_FStrProperty)

public:
    FStrProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FString), alignof(FString))
    {
    }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* = nullptr, uint32 = 0) const override { return TEXT("FString"); }

protected:
    // Must agree with Identical: two strings that compare equal have to hash equal, or a lookup by
    // hash would miss them.
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const FString*>(Src)); }
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

class FNameProperty : public TProperty<FProperty, FName>
{
    // Stored and copied as an FName, so it handles the name value itself and not a string.
    DECLARE_FIELD(FNameProperty, FProperty, CASTCLASS_FNameProperty)

public:
    FNameProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FName), alignof(FName))
    {
    }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* = nullptr, uint32 = 0) const override { return TEXT("FName"); }

protected:
    // Hashes the FName value directly, without building its text.
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const FName*>(Src)); }
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// Player-facing text. Values compare by display string; text forms are the engine's
// (NSLOCTEXT("Namespace", "Key", "Source"), INVTEXT("Source") or a quoted string).
class FTextProperty : public TProperty<FProperty, FText>
{
    // No hash is supplied, so GetValueTypeHashInternal gives 0 for each text.
    DECLARE_FIELD(FTextProperty, FProperty, CASTCLASS_FTextProperty)

public:
    FTextProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FText), alignof(FText))
    {
    }
    // Because this compares display strings, two texts with different keys but the same wording
    // count as identical.
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* = nullptr, uint32 = 0) const override { return TEXT("FText"); }

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// ---------------------------------------------------------------------------------------------
// Object references.

class FObjectPropertyBase : public FProperty
{
    // The common base of hard, weak, lazy and soft references. These differ in what is stored at
    // the address, so this class leaves storage to two virtual accessors and keeps the target
    // class and the text handling in one place.
    DECLARE_FIELD(FObjectPropertyBase, FProperty, CASTCLASS_FObjectPropertyBase)

public:
    // Size and alignment are parameters because each reference kind stores something different: a
    // bare pointer here, a weak or soft pointer object there.
    FObjectPropertyBase(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags,
                        int32 InSize, int32 InAlignment, UClass* InPropertyClass)
        : FProperty(InClass, InOwner, InName, InOffset, InFlags, InSize, InAlignment), PropertyClass(InPropertyClass)
    {
    }

    // The class the referenced object must be (or derive from).
    UClass* PropertyClass;

    // Changes the constraint only. References already stored are not checked again.
    void SetPropertyClass(UClass* NewClass) { PropertyClass = NewClass; }
    // Turns whatever is stored into an object pointer. With its setter it lets shared code work on
    // each kind of reference without knowing the layout.
    virtual UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const = 0;
    virtual void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const = 0;
    UObject* GetObjectPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
    {
        return GetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
    }
    // Works out the address and leaves the write to the setter of the concrete kind. No push-model
    // mark is made here, for objects passed as Container either.
    void SetObjectPropertyValue_InContainer(void* Container, UObject* Value, int32 ArrayIndex = 0) const
    {
        SetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
    }

    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    // "None", a path, "Class'Path'" or a quoted form of either; the object is found, or loaded.
    static const TCHAR* ParseObjectPropertyValue(const FProperty* Property, UObject* OwnerObject, UClass* RequiredMetaClass,
                                                 uint32 PortFlags, const TCHAR*& Buffer, UObject*& OutObject, bool& bOutIsNone);
    // The text an object reference exports as.
    static FString GetExportPath(const UObject* Object, const UObject* Parent = nullptr, const UObject* ExportRootScope = nullptr,
                                 uint32 PortFlags = 0);

protected:
    // One importer serves the reference kinds that do not override it; FSoftObjectProperty does.
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
    // Whether an object may be assigned (class check).
    virtual bool AllowObject(const UObject* Object) const;
};

// A strong reference stored as a bare UObject*. It reports its object to the collector, which the
// weak, lazy and soft kinds below do not do.
class FObjectProperty : public FObjectPropertyBase
{
    DECLARE_FIELD(FObjectProperty, FObjectPropertyBase, CASTCLASS_FObjectProperty)

public:
    // Delegates to the protected constructor with this class's own field class. FClassProperty
    // derives from this type and needs that other constructor to pass a different one.
    FObjectProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InPropertyClass)
        : FObjectProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InPropertyClass)
    {
    }

    // The const sits after UObject* because the slot is what must not change; the object it points
    // at remains mutable.
    UObject* GetObjectPropertyValue(const void* A) const override { return *static_cast<UObject* const*>(A); }
    // Stores the pointer as given. Neither PropertyClass nor AllowObject is consulted, so the
    // caller must pass null or an object of a fitting class.
    void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<UObject**>(A) = Value; }
    UObject* GetPropertyValue(const void* A) const { return GetObjectPropertyValue(A); }
    void SetPropertyValue(void* A, UObject* Value) const { SetObjectPropertyValue(A, Value); }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // A constant answer that does not depend on the value: it says that this kind can hold strong
    // references, even while the pointer is null.
    bool ContainsObjectReference() const override { return true; }
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override
    {
        // Passes the slot itself and not a copy of the pointer, along with the referencer and this
        // property. It covers the one element at Value; a fixed array needs a call per element.
        Collector.AddReferencedObject(*static_cast<UObject**>(Value), Referencer, this);
    }

protected:
    // For derived kinds that keep the same bare-pointer storage but bring their own field class.
    FObjectProperty(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags,
                    UClass* InPropertyClass)
        : FObjectPropertyBase(InClass, InOwner, InName, InOffset, InFlags, sizeof(UObject*), alignof(UObject*), InPropertyClass)
    {
    }
    // Zeroes all ArrayDim pointers at once, so each starts as null.
    void InitializeValueInternal(void* Dest) const override { std::memset(Dest, 0, sizeof(UObject*) * ArrayDim); }
    void DestroyValueInternal(void* Dest) const override {}
    void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override
    {
        // Bare pointers need no assignment operator, so the bytes are moved in one go. memmove
        // also copes with ranges that overlap, which memcpy does not.
        std::memmove(Dest, Src, sizeof(UObject*) * Count);
    }
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<UObject* const*>(Src)); }
};

// UClass* or TSubclassOf<T>: the object is a class deriving from MetaClass.
class FClassProperty : public FObjectProperty
{
    // Two classes matter here: PropertyClass, inherited, describes the stored object, which is
    // itself a class, and MetaClass limits which classes may be stored.
    DECLARE_FIELD(FClassProperty, FObjectProperty, CASTCLASS_FClassProperty)

public:
    FClassProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InMetaClass);

    UClass* MetaClass;
    // Later checks use the new limit; a class already stored is not looked at.
    void SetMetaClass(UClass* NewMetaClass) { MetaClass = NewMetaClass; }
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    // Narrows the base class's test, so that being an object of the right class is not enough and
    // MetaClass is respected too.
    bool AllowObject(const UObject* Object) const override;
};

// Stores an FWeakObjectPtr. It inherits ContainsObjectReference returning false, so the collector
// hears nothing of it and the reference does not keep its object alive.
class FWeakObjectProperty : public TProperty<FObjectPropertyBase, FWeakObjectPtr>
{
    DECLARE_FIELD(FWeakObjectProperty, FObjectPropertyBase, CASTCLASS_FWeakObjectProperty)

public:
    // InPropertyClass goes through TProperty's inherited constructors to FObjectPropertyBase,
    // while TProperty adds the value handling.
    FWeakObjectProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InPropertyClass)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FWeakObjectPtr), alignof(FWeakObjectPtr), InPropertyClass)
    {
    }
    // Get() resolves the weak pointer at the time of the call and gives null once the object is
    // gone, so do not expect two reads to agree.
    UObject* GetObjectPropertyValue(const void* A) const override { return static_cast<const FWeakObjectPtr*>(A)->Get(); }
    void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<FWeakObjectPtr*>(A) = Value; }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    // Hashes the weak pointer and not the object it resolves to.
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const FWeakObjectPtr*>(Src)); }
};

// The same arrangement as the weak property with FLazyObjectPtr as the stored value, and likewise
// not reported as a strong reference.
class FLazyObjectProperty : public TProperty<FObjectPropertyBase, FLazyObjectPtr>
{
    DECLARE_FIELD(FLazyObjectProperty, FObjectPropertyBase, CASTCLASS_FLazyObjectProperty)

public:
    FLazyObjectProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InPropertyClass)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FLazyObjectPtr), alignof(FLazyObjectPtr), InPropertyClass)
    {
    }
    UObject* GetObjectPropertyValue(const void* A) const override { return static_cast<const FLazyObjectPtr*>(A)->Get(); }
    void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<FLazyObjectPtr*>(A) = Value; }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const FLazyObjectPtr*>(Src)); }
};

// Stores an FSoftObjectPtr and, unlike the weak and lazy kinds, overrides text in both directions
// instead of using the shared object text. It does not count as a strong reference.
class FSoftObjectProperty : public TProperty<FObjectPropertyBase, FSoftObjectPtr>
{
    DECLARE_FIELD(FSoftObjectProperty, FObjectPropertyBase, CASTCLASS_FSoftObjectProperty)

public:
    // Delegates to the protected constructor so that FSoftClassProperty can reuse all of this
    // under its own field class.
    FSoftObjectProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InPropertyClass)
        : FSoftObjectProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InPropertyClass)
    {
    }
    // Yields an object pointer, so a null result does not by itself say whether the stored soft
    // reference is empty.
    UObject* GetObjectPropertyValue(const void* A) const override { return static_cast<const FSoftObjectPtr*>(A)->Get(); }
    void SetObjectPropertyValue(void* A, UObject* Value) const override { *static_cast<FSoftObjectPtr*>(A) = Value; }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    FSoftObjectProperty(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags,
                        UClass* InPropertyClass)
        : TProperty(InClass, InOwner, InName, InOffset, InFlags, sizeof(FSoftObjectPtr), alignof(FSoftObjectPtr), InPropertyClass)
    {
    }
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const FSoftObjectPtr*>(Src)); }
    // The counterpart of the ExportTextItem_Direct override above; change the two together so that
    // exported text still reads back.
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// Stored exactly like a soft object reference. What it adds is MetaClass and a different C++ type
// name.
class FSoftClassProperty : public FSoftObjectProperty
{
    DECLARE_FIELD(FSoftClassProperty, FSoftObjectProperty, CASTCLASS_FSoftClassProperty)

public:
    FSoftClassProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InMetaClass);

    UClass* MetaClass;
    void SetMetaClass(UClass* NewMetaClass) { MetaClass = NewMetaClass; }
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
};

// Stores an FScriptInterface, which pairs an object with the interface reached through it. Despite
// referring to an object, this kind does not derive from FObjectPropertyBase, so code that casts
// to that base will not see it.
class FInterfaceProperty : public TProperty<FProperty, FScriptInterface>
{
    DECLARE_FIELD(FInterfaceProperty, FProperty, CASTCLASS_FInterfaceProperty)

public:
    FInterfaceProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InInterfaceClass)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FScriptInterface), alignof(FScriptInterface)),
          InterfaceClass(InInterfaceClass)
    {
    }

    // The interface that the referenced object has to provide, as opposed to the class of the
    // object.
    UClass* InterfaceClass;
    void SetInterfaceClass(UClass* NewClass) { InterfaceClass = NewClass; }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // Holds its object strongly, so the reference must be reported by CollectReferences.
    bool ContainsObjectReference() const override { return true; }
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;

protected:
    uint32 GetValueTypeHashInternal(const void* Src) const override { return GetTypeHash(*static_cast<const FScriptInterface*>(Src)); }
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// ---------------------------------------------------------------------------------------------
// Delegates.

class FDelegateProperty : public TProperty<FProperty, FScriptDelegate>
{
    // A single bound function. It inherits ContainsObjectReference returning false, so a binding
    // is not reported to the collector and does not keep its target alive.
    DECLARE_FIELD(FDelegateProperty, FProperty, CASTCLASS_FDelegateProperty)

public:
    FDelegateProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UFunction* InSignature)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FScriptDelegate), alignof(FScriptDelegate)),
          SignatureFunction(InSignature)
    {
    }

    // Describes the parameters that a bound function must take. The property refers to it without
    // owning it.
    UFunction* SignatureFunction;
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// Hides where the list of bindings is stored. Code that only needs the list goes through the two
// accessors and works with any storage a derived kind picks.
class FMulticastDelegateProperty : public FProperty
{
    DECLARE_FIELD(FMulticastDelegateProperty, FProperty, CASTCLASS_FMulticastDelegateProperty)

public:
    FMulticastDelegateProperty(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags,
                               int32 InSize, int32 InAlignment, UFunction* InSignature)
        : FProperty(InClass, InOwner, InName, InOffset, InFlags, InSize, InAlignment), SignatureFunction(InSignature)
    {
    }
    UFunction* SignatureFunction;
    // Read access only; to change the bindings, copy the list, edit the copy and hand it to
    // SetMulticastDelegate.
    virtual const FMulticastScriptDelegate* GetMulticastDelegate(const void* PropertyValue) const = 0;
    // Takes the list by value, so a caller that is done with its own list can move it in and avoid
    // a copy.
    virtual void SetMulticastDelegate(void* PropertyValue, FMulticastScriptDelegate ScriptDelegate) const = 0;
};

// The kind whose list of bindings sits directly at the value address, which lets TProperty
// construct, copy and destroy it like any other value.
class FMulticastInlineDelegateProperty : public TProperty<FMulticastDelegateProperty, FMulticastScriptDelegate>
{
    DECLARE_FIELD(FMulticastInlineDelegateProperty, FMulticastDelegateProperty, CASTCLASS_FMulticastInlineDelegateProperty)

public:
    FMulticastInlineDelegateProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UFunction* InSignature)
        : TProperty(StaticClass(), InOwner, InName, InOffset, InFlags, sizeof(FMulticastScriptDelegate),
                    alignof(FMulticastScriptDelegate), InSignature)
    {
    }
    const FMulticastScriptDelegate* GetMulticastDelegate(const void* PropertyValue) const override
    {
        // The value address is the list itself, so the pointer stays valid only as long as the
        // container does.
        return static_cast<const FMulticastScriptDelegate*>(PropertyValue);
    }
    // Replaces the whole list; bindings that were there before are dropped and not merged.
    void SetMulticastDelegate(void* PropertyValue, FMulticastScriptDelegate ScriptDelegate) const override
    {
        *static_cast<FMulticastScriptDelegate*>(PropertyValue) = std::move(ScriptDelegate);
    }
    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// ---------------------------------------------------------------------------------------------
// Structs.

class FStructProperty : public FProperty
{
    // Leaves each operation to the UScriptStruct, which knows the struct's members, so one class
    // serves all struct types.
    DECLARE_FIELD(FStructProperty, FProperty, CASTCLASS_FStructProperty)

public:
    // InStruct must not be null: the hooks below use it without a test.
    FStructProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, UScriptStruct* InStruct);

    UScriptStruct* Struct;

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // The answer depends on the struct's members, so it cannot be a constant as it is for object
    // properties.
    bool ContainsObjectReference() const override;
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;

protected:
    // The struct's own routine takes the element count, so a fixed array of structs needs no loop
    // here.
    void InitializeValueInternal(void* Dest) const override { Struct->InitializeStruct(Dest, ArrayDim); }
    void DestroyValueInternal(void* Dest) const override { Struct->DestroyStruct(Dest, ArrayDim); }
    // Count comes from the caller, 1 or ArrayDim, whereas the two hooks above always cover the
    // full array.
    void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override { Struct->CopyScriptStruct(Dest, Src, Count); }
    uint32 GetValueTypeHashInternal(const void* Src) const override { return Struct->GetStructTypeHash(Src); }
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;
};

// ---------------------------------------------------------------------------------------------
// Containers. Their values are the C++ containers; the operations below are generated from the C++
// type when the property is registered.

struct FScriptContainerValueOps
{
    // These three act on one whole container, not on its elements. Construct needs raw memory,
    // Copy needs both sides constructed, and Destruct does not free Dest.
    void (*Construct)(void* Dest) = nullptr;
    void (*Destruct)(void* Dest) = nullptr;
    void (*Copy)(void* Dest, const void* Src) = nullptr;
    // The size of the container object itself, which becomes the property's ElementSize. It does
    // not change with the number of elements held.
    int32 Size = 0;
    int32 Alignment = 1;
};

// What a property needs in order to handle an array whose element type it does not know at compile
// time. The pointers start null, so a table has to be filled in before a property uses it.
struct FScriptArrayOps : FScriptContainerValueOps
{
    int32 (*Num)(const void* Array) = nullptr;
    // The address of the first element. It holds only until an operation makes the array
    // reallocate, so fetch it again after growing.
    void* (*GetData)(void* Array) = nullptr;
    // Grows with default-constructed elements or shrinks, destroying the removed ones.
    void (*SetNum)(void* Array, int32 NewNum) = nullptr;
    void (*Insert)(void* Array, int32 Index, int32 Count) = nullptr;
    void (*Remove)(void* Array, int32 Index, int32 Count) = nullptr;
    // Exchanges two elements by index; no new element is made.
    void (*Swap)(void* Array, int32 A, int32 B) = nullptr;
    void (*Empty)(void* Array, int32 Slack) = nullptr;
};

// A set has storage slots, some of which may be free. Loop up to GetMaxIndex and test
// IsValidIndex, because Num counts the live elements only and would end the loop too early.
struct FScriptSetOps : FScriptContainerValueOps
{
    int32 (*Num)(const void* Set) = nullptr;
    int32 (*GetMaxIndex)(const void* Set) = nullptr;
    bool (*IsValidIndex)(const void* Set, int32 Index) = nullptr;
    // Only for a slot that IsValidIndex accepts; the helpers test that first.
    void* (*GetElement)(void* Set, int32 Index) = nullptr;
    void (*RemoveAt)(void* Set, int32 Index) = nullptr;
    void (*Empty)(void* Set, int32 Slack) = nullptr;
    // Must follow changes made to elements in place, since a changed element would otherwise still
    // be filed under its old hash.
    void (*Rehash)(void* Set) = nullptr;
    // Moves the element at Element (a constructed value) into the set; returns its slot.
    int32 (*AddMove)(void* Set, void* Element) = nullptr;
    // The slot holding an element equal to Element, or INDEX_NONE.
    int32 (*Find)(const void* Set, const void* Element) = nullptr;
};

// The same slot scheme as a set, with a key and value pair in each slot.
struct FScriptMapOps : FScriptContainerValueOps
{
    int32 (*Num)(const void* Map) = nullptr;
    int32 (*GetMaxIndex)(const void* Map) = nullptr;
    bool (*IsValidIndex)(const void* Map, int32 Index) = nullptr;
    // Points at the whole pair, whose key comes first; add ValueOffset for the value.
    void* (*GetPair)(void* Map, int32 Index) = nullptr;
    void (*RemoveAt)(void* Map, int32 Index) = nullptr;
    void (*Empty)(void* Map, int32 Slack) = nullptr;
    void (*Rehash)(void* Map) = nullptr;
    // Moves a constructed pair into the map (replacing the value of an equal key); returns its slot.
    int32 (*AddMove)(void* Map, void* Pair) = nullptr;
    int32 (*FindKey)(const void* Map, const void* Key) = nullptr;
    // Builds a pair outside the map, in memory of PairSize bytes that the caller provides. AddMove
    // then moves it in, and DestructPair is still needed for the pair left behind.
    void (*ConstructPair)(void* Dest) = nullptr;
    void (*DestructPair)(void* Dest) = nullptr;
    // Size of a pair including padding, which can exceed the key and value sizes added together.
    int32 PairSize = 0;
    int32 PairAlignment = 1;
    // Bytes from the start of a pair to its value. With a 4-byte key and a value aligned to 8 it
    // is 8 and not 4, so never derive it from the key's size.
    int32 ValueOffset = 0;
};

// An optional is treated as a container of at most one value.
struct FScriptOptionalOps : FScriptContainerValueOps
{
    bool (*IsSet)(const void* Optional) = nullptr;
    // Meaningful only when IsSet is true; use Emplace to get an address for a value that is not
    // there yet.
    void* (*GetValue)(void* Optional) = nullptr;
    // Makes it hold a default-constructed value when it holds none; returns the value.
    void* (*Emplace)(void* Optional) = nullptr;
    void (*Reset)(void* Optional) = nullptr;
};

// Maps the lifetime hooks of FProperty onto a table of operations, so that the array, set, map and
// optional kinds share them. OpsType must derive from FScriptContainerValueOps, whose members are
// used here.
template <typename OpsType>
class TContainerProperty : public FProperty
{
public:
    // InOps is read at once for size and alignment, so it must be non-null and already filled in.
    TContainerProperty(FFieldClass* InClass, FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags,
                       const OpsType* InOps)
        : FProperty(InClass, InOwner, InName, InOffset, InFlags, InOps->Size, InOps->Alignment), Ops(InOps)
    {
    }
    const OpsType* GetOps() const { return Ops; }

protected:
    void InitializeValueInternal(void* Dest) const override
    {
        // The element type is unknown here, so the address is stepped in bytes by ElementSize:
        // element 2 of 16-byte containers starts at byte 32.
        for (int32 I = 0; I < ArrayDim; ++I) Ops->Construct(static_cast<uint8*>(Dest) + I * ElementSize);
    }
    void DestroyValueInternal(void* Dest) const override
    {
        for (int32 I = 0; I < ArrayDim; ++I) Ops->Destruct(static_cast<uint8*>(Dest) + I * ElementSize);
    }
    void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override
    {
        // A deep or shallow copy is the table's affair; this loop only pairs up the elements of
        // the two fixed arrays.
        for (int32 I = 0; I < Count; ++I) Ops->Copy(static_cast<uint8*>(Dest) + I * ElementSize, static_cast<const uint8*>(Src) + I * ElementSize);
    }

    // Borrowed and never deleted here, so the table has to outlive the property.
    const OpsType* Ops;
};

// Joins two descriptions: Ops knows how to resize the container, and Inner knows how to treat an
// element. Neither is enough by itself to edit an array.
class FArrayProperty : public TContainerProperty<FScriptArrayOps>
{
    DECLARE_FIELD(FArrayProperty, FProperty, CASTCLASS_FArrayProperty)

public:
    FArrayProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, const FScriptArrayOps* InOps)
        : TContainerProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InOps)
    {
    }

    // The element property; it has the array's name.
    FProperty* Inner = nullptr;
    // Attaches the element property. Until then Inner is null, and FScriptArrayHelper cannot be
    // built for this property because it reads Inner's size.
    void AddCppProperty(FProperty* Property);

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // An array holds references exactly when its elements can. The null test lets this be asked
    // before an element property is attached.
    bool ContainsObjectReference() const override { return Inner && Inner->ContainsObjectReference(); }
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
    void GetInnerFields(TArray<FField*>& OutFields) const override { OutFields.Add(Inner); }

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;

private:
    // Deletes the element property along with the array property. Inner is the plain pointer used
    // for access, so the two have to stay in agreement.
    std::unique_ptr<FProperty> OwnedInner;
};

// Like FArrayProperty, but its elements must also hash and compare consistently, since the set
// files them by value.
class FSetProperty : public TContainerProperty<FScriptSetOps>
{
    DECLARE_FIELD(FSetProperty, FProperty, CASTCLASS_FSetProperty)

public:
    FSetProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, const FScriptSetOps* InOps)
        : TContainerProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InOps)
    {
    }

    // The element property; it has the set's name.
    FProperty* ElementProp = nullptr;
    // Attaches the element property, which the set's text, comparison and reference handling
    // depend on.
    void AddCppProperty(FProperty* Property);

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // Before an element property is attached the answer is false and not an error.
    bool ContainsObjectReference() const override { return ElementProp && ElementProp->ContainsObjectReference(); }
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
    void GetInnerFields(TArray<FField*>& OutFields) const override { OutFields.Add(ElementProp); }

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;

private:
    // Owns what ElementProp points at.
    std::unique_ptr<FProperty> OwnedElement;
};

// Has two inner properties where arrays and sets have one, so AddCppProperty is called twice and
// the order of the calls gives each its role.
class FMapProperty : public TContainerProperty<FScriptMapOps>
{
    DECLARE_FIELD(FMapProperty, FProperty, CASTCLASS_FMapProperty)

public:
    FMapProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, const FScriptMapOps* InOps)
        : TContainerProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InOps)
    {
    }

    // The key property ("<Map>_Key") and the value property ("<Map>").
    FProperty* KeyProp = nullptr;
    // Describes the value on its own. Within a pair the value's address still needs the table's
    // ValueOffset.
    FProperty* ValueProp = nullptr;
    // First the key, then the value.
    void AddCppProperty(FProperty* Property);

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    bool ContainsObjectReference() const override;
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
    void GetInnerFields(TArray<FField*>& OutFields) const override
    {
        // Key before value, the same order in which AddCppProperty takes them; code that walks the
        // inner fields can tell them apart by position only.
        OutFields.Add(KeyProp);
        OutFields.Add(ValueProp);
    }

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;

private:
    // The two inner properties are owned separately and go with the map property.
    std::unique_ptr<FProperty> OwnedKey;
    std::unique_ptr<FProperty> OwnedValue;
};

// Text: the value's text when set, "None" when unset (so a set optional holding a null object reads
// back as unset).
class FOptionalProperty : public TContainerProperty<FScriptOptionalOps>
{
    // Asks Ops whether a value is present, and ValueProperty what that value is.
    DECLARE_FIELD(FOptionalProperty, FProperty, CASTCLASS_FOptionalProperty)

public:
    FOptionalProperty(FFieldVariant InOwner, FName InName, int32 InOffset, EPropertyFlags InFlags, const FScriptOptionalOps* InOps)
        : TContainerProperty(StaticClass(), InOwner, InName, InOffset, InFlags, InOps)
    {
    }

    // The property of the held value; it has the optional's name.
    FProperty* GetValueProperty() const { return ValueProperty; }
    // Called once for the single inner property, where the other containers use AddCppProperty.
    void SetValueProperty(FProperty* Property);

    bool IsSet(const void* Data) const { return Ops->IsSet(Data); }
    // Makes it hold a (default) value when it holds none and returns the value's address.
    void* MarkSetAndGetInitializedValuePointerToReplace(void* Data) const { return Ops->Emplace(Data); }
    // Afterwards any pointer obtained earlier to the held value must no longer be used.
    void MarkUnset(void* Data) const { Ops->Reset(Data); }
    // The table has only a non-const accessor, hence the cast; the result is const again, so
    // reading leaves the optional unchanged. Call it only when IsSet is true.
    const void* GetValuePointerForRead(const void* Data) const { return Ops->GetValue(const_cast<void*>(Data)); }
    void* GetValuePointerForReplace(void* Data) const { return Ops->GetValue(Data); }
    // The form to use when the state is unknown: null means unset, so no separate IsSet call is
    // needed.
    const void* GetValuePointerForReadIfSet(const void* Data) const { return IsSet(Data) ? GetValuePointerForRead(Data) : nullptr; }
    void* GetValuePointerForReplaceIfSet(void* Data) const { return IsSet(Data) ? GetValuePointerForReplace(Data) : nullptr; }

    bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
    void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                               int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
    FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
    // Depends on the type of the value and not on whether one is held at the moment.
    bool ContainsObjectReference() const override { return ValueProperty && ValueProperty->ContainsObjectReference(); }
    void CollectReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
    void GetInnerFields(TArray<FField*>& OutFields) const override { OutFields.Add(ValueProperty); }

protected:
    const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, UObject* OwnerObject, int32 PortFlags,
                                     FOutputDevice* ErrorText) const override;

private:
    // The accessible pointer to the property that OwnedValue keeps alive.
    FProperty* ValueProperty = nullptr;
    std::unique_ptr<FProperty> OwnedValue;
};

// ---------------------------------------------------------------------------------------------
// Type-erased access to container values.

class FScriptArrayHelper
{
public:
    // The array property must have its Inner attached, because the element size is read from it
    // here. const is cast away so that one helper serves readers and writers; someone holding a
    // const array must keep to the reading calls.
    FScriptArrayHelper(const FArrayProperty* InProperty, const void* InArray)
        : Inner(InProperty->Inner), Ops(InProperty->GetOps()), Array(const_cast<void*>(InArray)), ElementSize(Inner->ElementSize)
    {
    }
    // Takes the array property itself and gives the same helper as the constructor.
    static FScriptArrayHelper CreateHelperFormInnerProperty(const FArrayProperty* Property, const void* Array)
    {
        return FScriptArrayHelper(Property, Array);
    }

    int32 Num() const { return Ops->Num(Array); }
    // Checks both ends, so negative indexes are refused. The pointer calls below do no such test.
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    // Index is widened before multiplying: 600,000,000 elements of 4 bytes make 2,400,000,000,
    // which does not fit an int32. The pointer becomes stale when the array reallocates.
    uint8* GetRawPtr(int32 Index = 0) { return static_cast<uint8*>(Ops->GetData(Array)) + static_cast<SIZE_T>(Index) * ElementSize; }
    const uint8* GetRawPtr(int32 Index = 0) const { return const_cast<FScriptArrayHelper*>(this)->GetRawPtr(Index); }
    uint8* GetElementPtr(int32 Index) { return GetRawPtr(Index); }
    // Default-constructs added elements, destroys removed ones.
    void Resize(int32 NewNum) { Ops->SetNum(Array, NewNum < 0 ? 0 : NewNum); }
    // Slack asks for room to be kept for elements about to be added.
    void EmptyValues(int32 Slack = 0) { Ops->Empty(Array, Slack); }
    void EmptyAndAddValues(int32 Count)
    {
        // Passing Count as the slack reserves the room before AddValues fills it. The old elements
        // are destroyed, so the new ones all start at their default.
        EmptyValues(Count);
        AddValues(Count);
    }
    // Despite the name, the elements are default-constructed. Assign to them and do not construct
    // over them, which would skip the destructor of the value already there.
    void EmptyAndAddUninitializedValues(int32 Count) { EmptyAndAddValues(Count); }
    int32 AddValue() { return AddValues(1); }
    int32 AddValues(int32 Count)
    {
        // The old count is also the index of the first new element. With 3 elements, AddValues(2)
        // returns 3 and leaves 5.
        const int32 OldNum = Num();
        Resize(OldNum + Count);
        return OldNum;
    }
    // The new element is constructed here too, as the call goes through Resize.
    int32 AddUninitializedValue() { return AddValue(); }
    int32 AddUninitializedValues(int32 Count) { return AddValues(Count); }
    // Elements from Index on move up, so indexes and pointers to them no longer refer to the same
    // values.
    void InsertValues(int32 Index, int32 Count = 1) { Ops->Insert(Array, Index, Count); }
    void RemoveValues(int32 Index, int32 Count = 1) { Ops->Remove(Array, Index, Count); }
    void SwapValues(int32 A, int32 B) { Ops->Swap(Array, A, B); }
    bool ExpandForIndex(int32 Index)
    {
        // With 3 elements, index 5 grows the array to 6 and returns true, while index 2 changes
        // nothing. A negative index is also below Num and returns false, so false alone does not
        // prove the index usable.
        if (Index < Num()) return false;
        Resize(Index + 1);
        return true;
    }

private:
    // Must stay declared ahead of ElementSize. Members are initialized in declaration order, and
    // ElementSize is read through Inner.
    const FProperty* Inner;
    const FScriptArrayOps* Ops;
    void* Array;
    int32 ElementSize;
};

// What the set and map helpers share: the container's own storage slots (free ones counted, only live
// ones valid), then the staged elements handed out past the storage, which go in at the next Rehash.
template <typename OpsT>
class TScriptSparseContainerHelper
{
public:
    // Staged elements count as soon as they are handed out. The number may drop at Rehash, when a
    // staged element equal to one already there merges with it.
    int32 Num() const { return Ops->Num(Container) + NumPending(); }
    int32 GetMaxIndex() const { return Ops->GetMaxIndex(Container) + NumPending(); }
    bool IsValidIndex(int32 Index) const
    {
        const int32 Max = Ops->GetMaxIndex(Container);
        // With a storage of 4 slots and 2 staged elements, indexes 4 and 5 are valid and 6 is not.
        // Below 4 the container decides, as slots there can be free.
        if (Index >= Max) return Index < Max + NumPending();
        return Ops->IsValidIndex(Container, Index);
    }
    void RemoveAt(int32 Index, int32 Count = 1)
    {
        for (int32 I = Index; I < Index + Count; ++I)
        {
            // Free slots are skipped, so a range may span holes. The limit is read again on each
            // pass because a removal may change the storage.
            if (I < Ops->GetMaxIndex(Container) && Ops->IsValidIndex(Container, I)) Ops->RemoveAt(Container, I);
        }
    }

protected:
    // Protected, since only the set and map helpers know how to construct and destroy an element.
    // const is dropped here as in the array helper.
    TScriptSparseContainerHelper(const OpsT* InOps, const void* InContainer)
        : Ops(InOps), Container(const_cast<void*>(InContainer))
    {
    }

    int32 NumPending() const { return static_cast<int32>(Pending.size()); }
    static uint8* AllocateElement(int32 Size)
    {
        // At least one byte is requested, with 16-byte alignment whatever the element type. The
        // memory is raw, so the caller constructs the element before staging it.
        return static_cast<uint8*>(::operator new(static_cast<size_t>(Size > 1 ? Size : 1), std::align_val_t(16)));
    }
    // Must pass the same alignment as AllocateElement, as C++ requires the two to match. The
    // element has to be destroyed first.
    static void FreeElement(uint8* Element) { ::operator delete(Element, std::align_val_t(16)); }
    // The live slot (through GetLive) or the staged element at Index; null for a free slot.
    template <typename GetLiveT>
    uint8* GetSlotPtr(int32 Index, GetLiveT GetLive) const
    {
        const int32 Max = Ops->GetMaxIndex(Container);
        if (Index >= Max)
        {
            // Staged elements follow the storage: with 4 slots, index 5 is entry 1 of Pending. An
            // index past the last staged element gives null.
            const size_t Staged = static_cast<size_t>(Index - Max);
            return Staged < Pending.size() ? Pending[Staged] : nullptr;
        }
        // GetLive is a parameter because a set's table calls its accessor GetElement and a map's
        // calls it GetPair. It runs only for live slots.
        return Ops->IsValidIndex(Container, Index) ? static_cast<uint8*>(GetLive(Index)) : nullptr;
    }
    // Stages a constructed element; returns the index it is handed out under.
    int32 Stage(uint8* Element)
    {
        // From here on Pending owns the element, and DropStaged or AddStagedAndRehash must release
        // it.
        Pending.push_back(Element);
        // With 4 slots and nothing staged before, the first element gets 4 + 1 - 1 = 4, the first
        // index past the storage.
        return Ops->GetMaxIndex(Container) + NumPending() - 1;
    }
    // Gives up the staged elements without adding them. Destruct supplies the type's destructor,
    // since only raw bytes are known here; it must run before the memory is freed.
    template <typename DestructT>
    void DropStaged(DestructT Destruct)
    {
        for (uint8* Element : Pending)
        {
            Destruct(Element);
            FreeElement(Element);
        }
        Pending.clear();
    }
    // Moves the staged elements into the container, then rehashes it.
    template <typename DestructT>
    void AddStagedAndRehash(DestructT Destruct)
    {
        std::vector<uint8*> ToAdd;
        // Pending is emptied before anything is added. AddMove can change the size of the storage,
        // on which the staged indexes are based, so the old indexes must already be invalid by
        // then.
        ToAdd.swap(Pending);
        for (uint8* Element : ToAdd)
        {
            // The returned slot is not kept, so callers have to look an element up again if they
            // want its final index.
            Ops->AddMove(Container, Element);
            // A moved-from element is still a constructed object, so it needs its destructor even
            // though its contents have gone into the container.
            Destruct(Element);
            FreeElement(Element);
        }
        // Runs even when nothing was staged, because callers may also have changed live elements
        // in place.
        Ops->Rehash(Container);
    }

    const OpsT* Ops;
    // The container being edited. It is not owned and must outlive the helper, whose end may still
    // add staged elements to it.
    void* Container;
    // Separately allocated elements waiting to go in. Their addresses hold while more are staged,
    // but their indexes count from the end of the storage, so changing the container directly in
    // the meantime would shift them.
    std::vector<uint8*> Pending;
};

// Storage slots of a set: GetMaxIndex counts free slots too; IsValidIndex tells live ones.
// AddDefaultValue_Invalid_NeedsRehash hands out a new default element (at an index past the
// storage) that goes into the set at the next Rehash (or when the helper ends).
class FScriptSetHelper : public TScriptSparseContainerHelper<FScriptSetOps>
{
public:
    FScriptSetHelper(const FSetProperty* InProperty, const void* InSet);
    ~FScriptSetHelper();
    // A copy would hold the same pointers in Pending, and both helpers would then add and free the
    // same elements.
    FScriptSetHelper(const FScriptSetHelper&) = delete;
    FScriptSetHelper& operator=(const FScriptSetHelper&) = delete;

    // Accepts staged indexes as well as storage slots, which is how a new default element is
    // filled in before Rehash.
    uint8* GetElementPtr(int32 Index);
    const uint8* GetElementPtr(int32 Index) const { return const_cast<FScriptSetHelper*>(this)->GetElementPtr(Index); }
    FProperty* GetElementProperty() const { return ElementProp; }
    void EmptyElements(int32 Slack = 0);
    void EmptyValues(int32 Slack = 0) { EmptyElements(Slack); }
    // The element is not checked against the others yet, as its default value is only a
    // placeholder. Write the real value through GetElementPtr, then call Rehash.
    int32 AddDefaultValue_Invalid_NeedsRehash();
    // Indexes handed out for staged elements end here; they may land in other slots or merge with
    // an equal element.
    void Rehash();
    // Copies Element in (no effect when an equal element is present); returns its slot.
    int32 AddElement(const void* Element);
    // Test the result against INDEX_NONE before using it as an index.
    int32 FindElementIndex(const void* Element) const;

private:
    [[maybe_unused]] const FSetProperty* Property;
    FProperty* ElementProp;
};

// The map version of the set helper, whose elements are key and value pairs.
class FScriptMapHelper : public TScriptSparseContainerHelper<FScriptMapOps>
{
public:
    FScriptMapHelper(const FMapProperty* InProperty, const void* InMap);
    // The helper's lifetime matters: pairs still staged are dealt with when it ends, so the map
    // must still exist then.
    ~FScriptMapHelper();
    // Not copyable for the same reason as the set helper: the staged pairs have a single owner.
    FScriptMapHelper(const FScriptMapHelper&) = delete;
    FScriptMapHelper& operator=(const FScriptMapHelper&) = delete;

    uint8* GetPairPtr(int32 Index);
    // The key lies at the start of the pair, so the two addresses are equal. Changing a live key
    // in place calls for a Rehash afterwards.
    uint8* GetKeyPtr(int32 Index) { return GetPairPtr(Index); }
    uint8* GetValuePtr(int32 Index)
    {
        uint8* Pair = GetPairPtr(Index);
        // A free slot gives a null pair. The test keeps ValueOffset from being added to null,
        // which would give a bad address that looks valid.
        return Pair ? Pair + Ops->ValueOffset : nullptr;
    }
    const uint8* GetPairPtr(int32 Index) const { return const_cast<FScriptMapHelper*>(this)->GetPairPtr(Index); }
    // The const versions reuse the non-const code and only add const to the result.
    const uint8* GetKeyPtr(int32 Index) const { return const_cast<FScriptMapHelper*>(this)->GetKeyPtr(Index); }
    const uint8* GetValuePtr(int32 Index) const { return const_cast<FScriptMapHelper*>(this)->GetValuePtr(Index); }
    FProperty* GetKeyProperty() const { return KeyProp; }
    FProperty* GetValueProperty() const { return ValueProp; }
    void EmptyValues(int32 Slack = 0);
    // Hands out a default pair under an index past the storage. Set both key and value before
    // Rehash, when the key decides where the pair goes.
    int32 AddDefaultValue_Invalid_NeedsRehash();
    void Rehash();
    // Copies the pair in (replacing the value under an equal key); returns its slot.
    int32 AddPair(const void* Key, const void* Value);
    int32 FindMapIndexWithKey(const void* Key) const;
    // The returned address points into the map's storage, so use it before the map is next
    // changed. Null means that the key is absent, which differs from a key whose value is a
    // default one.
    uint8* FindValueFromKey(const void* Key)
    {
        const int32 Index = FindMapIndexWithKey(Key);
        return Index == INDEX_NONE ? nullptr : GetValuePtr(Index);
    }

private:
    [[maybe_unused]] const FMapProperty* Property;
    FProperty* KeyProp;
    FProperty* ValueProp;
};

// Bundles an optional property with one address, so that callers need not pass both each time. It
// holds no state of its own and stages nothing.
class FScriptOptionalHelper
{
public:
    // Both the property and the optional are borrowed and must outlive the helper.
    FScriptOptionalHelper(const FOptionalProperty* InProperty, const void* InOptional)
        : Property(InProperty), Optional(const_cast<void*>(InOptional))
    {
    }
    bool IsSet() const { return Property->IsSet(Optional); }
    // Sets the optional if it was unset, so call it only when a value is about to be written; to
    // look without changing anything use GetValuePtr.
    void* MarkSetAndGetInitializedValuePointerToReplace() { return Property->MarkSetAndGetInitializedValuePointerToReplace(Optional); }
    void MarkUnset() { Property->MarkUnset(Optional); }
    // Null when unset, so the result doubles as the test for a value.
    const void* GetValuePtr() const { return Property->GetValuePointerForReadIfSet(Optional); }

private:
    const FOptionalProperty* Property;
    void* Optional;
};

// Property iteration over a struct and its parents in the engine's order (own first).
template <typename T>
T* FindFProperty(const UStruct* Owner, FName FieldName)
{
    // Visits only properties of kind T, so a property of the right name but another kind is passed
    // over.
    for (TFieldIterator<T> It(Owner); It; ++It)
    {
        // The first match wins. As a struct's own properties come before its parents', a name used
        // in both yields the struct's own.
        if (It->GetFName() == FieldName) return *It;
    }
    return nullptr;
}

namespace TW::Private
{
// Text parsing shared by the properties' importers.
const TCHAR* SkipWhitespace(const TCHAR* Buffer);
// A quoted string with \" \\ \n \t escapes; Buffer at the opening quote.
const TCHAR* ReadQuotedString(const TCHAR* Buffer, FString& Out);
// An unquoted token: up to whitespace, ',', ')' or end (or the whole rest when bRestOfLine).
const TCHAR* ReadToken(const TCHAR* Buffer, FString& Out, bool bAllowSpaces = false);
void AppendQuoted(FString& Out, const FString& Value);
}

#endif
