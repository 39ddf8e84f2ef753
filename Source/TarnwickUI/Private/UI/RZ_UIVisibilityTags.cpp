/*
 * Backs two console commands that add or remove one visible UI tag for the first player. Both go
 * through RunOnFirstPlayer, which checks the arguments, finds the component and resolves the tag
 * before it runs the change it was given. The change uses the component's public methods, so on a
 * client it becomes a request that the server may refuse.
 */
#include "UI/RZ_UIVisibilityTags.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTag.h"
#include "HAL/IConsoleManager.h"
#include "TarnwickGameLog.h"
#include "UI/RZ_UIVisibilityComponent.h"

namespace
{
// The component of the first player controller's player state; null (nothing to do) without a
// world, a controller, a player state or a component on it.
URZ_UIVisibilityComponent* FindFirstPlayersComponent(UWorld* World)
{
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    APlayerState* PlayerState = Controller ? Controller->PlayerState.Get() : nullptr;
    return IsValid(PlayerState) ? PlayerState->FindComponentByClass<URZ_UIVisibilityComponent>() : nullptr;
}

// The tag named by the first argument; the empty tag (logged) when no such tag exists.
FGameplayTag FindTag(const FString& Name)
{
    // The false argument keeps the engine from raising its own error for an unknown name; the
    // caller gets an empty tag and the log line below reports it.
    const FGameplayTag Tag = FGameplayTag::RequestGameplayTag(FName(*Name), false);
    if (!Tag.IsValid()) UE_LOG(LogTarnwick, Error, TEXT("RZ.UI.VisibilitySubsystem: there is no gameplay tag named '%s'"), *Name);
    return Tag;
}

// Runs Change only when the world, the component and the tag are all there. Only the first
// argument is read. The component is looked up before the tag, so a mistyped name is logged only
// when there is a component to change.
template <typename FuncT>
void RunOnFirstPlayer(const TArray<FString>& Args, UWorld* World, FuncT&& Change)
{
    if (!World || Args.IsEmpty() || Args[0].IsEmpty()) return;
    URZ_UIVisibilityComponent* Component = FindFirstPlayersComponent(World);
    if (!Component) return;
    const FGameplayTag Tag = FindTag(Args[0]);
    if (Tag.IsValid()) Change(*Component, Tag);
}
}

void FRZ_UIVisibilityCommands::AddVisibilityTag(const TArray<FString>& Args, UWorld* World)
{
    RunOnFirstPlayer(Args, World, [](URZ_UIVisibilityComponent& Component, FGameplayTag Tag) { Component.AddVisibleUIGameplayTag(Tag); });
}

void FRZ_UIVisibilityCommands::RemoveVisibilityTag(const TArray<FString>& Args, UWorld* World)
{
    RunOnFirstPlayer(Args, World, [](URZ_UIVisibilityComponent& Component, FGameplayTag Tag) { Component.RemoveVisibleUIGameplayTag(Tag); });
}

namespace
{
// Constructing this static registers the command, and destroying it removes the command again.
// ECVF_Cheat marks it as a cheat.
FAutoConsoleCommandWithWorldAndArgs GAddVisibilityTagCommand(
    TEXT("RZ.UI.VisibilitySubsystem.Add"),
    TEXT("Arguments: GameplayTag\nAdds a GameplayTag to the UIVisibilitySubsystem, which shows the Widget for that Tag."),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FRZ_UIVisibilityCommands::AddVisibilityTag), ECVF_Cheat);
FAutoConsoleCommandWithWorldAndArgs GRemoveVisibilityTagCommand(
    TEXT("RZ.UI.VisibilitySubsystem.Remove"),
    TEXT("Arguments: GameplayTag\nRemoves a GameplayTag from the UIVisibilitySubsystem, which hides the Widget for that Tag."),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&FRZ_UIVisibilityCommands::RemoveVisibilityTag), ECVF_Cheat);
}
