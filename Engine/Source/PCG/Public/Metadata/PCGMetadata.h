#pragma once

#include "CoreMinimal.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector4.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPath.h"

#include <type_traits>
#include <vector>

// The value types an attribute can hold.
enum class EPCGMetadataTypes : uint8
{
    Float,
    Double,
    Integer32,
    Integer64,
    Vector2,
    Vector,
    Vector4,
    Quaternion,
    Transform,
    String,
    Boolean,
    Rotator,
    Name,
    SoftObjectPath,
    Unknown = 255,
};
DECLARE_ENUM(EPCGMetadataTypes)

template <typename T>
struct TPCGMetadataTypeTraits;

#define TW_PCG_METADATA_TYPE(Type, Id)                                  \
    template <>                                                         \
    struct TPCGMetadataTypeTraits<Type>                                 \
    {                                                                   \
        static constexpr EPCGMetadataTypes TypeId = EPCGMetadataTypes::Id; \
        static FString ToString(const Type& Value);                     \
    };
TW_PCG_METADATA_TYPE(float, Float)
TW_PCG_METADATA_TYPE(double, Double)
TW_PCG_METADATA_TYPE(int32, Integer32)
TW_PCG_METADATA_TYPE(int64, Integer64)
TW_PCG_METADATA_TYPE(FVector2D, Vector2)
TW_PCG_METADATA_TYPE(FVector, Vector)
TW_PCG_METADATA_TYPE(FVector4, Vector4)
TW_PCG_METADATA_TYPE(FQuat, Quaternion)
TW_PCG_METADATA_TYPE(FTransform, Transform)
TW_PCG_METADATA_TYPE(FString, String)
TW_PCG_METADATA_TYPE(bool, Boolean)
TW_PCG_METADATA_TYPE(FRotator, Rotator)
TW_PCG_METADATA_TYPE(FName, Name)
TW_PCG_METADATA_TYPE(FSoftObjectPath, SoftObjectPath)
#undef TW_PCG_METADATA_TYPE

// One named column of a metadata table: a value per entry key, the default where none is set.
class FPCGMetadataAttributeBase
{
public:
    FPCGMetadataAttributeBase(FName InName, EPCGMetadataTypes InType) : Name(InName), TypeId(InType) {}
    virtual ~FPCGMetadataAttributeBase() = default;

    FName Name;
    EPCGMetadataTypes GetTypeId() const { return TypeId; }
    virtual TUniquePtr<FPCGMetadataAttributeBase> Clone() const = 0;
    // The value of an entry as text (the default's for an entry without its own).
    virtual FString GetValueText(int64 EntryKey) const = 0;
    virtual bool HasValue(int64 EntryKey) const = 0;

private:
    EPCGMetadataTypes TypeId;
};

template <typename T>
class FPCGMetadataAttribute final : public FPCGMetadataAttributeBase
{
public:
    FPCGMetadataAttribute(FName InName, const T& InDefault)
        : FPCGMetadataAttributeBase(InName, TPCGMetadataTypeTraits<T>::TypeId), DefaultValue(InDefault)
    {
    }

    const T& GetDefaultValue() const { return DefaultValue; }
    void SetDefaultValue(const T& Value) { DefaultValue = Value; }

    // Booleans are read by value (their store packs them).
    using FValueRef = std::conditional_t<std::is_same_v<T, bool>, bool, const T&>;

    // A key of -1 (no row) reads the default.
    FValueRef GetValueFromItemKey(int64 EntryKey) const
    {
        return HasValue(EntryKey) ? Values[static_cast<size_t>(EntryKey)] : DefaultValue;
    }
    void SetValue(int64 EntryKey, const T& Value)
    {
        if (EntryKey < 0) return;
        const size_t Index = static_cast<size_t>(EntryKey);
        if (Index >= Values.size())
        {
            Values.resize(Index + 1, DefaultValue);
            Set.resize(Index + 1, 0);
        }
        Values[Index] = Value;
        Set[Index] = 1;
    }
    bool HasValue(int64 EntryKey) const override
    {
        return EntryKey >= 0 && static_cast<size_t>(EntryKey) < Set.size() && Set[static_cast<size_t>(EntryKey)] != 0;
    }
    TUniquePtr<FPCGMetadataAttributeBase> Clone() const override { return MakeUnique<FPCGMetadataAttribute<T>>(*this); }
    FString GetValueText(int64 EntryKey) const override { return TPCGMetadataTypeTraits<T>::ToString(GetValueFromItemKey(EntryKey)); }

private:
    T DefaultValue;
    std::vector<T> Values;
    std::vector<uint8> Set;
};

// The attribute table of one data: named, typed attributes over entry keys 0 .. NumEntries-1.
class UPCGMetadata : public UObject
{
    DECLARE_CLASS(UPCGMetadata, UObject)

public:
    int64 AddEntry() { return NumEntries++; }
    int64 GetItemCountForChild() const { return NumEntries; }
    int64 GetNumEntries() const { return NumEntries; }

    // Creates the attribute, or answers the existing one when it has the same type (null when it
    // exists with another type).
    template <typename T>
    FPCGMetadataAttribute<T>* CreateAttribute(FName AttributeName, const T& DefaultValue)
    {
        if (FPCGMetadataAttributeBase* Existing = FindAttribute(AttributeName))
        {
            return Existing->GetTypeId() == TPCGMetadataTypeTraits<T>::TypeId ? static_cast<FPCGMetadataAttribute<T>*>(Existing) : nullptr;
        }
        TUniquePtr<FPCGMetadataAttribute<T>> Attribute = MakeUnique<FPCGMetadataAttribute<T>>(AttributeName, DefaultValue);
        FPCGMetadataAttribute<T>* Result = Attribute.get();
        Attributes.push_back(MoveTemp(Attribute));
        return Result;
    }
    template <typename T>
    FPCGMetadataAttribute<T>* GetMutableTypedAttribute(FName AttributeName)
    {
        FPCGMetadataAttributeBase* Found = FindAttribute(AttributeName);
        return Found && Found->GetTypeId() == TPCGMetadataTypeTraits<T>::TypeId ? static_cast<FPCGMetadataAttribute<T>*>(Found) : nullptr;
    }
    template <typename T>
    const FPCGMetadataAttribute<T>* GetConstTypedAttribute(FName AttributeName) const
    {
        return const_cast<UPCGMetadata*>(this)->GetMutableTypedAttribute<T>(AttributeName);
    }
    const FPCGMetadataAttributeBase* GetConstAttribute(FName AttributeName) const { return const_cast<UPCGMetadata*>(this)->FindAttribute(AttributeName); }
    bool HasAttribute(FName AttributeName) const { return GetConstAttribute(AttributeName) != nullptr; }
    bool DeleteAttribute(FName AttributeName);
    // In creation order.
    TArray<FName> GetAttributeNames() const;
    int32 GetAttributeCount() const { return static_cast<int32>(Attributes.size()); }

    // Copies every attribute and the entry count of Other.
    void CopyFrom(const UPCGMetadata& Other);
    // Adds copies of Other's attributes whose names this table does not have yet (an attribute of the
    // same name stays as it is) and keeps entry keys clear of Other's.
    void AddAttributes(const UPCGMetadata& Other);

private:
    FPCGMetadataAttributeBase* FindAttribute(FName AttributeName);

    std::vector<TUniquePtr<FPCGMetadataAttributeBase>> Attributes;
    int64 NumEntries = 0;
};
