/*
 * Supplies the console with values for save slots and for player names. Both providers follow the
 * same path: Complete lists the options, ResolveValue checks or tidies the typed text, and
 * BuildPreview describes the chosen option. Save slots come from cached file data, while players
 * are read from the game state at each call.
 */
#include "RZ_ConsoleProviders.h"

#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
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
    TypeId = TEXT("Save");
    Title = TEXT("SAVE SLOT");
}

TArray<FRZ_ConsoleOption> URZ_ConsoleSaveProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    // A player's console keeps the slots from a background scan: no disk work on the game thread.
    URZ_ConsoleSubsystem* Console = URZ_ConsoleSubsystem::ForPlayer(Query.Player.Get());
    // With no console for the asking player the list is simply empty.
    return Console ? Console->GetCachedAsyncOptions(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()) : TArray<FRZ_ConsoleOption>();
}

FRZ_ConsoleValueResult URZ_ConsoleSaveProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    FRZ_ConsoleValueResult Result;
    // The text is passed on unchanged even when it is refused below, and the error quotes it.
    Result.Value = Value;
    // The name becomes a folder and a file below the save directory: one safe component only.
    if (!RZ_SaveUtilities::IsSafePathComponent(Value))
    {
        Result.bValid = false;
        Result.Error = FString::Printf(TEXT("Invalid save slot name: \"%s\"."), *Value);
    }
    return Result;
}

// Uses just what the option already carries, so showing a slot reads no file. The asset is not
// used.
void URZ_ConsoleSaveProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    bComplete = true;
    Add(Option.Value, TEXT("Existing local save slot"), 0);
    Add(TEXT("Last modified"), Option.Detail, 0);
    Add(TEXT("Save / load"), TEXT("SaveGame writes a snapshot; LoadGame restores the named slot. Preview does not open save contents."), 0);
    Status = TEXT("Cached local file metadata; server save slots may differ.");
}

FString URZ_ConsoleSaveProvider::CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const
{
    return TEXT("Saved ") + Option.Detail;
}

URZ_ConsolePlayerProvider::URZ_ConsolePlayerProvider()
{
    TypeId = TEXT("Player");
    Title = TEXT("PLAYER PREVIEW");
    RefreshSeconds = 1.0f;
}

TArray<FRZ_ConsoleOption> URZ_ConsolePlayerProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Names;
    const APlayerController* Asking = Query.Player.Get();
    const UWorld* World = Asking ? Asking->GetWorld() : nullptr;
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    // No player, no world or no game state all end here with an empty list.
    if (!GameState) return Names;
    // The game state lists every player, a client's remote ones too.
    for (const APlayerState* State : GameState->PlayerArray)
    {
        if (!State) continue;
        FRZ_ConsoleOption& Option = Names.AddDefaulted_GetRef();
        Option.Value = State->GetPlayerName();
        Option.Label = Option.Value;
        Option.Detail = TEXT("Player:") + Option.Value;
        // FName compares without case, so names that differ only in case share an identity, as
        // they also match each other in the preview.
        Option.Identity = FName(*Option.Value);
    }
    return Names;
}

FRZ_ConsoleValueResult URZ_ConsolePlayerProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    FRZ_ConsoleValueResult Result;
    // Outer spaces are removed before the test: "  Bob " becomes "Bob", and a text of spaces alone
    // is refused. Whether such a player exists is not checked here, so an unknown name passes and
    // the preview reports that nothing matches.
    Result.Value = Value.TrimStartAndEnd();
    if (Result.Value.IsEmpty())
    {
        Result.bValid = false;
        Result.Error = TEXT("A player name is required.");
    }
    return Result;
}

void URZ_ConsolePlayerProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    BuildWorldPreview(Context, Option.Value, [&](UWorld& World, APlayerController& Player) {
        const AGameStateBase* GameState = World.GetGameState();
        // Returning without a row is enough, since BuildWorldPreview then adds its own "no
        // matching target" row.
        if (!GameState) return;
        for (const APlayerState* State : GameState->PlayerArray)
        {
            if (!State || !IsValid(State) || !State->GetPlayerName().Equals(Option.Value, ESearchCase::IgnoreCase)) continue;
            // Compares the player state itself and not the name, so another player of the same
            // name is not shown as "You".
            Add(State->GetPlayerName(), State == Player.PlayerState ? TEXT("You") : TEXT("Other player"), 0);
            const APawn* Pawn = State->GetPawn();
            // A player can be in the list without a pawn here, so the pawn row says so and the
            // position is left out.
            const bool bPawn = Pawn && IsValid(Pawn);
            Add(TEXT("Pawn"), bPawn ? Pawn->GetClass()->GetName() : FString(TEXT("No pawn visible locally")), 0);
            if (bPawn) Add(TEXT("Position"), PositionText(ActorPosition(*Pawn)), 0);
            Add(TEXT("Matching"), TEXT("TeleportTo ignores case."), 0);
            // Stops at the first match; if several players share the name, the one earliest in the
            // array is shown.
            return;
        }
    });
}
