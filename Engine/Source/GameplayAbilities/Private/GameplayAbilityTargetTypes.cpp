/*
 * Carries targeting results, such as hits, actor lists and locations, and moves them through bit
 * archives. The same code saves and loads, so the order of the fields is the wire format and both
 * ends must share it. A handle writes a count and then a type name before each item; on loading,
 * that name selects a registered factory that creates the item, which then reads its own payload.
 * IsWellFormed is a separate step that tests the values themselves after loading.
 */
#include "GameplayAbilityTargetTypes.h"

#include "GameFramework/Actor.h"
#include "Net/PackageMap.h"
#include "Serialization/BitArchive.h"

#include <cmath>

IMPLEMENT_STRUCT(FGameplayAbilityTargetDataHandle);

IMPLEMENT_ENUM(EGameplayAbilityTargetingLocationType)
    .Value("LiteralTransform", EGameplayAbilityTargetingLocationType::LiteralTransform)
    .Value("ActorTransform", EGameplayAbilityTargetingLocationType::ActorTransform);

IMPLEMENT_STRUCT(FGameplayAbilityTargetingLocationInfo)
    .Property("LocationType", &ThisStruct::LocationType, CPF_BlueprintVisible)
    .Property("LiteralTransform", &ThisStruct::LiteralTransform, CPF_BlueprintVisible)
    .Property("SourceActor", &ThisStruct::SourceActor, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FGameplayAbilityTargetData_LocationInfo)
    .Property("SourceLocation", &ThisStruct::SourceLocation, CPF_BlueprintVisible)
    .Property("TargetLocation", &ThisStruct::TargetLocation, CPF_BlueprintVisible);

namespace
{
TMap<FName, FGameplayAbilityTargetData::FFactory>& TargetDataFactories()
{
    // A local static is built on first use, so a type that registers during static initialization
    // finds the map ready, whatever order the source files are initialized in.
    static TMap<FName, FGameplayAbilityTargetData::FFactory> Factories;
    return Factories;
}

const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_SingleTargetHit> GRegisterSingleTargetHit;
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_ActorArray> GRegisterActorArray;
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_LocationInfo> GRegisterLocationInfo;

void SerializeLocationInfo(FBitArchive& Ar, UPackageMap* Map, FGameplayAbilityTargetingLocationInfo& Info)
{
    // The type travels as a plain byte in a local variable, so a value from the archive reaches
    // the enum only after it has been mapped to a known kind.
    uint8 Type = static_cast<uint8>(Info.LocationType);
    Ar << Type;
    if (Ar.IsLoading())
    {
        // An unknown kind from a peer reads as a literal transform.
        Info.LocationType = Type == static_cast<uint8>(EGameplayAbilityTargetingLocationType::ActorTransform)
                                ? EGameplayAbilityTargetingLocationType::ActorTransform
                                : EGameplayAbilityTargetingLocationType::LiteralTransform;
    }
    // Both the transform and the actor are sent whichever type is selected, which keeps the layout
    // the same for either.
    TargetDataSerialization::SerializeTransform(Ar, Info.LiteralTransform);
    TargetDataSerialization::SerializeObjectPointer<AActor>(Ar, Map, Info.SourceActor);
}

}

void TargetDataSerialization::SerializeVector(FBitArchive& Ar, FVector& Value)
{
    Ar << Value.X << Value.Y << Value.Z;
}

// Works on copies of the three parts and writes them back only when loading, so saving leaves the
// transform unchanged.
void TargetDataSerialization::SerializeTransform(FBitArchive& Ar, FTransform& Value)
{
    FQuat Rotation = Value.GetRotation();
    FVector Translation = Value.GetTranslation();
    FVector Scale = Value.GetScale3D();
    Ar << Rotation.X << Rotation.Y << Rotation.Z << Rotation.W;
    SerializeVector(Ar, Translation);
    SerializeVector(Ar, Scale);
    if (Ar.IsLoading())
    {
        Value.SetRotation(Rotation);
        Value.SetTranslation(Translation);
        Value.SetScale3D(Scale);
    }
}

// Without a map no bits are written or read, so the two ends must agree on whether there is one,
// or everything after the reference is misread.
void TargetDataSerialization::SerializeObject(FBitArchive& Ar, UPackageMap* Map, UClass* Class, UObject*& Object)
{
    if (Map)
    {
        Map->SerializeObject(Ar, Class, Object);
    }
    else if (!Ar.IsLoading())
    {
        // Without a map a reference travels as none.
        Object = nullptr;
    }
}

// Tells ordinary numbers from NaN and infinity, which a float read from an archive can hold and
// which would spread through later calculations.
bool TargetDataSerialization::IsFinite(const FVector& Value)
{
    return std::isfinite(Value.X) && std::isfinite(Value.Y) && std::isfinite(Value.Z);
}

bool TargetDataSerialization::IsFinite(const FTransform& Value)
{
    const FQuat& Rotation = Value.GetRotation();
    return std::isfinite(Rotation.X) && std::isfinite(Rotation.Y) && std::isfinite(Rotation.Z) && std::isfinite(Rotation.W) &&
           IsFinite(Value.GetTranslation()) && IsFinite(Value.GetScale3D());
}

void FGameplayAbilityTargetData::RegisterType(FName TypeName, FFactory Factory)
{
    // The first registration of a name wins, and later ones are ignored.
    if (!TargetDataFactories().Contains(TypeName)) TargetDataFactories().Add(TypeName, std::move(Factory));
}

TSharedPtr<FGameplayAbilityTargetData> FGameplayAbilityTargetData::MakeOfType(FName TypeName)
{
    const FFactory* Factory = TargetDataFactories().Find(TypeName);
    // An unregistered name gives null, which the handle's NetSerialize turns into an error.
    return Factory ? (*Factory)() : nullptr;
}

TArray<TWeakObjectPtr<AActor>> FGameplayAbilityTargetData_SingleTargetHit::GetActors() const
{
    TArray<TWeakObjectPtr<AActor>> Actors;
    // A hit that has no live actor gives an empty array, not one with a null entry.
    if (HitResult.HitObjectHandle.IsValid()) Actors.Add(HitResult.HitObjectHandle);
    return Actors;
}

bool FGameplayAbilityTargetData_SingleTargetHit::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    Ar << HitResult.bBlockingHit << HitResult.bStartPenetrating << HitResult.Time << HitResult.Distance;
    TargetDataSerialization::SerializeVector(Ar, HitResult.Location);
    TargetDataSerialization::SerializeVector(Ar, HitResult.ImpactPoint);
    TargetDataSerialization::SerializeVector(Ar, HitResult.Normal);
    TargetDataSerialization::SerializeVector(Ar, HitResult.ImpactNormal);
    TargetDataSerialization::SerializeVector(Ar, HitResult.TraceStart);
    TargetDataSerialization::SerializeVector(Ar, HitResult.TraceEnd);
    TargetDataSerialization::SerializeObjectPointer<AActor>(Ar, Map, HitResult.HitObjectHandle);
    // Failure is reported through bOutSuccess; the return value is true in either case. Values are
    // not judged here, so a NaN distance loads successfully and is caught only by IsWellFormed.
    bOutSuccess = !Ar.IsError();
    return true;
}

bool FGameplayAbilityTargetData_SingleTargetHit::IsWellFormed() const
{
    return std::isfinite(HitResult.Time) && std::isfinite(HitResult.Distance) && TargetDataSerialization::IsFinite(HitResult.Location) &&
           TargetDataSerialization::IsFinite(HitResult.ImpactPoint) && TargetDataSerialization::IsFinite(HitResult.Normal) && TargetDataSerialization::IsFinite(HitResult.ImpactNormal) &&
           TargetDataSerialization::IsFinite(HitResult.TraceStart) && TargetDataSerialization::IsFinite(HitResult.TraceEnd);
}

bool FGameplayAbilityTargetData_ActorArray::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    uint32 Count = uint32(TargetActorArray.Num());
    Ar.SerializeIntPacked(Count);
    // The limit is tested before SetNum, so a huge count in the data can't cause a huge
    // allocation. It applies to saving too: 256 actors pass, while 257 set the archive's error
    // flag.
    if (Count > 256)
    {
        Ar.SetError();
        bOutSuccess = false;
        return true;
    }
    // Sizing the array first lets one loop serve both directions, filling the entries when loading
    // and writing them when saving.
    if (Ar.IsLoading()) TargetActorArray.SetNum(int32(Count));
    for (TWeakObjectPtr<AActor>& Actor : TargetActorArray) TargetDataSerialization::SerializeObjectPointer<AActor>(Ar, Map, Actor);
    bOutSuccess = !Ar.IsError();
    return true;
}

bool FGameplayAbilityTargetDataHandle::HasHitResult() const
{
    for (const TSharedPtr<FGameplayAbilityTargetData>& Datum : Data)
    {
        if (Datum && Datum->HasHitResult()) return true;
    }
    return false;
}

// One missing or malformed item fails the whole handle. An empty handle passes.
bool FGameplayAbilityTargetDataHandle::IsWellFormed() const
{
    if (Data.Num() > MaxNetData) return false;
    for (const TSharedPtr<FGameplayAbilityTargetData>& Datum : Data)
    {
        if (!Datum || !Datum->IsWellFormed()) return false;
    }
    return true;
}

bool FGameplayAbilityTargetDataHandle::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    bOutSuccess = true;
    uint32 Count = uint32(Data.Num());
    Ar.SerializeIntPacked(Count);
    // Exactly MaxNetData items are accepted. A larger count stops before Data is reset, so on
    // loading the earlier contents remain.
    if (Count > uint32(MaxNetData))
    {
        Ar.SetError();
        bOutSuccess = false;
        return true;
    }
    if (Ar.IsLoading()) Data.Reset();
    for (uint32 Index = 0; Index < Count; ++Index)
    {
        // When saving, each entry must be non-null, which IsWellFormed can confirm beforehand.
        // When loading, the name starts as none and is filled from the archive.
        FName TypeName = Ar.IsLoading() ? NAME_None : Data[int32(Index)]->GetTypeName();
        Ar << TypeName;
        if (Ar.IsLoading())
        {
            TSharedPtr<FGameplayAbilityTargetData> Datum = FGameplayAbilityTargetData::MakeOfType(TypeName);
            if (!Datum)
            {
                // An unknown kind cannot be skipped: its length is not known.
                Ar.SetError();
                bOutSuccess = false;
                return true;
            }
            bool bDatumSuccess = true;
            Datum->NetSerialize(Ar, Map, bDatumSuccess);
            // Reading stops at the first bad item, since the position of the next one can't be
            // relied on. Items read before it stay in Data, so callers must check bOutSuccess
            // before using them.
            if (!bDatumSuccess || Ar.IsError())
            {
                bOutSuccess = false;
                return true;
            }
            Data.Add(std::move(Datum));
        }
        else
        {
            bool bDatumSuccess = true;
            Data[int32(Index)]->NetSerialize(Ar, Map, bDatumSuccess);
            // Saving carries on after an item fails, and the accumulated flag keeps that failure
            // even if later items succeed.
            bOutSuccess &= bDatumSuccess;
        }
    }
    return true;
}

// An actor location is resolved at the time of the call, so it follows the actor as it moves. If
// the actor is gone, the result is the identity transform, which is the world origin.
FTransform FGameplayAbilityTargetingLocationInfo::GetTargetingTransform() const
{
    if (LocationType == EGameplayAbilityTargetingLocationType::LiteralTransform) return LiteralTransform;
    const AActor* Actor = SourceActor.Get();
    return Actor ? Actor->GetActorTransform() : FTransform::Identity;
}

bool FGameplayAbilityTargetData_LocationInfo::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    SerializeLocationInfo(Ar, Map, SourceLocation);
    SerializeLocationInfo(Ar, Map, TargetLocation);
    bOutSuccess = !Ar.IsError();
    return true;
}

bool FGameplayAbilityTargetData_LocationInfo::IsWellFormed() const
{
    // Both literal transforms are tested even if the location type points to an actor, because
    // they are loaded in either case.
    return TargetDataSerialization::IsFinite(SourceLocation.LiteralTransform) && TargetDataSerialization::IsFinite(TargetLocation.LiteralTransform);
}
