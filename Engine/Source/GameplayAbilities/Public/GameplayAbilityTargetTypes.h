#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "Math/Transform.h"
#include "Serialization/BitArchive.h"
#include "Math/Vector.h"
#include "Templates/Function.h"
#include "UObject/ReflectionBuilder.h"

class AActor;
class FBitArchive;
class UPackageMap;

// One datum an ability targets with: a hit, actors, or a game's own kind. Kinds register under a
// name so that a handle can travel to the server and be made again there.
struct FGameplayAbilityTargetData
{
    virtual ~FGameplayAbilityTargetData() = default;

    // The registered name of the kind.
    virtual FName GetTypeName() const = 0;
    virtual bool HasHitResult() const { return false; }
    virtual const FHitResult* GetHitResult() const { return nullptr; }
    virtual TArray<TWeakObjectPtr<AActor>> GetActors() const { return {}; }
    // Writes or reads the datum's fields; false (or bOutSuccess false) refuses it.
    virtual bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) = 0;
    // Whether a datum read from a peer is well formed (finite numbers and the like).
    virtual bool IsWellFormed() const { return true; }

    using FFactory = TFunction<TSharedPtr<FGameplayAbilityTargetData>()>;
    // Registers a kind (once per name; later registrations of a name are ignored).
    static void RegisterType(FName TypeName, FFactory Factory);
    // A new datum of the registered kind; null for an unknown name.
    static TSharedPtr<FGameplayAbilityTargetData> MakeOfType(FName TypeName);
};

// Field helpers for the NetSerialize of target-data kinds: numbers in the archive's precision,
// object references through the package map (none travels without a map).
namespace TargetDataSerialization
{
void SerializeVector(FBitArchive& Ar, FVector& Value);
void SerializeTransform(FBitArchive& Ar, FTransform& Value);
void SerializeObject(FBitArchive& Ar, UPackageMap* Map, UClass* Class, UObject*& Object);
template <typename T, typename PointerType>
void SerializeObjectPointer(FBitArchive& Ar, UPackageMap* Map, PointerType& Pointer)
{
    UObject* Object = Pointer.Get();
    SerializeObject(Ar, Map, T::StaticClass(), Object);
    if (Ar.IsLoading()) Pointer = Cast<T>(Object);
}
bool IsFinite(const FVector& Value);
bool IsFinite(const FTransform& Value);
}

// Registers T under its TypeName when the program starts.
template <typename T>
struct TGameplayAbilityTargetDataRegistrant
{
    TGameplayAbilityTargetDataRegistrant()
    {
        FGameplayAbilityTargetData::RegisterType(T::StaticTypeName(), [] { return TSharedPtr<FGameplayAbilityTargetData>(MakeShared<T>()); });
    }
};

// A hit result.
struct FGameplayAbilityTargetData_SingleTargetHit : public FGameplayAbilityTargetData
{
    FGameplayAbilityTargetData_SingleTargetHit() = default;
    explicit FGameplayAbilityTargetData_SingleTargetHit(const FHitResult& InHit) : HitResult(InHit) {}

    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_SingleTargetHit")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    bool HasHitResult() const override { return true; }
    const FHitResult* GetHitResult() const override { return &HitResult; }
    TArray<TWeakObjectPtr<AActor>> GetActors() const override;
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;
    bool IsWellFormed() const override;

    FHitResult HitResult;
};

// A list of actors.
struct FGameplayAbilityTargetData_ActorArray : public FGameplayAbilityTargetData
{
    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_ActorArray")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    TArray<TWeakObjectPtr<AActor>> GetActors() const override { return TargetActorArray; }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;

    TArray<TWeakObjectPtr<AActor>> TargetActorArray;
};

// Where a targeting starts or ends: a literal transform, or an actor's transform at the time it is read.
enum class EGameplayAbilityTargetingLocationType : uint8
{
    LiteralTransform,
    ActorTransform,
};
DECLARE_ENUM(EGameplayAbilityTargetingLocationType)

struct FGameplayAbilityTargetingLocationInfo
{
    DECLARE_STRUCT(FGameplayAbilityTargetingLocationInfo)

    // The literal transform, or the source actor's (identity while that actor is gone).
    FTransform GetTargetingTransform() const;

    EGameplayAbilityTargetingLocationType LocationType = EGameplayAbilityTargetingLocationType::LiteralTransform;
    FTransform LiteralTransform = FTransform::Identity;
    TWeakObjectPtr<AActor> SourceActor;
};

// A start and an end location.
struct FGameplayAbilityTargetData_LocationInfo : public FGameplayAbilityTargetData
{
    DECLARE_STRUCT(FGameplayAbilityTargetData_LocationInfo)

    static FName StaticTypeName() { return FName(TEXT("GameplayAbilityTargetData_LocationInfo")); }
    FName GetTypeName() const override { return StaticTypeName(); }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override;
    bool IsWellFormed() const override;

    FGameplayAbilityTargetingLocationInfo SourceLocation;
    FGameplayAbilityTargetingLocationInfo TargetLocation;
};

// The data of one targeting: a list of data of any kinds, shared between copies. Travels as its count
// (at most MaxNetData) and each datum's kind name and fields.
struct FGameplayAbilityTargetDataHandle
{
    DECLARE_STRUCT(FGameplayAbilityTargetDataHandle)

    static constexpr int32 MaxNetData = 32;

    int32 Num() const { return Data.Num(); }
    bool IsValid(int32 Index) const { return Data.IsValidIndex(Index) && Data[Index] != nullptr; }
    const FGameplayAbilityTargetData* Get(int32 Index) const { return IsValid(Index) ? Data[Index].get() : nullptr; }
    void Add(TSharedPtr<FGameplayAbilityTargetData> DataPtr)
    {
        if (DataPtr) Data.Add(std::move(DataPtr));
    }
    void Clear() { Data.Reset(); }
    // Whether any datum holds a hit result.
    bool HasHitResult() const;
    bool IsWellFormed() const;

    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
    friend bool operator==(const FGameplayAbilityTargetDataHandle& A, const FGameplayAbilityTargetDataHandle& B) { return A.Data == B.Data; }

    TArray<TSharedPtr<FGameplayAbilityTargetData>> Data;
};
