/*
 * Offers the gameplay tags below "UI" as console values and shows whether the chosen one is
 * currently visible. Completion reads the global tag manager, while the preview asks the
 * visibility component on the first player controller's player state. Both only read state.
 */
#include "Debug/Console/Providers/RZ_ConsoleUIVisibilityProvider.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleUIVisibilityProvider);

URZ_ConsoleUIVisibilityProvider::URZ_ConsoleUIVisibilityProvider()
{
    TypeId = TEXT("UIVisibility");
    Title = TEXT("UIVISIBILITY PREVIEW");
    RefreshSeconds = 1.0f;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleUIVisibilityProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const APlayerController* Player = Query.Player.Get();
    if (!Player || !Player->GetWorld()) return Options;
    const UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    // Passing false makes a missing tag come back invalid instead of raising an error, so a
    // project without a "UI" tag simply gets no options.
    const FGameplayTag Root = Tags.RequestGameplayTag(TEXT("UI"), false);
    if (!Root.IsValid()) return Options;
    // The children include deeper levels but not the root: UI.Menu and UI.Menu.Map would be
    // listed, UI itself would not.
    for (const FGameplayTag& Tag : Tags.RequestGameplayTagChildren(Root))
    {
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.Value = Tag.ToString();
        Option.Label = Option.Value;
        Option.Detail = TEXT("UIVisibility:") + Option.Value;
        Option.Identity = FName(*Option.Value);
    }
    return Options;
}

void URZ_ConsoleUIVisibilityProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    BuildWorldPreview(Context, Option.Value, [&](UWorld& World, APlayerController& Player) {
        // The commands act on the first player controller, so that is whose tags are shown.
        const APlayerController* First = World.GetFirstPlayerController();
        // Each step passes null on, so a missing controller, player state or component ends in the
        // same "unavailable" text.
        const APlayerState* State = First ? First->PlayerState.Get() : nullptr;
        const URZ_UIVisibilityComponent* Visibility = State ? State->FindComponentByClass<URZ_UIVisibilityComponent>() : nullptr;
        // Option.Value is text and may name no registered tag; false again gives an invalid tag
        // rather than an error.
        const FGameplayTag Tag = UGameplayTagsManager::Get().RequestGameplayTag(FName(*Option.Value), false);
        // A missing component is tested first, so it is reported as such and not as a hidden tag.
        const TCHAR* Text = !Visibility ? TEXT("Visibility component unavailable")
                            : Visibility->HasVisibleUIGameplayTag(Tag) ? TEXT("Currently visible")
                                                                       : TEXT("Currently hidden");
        Add(Option.Value, Text, 0);
        Add(TEXT("Scope"), TEXT("These commands change the first player controller's UI visibility tag."), 0);
    });
}
