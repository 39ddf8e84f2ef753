#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_FIELD_H
#define TW_COREUOBJECT_FIELD_H

#include <memory>
#include <utility>
#include <vector>

class FField;
class FProperty;
class UStruct;

// The class of a field (a property kind): "IntProperty", "StructProperty" ... with its parent
// field class. Every field class is listed by GetAllFieldClasses.
class FFieldClass
{
public:
    FFieldClass(const TCHAR* InName, EClassCastFlags InId, EClassCastFlags InCastFlags, FFieldClass* InSuperClass);

    FString GetName() const { return Name.ToString(); }
    FName GetFName() const { return Name; }
    EClassCastFlags GetId() const { return Id; }
    EClassCastFlags GetCastFlags() const { return CastFlags; }
    bool HasAnyCastFlags(EClassCastFlags Flags) const { return (CastFlags & Flags) != 0; }
    FFieldClass* GetSuperClass() const { return SuperClass; }
    bool IsChildOf(const FFieldClass* Other) const { return Other && HasAnyCastFlags(Other->GetId()); }

    static TArray<FFieldClass*>& GetAllFieldClasses();
    // The field class of that name, or null.
    static FFieldClass* FindByName(FName InName);

private:
    FName Name;
    EClassCastFlags Id;
    EClassCastFlags CastFlags;
    FFieldClass* SuperClass;
};

#define DECLARE_FIELD(TClass, TSuperClass, TCastFlag) \
public: \
    using Super = TSuperClass; \
    static FFieldClass* StaticClass(); \
    static constexpr EClassCastFlags StaticClassCastFlagsPrivate() { return TCastFlag; } \
    static constexpr EClassCastFlags StaticClassCastFlags() { return TCastFlag | Super::StaticClassCastFlags(); }

#define IMPLEMENT_FIELD(TClass) \
    FFieldClass* TClass::StaticClass() \
    { \
        static FFieldClass Instance(&TEXT(#TClass)[1], TClass::StaticClassCastFlagsPrivate(), TClass::StaticClassCastFlags(), \
                                    TClass::Super::StaticClass()); \
        return &Instance; \
    }

// Where a field lives: in a struct (class, struct, function) or in another field (the inner
// property of a container).
class FFieldVariant
{
public:
    FFieldVariant() = default;
    FFieldVariant(UObject* InObject) : Object(InObject) {}
    FFieldVariant(const UObject* InObject) : Object(const_cast<UObject*>(InObject)) {}
    FFieldVariant(FField* InField) : Field(InField) {}
    FFieldVariant(const FField* InField) : Field(const_cast<FField*>(InField)) {}

    bool IsUObject() const { return Object != nullptr; }
    bool IsValid() const { return Object || Field; }
    UObject* ToUObject() const { return Object; }
    FField* ToField() const { return Field; }
    FString GetName() const;
    FName GetFName() const;

private:
    UObject* Object = nullptr;
    FField* Field = nullptr;
};

// A reflected member that is not an object (properties). Owned by its struct or container property.
class FField
{
public:
    static FFieldClass* StaticClass();
    static constexpr EClassCastFlags StaticClassCastFlagsPrivate() { return CASTCLASS_None; }
    static constexpr EClassCastFlags StaticClassCastFlags() { return CASTCLASS_None; }

    FField(FFieldClass* InClass, FFieldVariant InOwner, FName InName, EObjectFlags InFlags);
    virtual ~FField() = default;
    FField(const FField&) = delete;
    FField& operator=(const FField&) = delete;

    FFieldClass* GetClass() const { return ClassPrivate; }
    FString GetName() const { return NamePrivate.ToString(); }
    FName GetFName() const { return NamePrivate; }
    FString GetAuthoredName() const { return GetName(); }
    FFieldVariant GetOwnerVariant() const { return Owner; }
    // The struct (class, script struct or function) this field is declared in, looking through
    // owning container properties.
    UStruct* GetOwnerStruct() const;
    UClass* GetOwnerClass() const;
    // The property that owns this one (for a container's inner property), or null.
    FField* GetOwnerField() const { return Owner.ToField(); }
    template <typename T>
    T* GetOwner() const;
    FString GetPathName() const;
    FString GetFullName() const;
    EObjectFlags GetFlags() const { return FlagsPrivate; }

    bool IsA(const FFieldClass* FieldClass) const { return ClassPrivate && ClassPrivate->IsChildOf(FieldClass); }
    template <typename T>
    bool IsA() const { return ClassPrivate && ClassPrivate->HasAnyCastFlags(T::StaticClassCastFlagsPrivate() == CASTCLASS_None ? T::StaticClass()->GetId() : T::StaticClassCastFlagsPrivate()); }

    // Metadata (display names, defaults of parameters ...).
    bool HasMetaData(const FName& Key) const;
    const FString& GetMetaData(const FName& Key) const;
    const FString* FindMetaData(const FName& Key) const;
    void SetMetaData(const FName& Key, const FString& Value);

    // Next field of the same owner, in declaration order.
    FField* Next = nullptr;

protected:
    FFieldClass* ClassPrivate;
    FFieldVariant Owner;
    FName NamePrivate;
    EObjectFlags FlagsPrivate;
    std::vector<std::pair<FName, FString>> MetaData;
};

template <typename T>
T* CastField(FField* Src)
{
    return Src && Src->IsA<T>() ? static_cast<T*>(Src) : nullptr;
}
template <typename T>
const T* CastField(const FField* Src)
{
    return Src && Src->IsA<T>() ? static_cast<const T*>(Src) : nullptr;
}
template <typename T>
T* CastFieldChecked(FField* Src)
{
    checkf(!Src || Src->IsA<T>(), "CastFieldChecked failed");
    return static_cast<T*>(Src);
}
template <typename T>
const T* CastFieldChecked(const FField* Src)
{
    checkf(!Src || Src->IsA<T>(), "CastFieldChecked failed");
    return static_cast<const T*>(Src);
}
template <typename T>
T* ExactCastField(FField* Src)
{
    return Src && Src->GetClass() == T::StaticClass() ? static_cast<T*>(Src) : nullptr;
}

#endif
