#include "RZ_PlayerStartSubsystem.h"

#include "Components/SceneComponent.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerStart.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace
{
FVector RootLocationOf(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}
}

void URZ_PlayerStartSubsystem::AddPlayerStart(APlayerStart* PlayerStart)
{
    if (!IsValid(PlayerStart) || PlayerStarts.Contains(PlayerStart)) return;
    PlayerStarts.Add(PlayerStart);
}

TArray<APlayerStart*> URZ_PlayerStartSubsystem::GetPlayerStarts() const
{
    TArray<APlayerStart*> Result;
    Result.Reserve(PlayerStarts.Num());
    for (APlayerStart* Start : PlayerStarts) Result.Add(Start);
    return Result;
}

APlayerStart* URZ_PlayerStartSubsystem::GetRandomPlayerStart() const
{
    const int32 Count = PlayerStarts.Num();
    if (Count == 0) return nullptr;
    const float Unit = static_cast<float>(std::rand() & 32767) * (1.0f / 32767.0f);
    const int32 Index = std::min(static_cast<int32>(Unit * static_cast<float>(Count)), Count - 1);
    return PlayerStarts[Index];
}

FVector URZ_PlayerStartSubsystem::GetAverageSpawnLocation() const
{
    if (PlayerStarts.Num() == 0) return GetStartPOILocation(GetWorld());
    FVector Sum = FVector::ZeroVector;
    for (const APlayerStart* Start : PlayerStarts) Sum += RootLocationOf(Start);
    return Sum * (1.0 / PlayerStarts.Num());
}

const FVector URZ_PlayerStartSubsystem::StartPointOffsetOutsideOfCave(4838.357, -10364.892, 2331.483);

FVector URZ_PlayerStartSubsystem::GetStartPointLocationOutsideOfCave() const
{
    return GetAverageSpawnLocation() + StartPointOffsetOutsideOfCave;
}

FVector URZ_PlayerStartSubsystem::GetStartPOILocation(const UObject* WorldContextObject)
{
    static const FName StartPOITag(TEXT("StartPOI"));
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    FVector Result = FVector::ZeroVector;
    if (!World) return Result;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if ((*It)->ActorHasTag(StartPOITag)) Result = RootLocationOf(*It);
    }
    return Result;
}

bool URZ_PlayerStartSubsystem::FindWorldStartLocation(const UWorld* World, FVector& OutLocation, FString& OutSource)
{
    if (!World) return false;
    const URZ_PlayerStartSubsystem* Subsystem = World->GetSubsystem<URZ_PlayerStartSubsystem>();
    if (Subsystem && Subsystem->HasAnyPlayerStarts())
    {
        OutLocation = Subsystem->GetAverageSpawnLocation();
        OutSource = FString::Printf(TEXT("average of %d player start(s)"), Subsystem->PlayerStarts.Num());
        return true;
    }
    const FVector Location = GetStartPOILocation(World);
    if (Location.IsNearlyZero(0.0001)) return false;
    OutLocation = Location;
    OutSource = TEXT("actor tagged StartPOI");
    return true;
}

IMPLEMENT_CLASS(URZ_PlayerStartSubsystem)
    .Property("PlayerStarts", &ThisClass::PlayerStarts, CPF_Transient)
    .Function("AddPlayerStart", &ThisClass::AddPlayerStart, FUNC_BlueprintCallable, {"PlayerStart"})
    .Function("HasAnyPlayerStarts", &ThisClass::HasAnyPlayerStarts, FUNC_BlueprintCallable)
    .Function("GetPlayerStarts", &ThisClass::GetPlayerStarts, FUNC_BlueprintCallable)
    .Function("GetAverageSpawnLocation", &ThisClass::GetAverageSpawnLocation, FUNC_BlueprintCallable)
    .Function("GetStartPOILocation", &ThisClass::GetStartPOILocation, FUNC_Static | FUNC_BlueprintCallable, {"WorldContextObject"});
