#include "GameplayAbilityTargetTypes.h"

#include "GameFramework/Actor.h"
#include "Net/PackageMap.h"
#include "Serialization/BitArchive.h"

#include <cmath>

IMPLEMENT_STRUCT(FGameplayAbilityTargetDataHandle);

namespace
{
TMap<FName, FGameplayAbilityTargetData::FFactory>& TargetDataFactories()
{
    static TMap<FName, FGameplayAbilityTargetData::FFactory> Factories;
    return Factories;
}

const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_SingleTargetHit> GRegisterSingleTargetHit;
const TGameplayAbilityTargetDataRegistrant<FGameplayAbilityTargetData_ActorArray> GRegisterActorArray;

bool IsFiniteVector(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

void SerializeTargetVector(FBitArchive& Ar, FVector& V)
{
    Ar << V.X << V.Y << V.Z;
}

void SerializeActorReference(FBitArchive& Ar, UPackageMap* Map, TWeakObjectPtr<AActor>& Actor)
{
    UObject* Object = Actor.Get();
    if (Map)
    {
        Map->SerializeObject(Ar, AActor::StaticClass(), Object);
    }
    else if (!Ar.IsLoading())
    {
        // Without a map a reference travels as none.
        Object = nullptr;
    }
    if (Ar.IsLoading()) Actor = Cast<AActor>(Object);
}
}

void FGameplayAbilityTargetData::RegisterType(FName TypeName, FFactory Factory)
{
    if (!TargetDataFactories().Contains(TypeName)) TargetDataFactories().Add(TypeName, std::move(Factory));
}

TSharedPtr<FGameplayAbilityTargetData> FGameplayAbilityTargetData::MakeOfType(FName TypeName)
{
    const FFactory* Factory = TargetDataFactories().Find(TypeName);
    return Factory ? (*Factory)() : nullptr;
}

TArray<TWeakObjectPtr<AActor>> FGameplayAbilityTargetData_SingleTargetHit::GetActors() const
{
    TArray<TWeakObjectPtr<AActor>> Actors;
    if (HitResult.HitObjectHandle.IsValid()) Actors.Add(HitResult.HitObjectHandle);
    return Actors;
}

bool FGameplayAbilityTargetData_SingleTargetHit::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    Ar << HitResult.bBlockingHit << HitResult.bStartPenetrating << HitResult.Time << HitResult.Distance;
    SerializeTargetVector(Ar, HitResult.Location);
    SerializeTargetVector(Ar, HitResult.ImpactPoint);
    SerializeTargetVector(Ar, HitResult.Normal);
    SerializeTargetVector(Ar, HitResult.ImpactNormal);
    SerializeTargetVector(Ar, HitResult.TraceStart);
    SerializeTargetVector(Ar, HitResult.TraceEnd);
    SerializeActorReference(Ar, Map, HitResult.HitObjectHandle);
    bOutSuccess = !Ar.IsError();
    return true;
}

bool FGameplayAbilityTargetData_SingleTargetHit::IsWellFormed() const
{
    return std::isfinite(HitResult.Time) && std::isfinite(HitResult.Distance) && IsFiniteVector(HitResult.Location) &&
           IsFiniteVector(HitResult.ImpactPoint) && IsFiniteVector(HitResult.Normal) && IsFiniteVector(HitResult.ImpactNormal) &&
           IsFiniteVector(HitResult.TraceStart) && IsFiniteVector(HitResult.TraceEnd);
}

bool FGameplayAbilityTargetData_ActorArray::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    uint32 Count = uint32(TargetActorArray.Num());
    Ar.SerializeIntPacked(Count);
    if (Count > 256)
    {
        Ar.SetError();
        bOutSuccess = false;
        return true;
    }
    if (Ar.IsLoading()) TargetActorArray.SetNum(int32(Count));
    for (TWeakObjectPtr<AActor>& Actor : TargetActorArray) SerializeActorReference(Ar, Map, Actor);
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
    if (Count > uint32(MaxNetData))
    {
        Ar.SetError();
        bOutSuccess = false;
        return true;
    }
    if (Ar.IsLoading()) Data.Reset();
    for (uint32 Index = 0; Index < Count; ++Index)
    {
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
            bOutSuccess &= bDatumSuccess;
        }
    }
    return true;
}
