#include "RZ_ConsoleProviders.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveUtilities.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleSaveProvider);
IMPLEMENT_CLASS(URZ_ConsolePlayerProvider);

URZ_ConsoleSaveProvider::URZ_ConsoleSaveProvider()
{
    TypeId = TEXT("SaveSlot");
}

TArray<FRZ_ConsoleOption> URZ_ConsoleSaveProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    // A player's console keeps the slots from a background scan: no disk work on the game thread.
    if (URZ_ConsoleSubsystem* Console = URZ_ConsoleSubsystem::ForPlayer(Query.Player.Get()))
    {
        return Console->GetCachedAsyncOptions(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory());
    }
    TArray<FRZ_SaveFileInfo> Files;
    RZ_SaveUtilities::GetSaveFiles(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), Files, true);
    TArray<FRZ_ConsoleOption> Options;
    for (const FRZ_SaveFileInfo& File : Files)
    {
        if (!Options.ContainsByPredicate([&](const FRZ_ConsoleOption& Option) { return Option.Value == File.Name; })) Options.Add({File.Name, File.Name});
    }
    return Options;
}

FRZ_ConsoleValueResult URZ_ConsoleSaveProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    FRZ_ConsoleValueResult Result;
    Result.Value = Value;
    // The name becomes a folder and a file below the save directory: one safe component only.
    if (!RZ_SaveUtilities::IsSafePathComponent(Value))
    {
        Result.bValid = false;
        Result.Error = FString::Printf(TEXT("Invalid save slot name: \"%s\"."), *Value);
    }
    return Result;
}

URZ_ConsolePlayerProvider::URZ_ConsolePlayerProvider()
{
    TypeId = TEXT("Player");
}

TArray<FRZ_ConsoleOption> URZ_ConsolePlayerProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Names;
    const APlayerController* Asking = Query.Player.Get();
    const UWorld* World = Asking ? Asking->GetWorld() : nullptr;
    if (!World) return Names;
    for (const APlayerController* Controller : World->GetPlayerControllers())
    {
        const APlayerState* State = Controller ? Controller->PlayerState.Get() : nullptr;
        const FString Name = State ? State->GetPlayerName() : FString();
        if (!Name.IsEmpty() && !Names.ContainsByPredicate([&](const FRZ_ConsoleOption& Option) { return Option.Value == Name; })) Names.Add({Name, Name});
    }
    return Names;
}

FRZ_ConsoleValueResult URZ_ConsolePlayerProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    FRZ_ConsoleValueResult Result;
    Result.Value = Value.TrimStartAndEnd();
    if (Result.Value.IsEmpty())
    {
        Result.bValid = false;
        Result.Error = TEXT("A player name is required.");
    }
    return Result;
}
