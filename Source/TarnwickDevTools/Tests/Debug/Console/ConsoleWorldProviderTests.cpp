// The console's world providers over a listen host's own world: the actor class scan spread over calls
// and its preview, the player names and their previews, the UI visibility tags, the preview frame's
// fixed rows, and the providers' defaults.

#include "ConsoleProviderTestFixture.h"
#include "Debug/Console/Providers/RZ_ConsoleActorClassProvider.h"
#include "Debug/Console/Providers/RZ_ConsoleUIVisibilityProvider.h"
#include "Engine/World.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "RZ_ConsoleProviders.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Actor classes the previews look for: a crate, a subclass of it and a class named like a script one.
class ATwPreviewCrate : public AActor
{
    DECLARE_CLASS(ATwPreviewCrate, AActor)

public:
    // The root component gives a crate a place in the world. The spawn location is kept on it, so
    // the previews can report X 900 and X 300 for the two crates.
    ATwPreviewCrate() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ATwPreviewCrate);

class ATwPreviewSmallCrate : public ATwPreviewCrate
{
    DECLARE_CLASS(ATwPreviewSmallCrate, ATwPreviewCrate)
};
IMPLEMENT_CLASS(ATwPreviewSmallCrate);

// The leading A is dropped from the offered name, so this class appears as BP_TwPreviewBarrel_C.
// It makes no root component, so the location it is spawned with is not kept.
class ABP_TwPreviewBarrel_C : public AActor
{
    DECLARE_CLASS(ABP_TwPreviewBarrel_C, AActor)
};
IMPLEMENT_CLASS(ABP_TwPreviewBarrel_C);

namespace
{
class FTwConsoleWorldProviderTest : public FTwConsoleProviderTest
{
};

// The values are read from the class default objects, so the test needs no world, player or
// provider instance of its own.
TEST(TwConsoleWorldProviders, EachProviderHasItsTypeTitleAndRefreshTime)
{
    struct FCase
    {
        const URZ_ConsolePreviewProvider* Provider;
        const TCHAR* TypeId;
        const TCHAR* Title;
        // An unset value is a case of its own here: the save provider must have no refresh time at
        // all, which is not the same as a time of zero.
        TOptional<float> Refresh;
        bool bUsesAsset;
    } Cases[] = {
        {GetDefault<URZ_ConsoleActorClassProvider>(), TEXT("ActorClass"), TEXT("ACTORCLASS PREVIEW"), 1.0f, false},
        {GetDefault<URZ_ConsolePlayerProvider>(), TEXT("Player"), TEXT("PLAYER PREVIEW"), 1.0f, false},
        {GetDefault<URZ_ConsoleUIVisibilityProvider>(), TEXT("UIVisibility"), TEXT("UIVISIBILITY PREVIEW"), 1.0f, false},
        {GetDefault<URZ_ConsoleSaveProvider>(), TEXT("Save"), TEXT("SAVE SLOT"), {}, false},
    };
    for (const FCase& Case : Cases)
    {
        // The trace puts the type id into a failure message, since the checks below are the same
        // lines for all four providers.
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.TypeId));
        EXPECT_EQ(Case.Provider->TypeId, FName(Case.TypeId));
        EXPECT_EQ(Case.Provider->Title, Case.Title);
        EXPECT_EQ(Case.Provider->RefreshSeconds, Case.Refresh);
        EXPECT_EQ(Case.Provider->bUsesAsset, Case.bUsesAsset);
        EXPECT_FALSE(Case.Provider->bFilterByInput);
        EXPECT_EQ(Case.Provider->ThumbnailClass, nullptr);
    }
}

// The first call in a world answers with what the running scan found so far and says it is still
// gathering; once every level is read the list is published and stands.
TEST_F(FTwConsoleWorldProviderTest, TheClassScanSpreadsOverCallsAndPublishesWhenComplete)
{
    // Two calls of 1024 steps cover at most 2048 of these 3000 actors, so a third call is needed.
    // The lower bound of 3 on Calls below comes from this.
    for (int32 Index = 0; Index < 3000; ++Index) World->SpawnActor<AActor>();
    // Spawned after the plain actors, so that the first call stops before it gets here. The check
    // that First lacks the crate relies on this order.
    World->SpawnActor<ATwPreviewCrate>();
    URZ_ConsoleActorClassProvider* Provider = Make<URZ_ConsoleActorClassProvider>();
    // An empty context leads to no world, so nothing is offered.
    EXPECT_TRUE(Provider->Complete(FRZ_ConsoleValueContext()).IsEmpty());

    const TArray<FRZ_ConsoleOption> First = Provider->Complete(Context());
    EXPECT_TRUE(Provider->IsPending(Context())) << "3000 actors take more than one call of 1024 steps";
    EXPECT_FALSE(Values(First).Contains(TEXT("TwPreviewCrate")));
    int32 Calls = 1;
    TArray<FRZ_ConsoleOption> Options;
    // The limit of 1000 calls keeps a scan that never completes from hanging the test run; the
    // pending check after the loop then fails instead. Calls starts at 1 because First was already
    // a call.
    while (Provider->IsPending(Context()) && Calls < 1000)
    {
        // Options is overwritten on every pass, so after the loop it holds the answer of the call
        // that completed the scan, not a partial one.
        Options = Provider->Complete(Context());
        ++Calls;
    }
    EXPECT_FALSE(Provider->IsPending(Context()));
    EXPECT_GE(Calls, 3);
    const FRZ_ConsoleOption* Crate = Options.FindByPredicate([](const FRZ_ConsoleOption& Option) { return Option.Value == TEXT("TwPreviewCrate"); });
    ASSERT_NE(Crate, nullptr);
    EXPECT_EQ(Crate->Label, TEXT("TwPreviewCrate"));
    EXPECT_EQ(Crate->Detail, TEXT("ActorClass:TwPreviewCrate"));
    EXPECT_EQ(Crate->Identity, FName(TEXT("TwPreviewCrate")));
    EXPECT_TRUE(Values(Options).Contains(TEXT("Actor")));
    // More than 3000 actors of the plain class exist by now, yet the class is offered once: the
    // list holds classes, not instances.
    EXPECT_EQ(Values(Options).FilterByPredicate([](const FString& Value) { return Value == TEXT("Actor"); }).Num(), 1);

    // Within the refresh time the published list answers at once; a new class waits for the next scan.
    World->SpawnActor<ABP_TwPreviewBarrel_C>();
    EXPECT_FALSE(Values(Provider->Complete(Context())).Contains(TEXT("BP_TwPreviewBarrel_C")));
    EXPECT_FALSE(Provider->IsPending(Context()));
}

TEST_F(FTwConsoleWorldProviderTest, TheClassPreviewCountsSubclassesAndNamesTheNearest)
{
    // The far crate is spawned before the near one on purpose. Spawn order and distance order then
    // disagree, so the preview without a pawn (X 900) and the one with a pawn (X 300) give
    // different answers.
    World->SpawnActor<ATwPreviewCrate>(ATwPreviewCrate::StaticClass(), FVector(900.0, 0.0, 0.0), FRotator::ZeroRotator);
    // An instance of the subclass, which must count as a match for its parent: one crate and one
    // small crate make the 2 instances expected below.
    ATwPreviewCrate* Near = World->SpawnActor<ATwPreviewSmallCrate>(ATwPreviewSmallCrate::StaticClass(), FVector(300.0, 0.0, 0.0), FRotator::ZeroRotator);
    World->SpawnActor<ABP_TwPreviewBarrel_C>(ABP_TwPreviewBarrel_C::StaticClass(), FVector(0.0, 50.0, 0.0), FRotator::ZeroRotator);
    URZ_ConsoleActorClassProvider* Provider = Make<URZ_ConsoleActorClassProvider>();

    // Without a pawn the first match is the nearest and no distance is given.
    const TArray<FRZ_ConsolePreviewRow> NoPawn = Preview(*Provider, Context(), TEXT("TwPreviewCrate"));
    EXPECT_EQ(Provider->Status, TEXT("Authored data and local world snapshot; server visibility may differ."));
    // A null detail leaves that row's text out of the comparison. The Nearest text begins with an
    // actor name that is not fixed here, so only its ending is checked afterwards.
    ExpectRows(NoPawn, {{TEXT("TwPreviewCrate"), TEXT("2 instances including subclasses")},
                        {TEXT("Nearest"), nullptr},
                        {TEXT("Random teleport"), TEXT("Chooses from matching instances. Previewing does not consume a random roll.")}});
    EXPECT_TRUE(NoPawn[1].Detail.EndsWith(TEXT("| X 900 | Y 0 | Z 0 cm"))) << *NoPawn[1].Detail;

    // The pawn stands at the origin and distances are measured from it: the small crate at 300 cm
    // is 3.0 m away and wins over the other one at 900 cm.
    APawn* Pawn = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(0.0, 0.0, 0.0), FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    const TArray<FRZ_ConsolePreviewRow> WithPawn = Preview(*Provider, Context(), TEXT("TwPreviewCrate"));
    ASSERT_EQ(WithPawn.Num(), 3);
    EXPECT_EQ(WithPawn[1].Detail, Near->GetName() + TEXT(" | X 300 | Y 0 | Z 0 cm | 3.0 m away"));

    // A name beginning with BP_ in any case finds the class of that name with _C.
    ExpectRows(Preview(*Provider, Context(), TEXT("bp_TwPreviewBarrel")), {{TEXT("BP_TwPreviewBarrel_C"), TEXT("1 instances including subclasses")},
                                                                          {TEXT("Nearest"), nullptr},
                                                                          {TEXT("Random teleport"), nullptr}});
    // An actor without a root component stands at the origin.
    EXPECT_TRUE(Provider->Rows[1].Detail.EndsWith(TEXT("| X 0 | Y 0 | Z 0 cm | 0.0 m away"))) << *Provider->Rows[1].Detail;
    // A class that is not an actor class, or no class at all: only the closing row.
    for (const TCHAR* Value : {TEXT("ActorComponent"), TEXT("TwNoSuchClass")})
    {
        // Both values end in the same single row, whose label repeats the text as it was typed.
        ExpectRows(Preview(*Provider, Context(), Value), {{Value, TEXT("No matching target visible in this local world.")}});
    }
    // Without a player there is no world to read.
    ExpectRows(Preview(*Provider, FRZ_ConsoleValueContext(), TEXT("TwPreviewCrate")), {{TEXT("World unavailable"), TEXT("No preview context")}});
}

TEST_F(FTwConsoleWorldProviderTest, PlayersAreOfferedFromTheGameStateAndPreviewedIgnoringCase)
{
    ASSERT_NE(Controller->PlayerState, nullptr);
    Controller->PlayerState->SetPlayerName(TEXT("Ada"));
    // The second player gets a player state but no pawn. It is therefore offered by name, while
    // its preview has no position to show.
    APlayerController* Other = World->SpawnActor<APlayerController>();
    ASSERT_NE(Other, nullptr);
    Other->InitPlayerState();
    ASSERT_NE(Other->PlayerState, nullptr);
    Other->PlayerState->SetPlayerName(TEXT("Bryn"));
    URZ_ConsolePlayerProvider* Provider = Make<URZ_ConsolePlayerProvider>();

    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Context());
    EXPECT_EQ(Values(Options), (TArray<FString>{TEXT("Ada"), TEXT("Bryn")}));
    ASSERT_EQ(Options.Num(), 2);
    EXPECT_EQ(Options[1].Detail, TEXT("Player:Bryn"));
    EXPECT_EQ(Options[1].Identity, FName(TEXT("Bryn")));
    EXPECT_TRUE(Provider->Complete(FRZ_ConsoleValueContext()).IsEmpty());

    // The viewer's own pawn is both the target and the point that distance is measured from, so
    // the Position row shows these coordinates with 0.0 m.
    APawn* Pawn = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(100.0, 200.0, 0.0), FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    ExpectRows(Preview(*Provider, Context(), TEXT("ada")), {{TEXT("Ada"), TEXT("You")},
                                                          {TEXT("Pawn"), TEXT("DefaultPawn")},
                                                          {TEXT("Position"), TEXT("X 100 | Y 200 | Z 0 cm | 0.0 m away")},
                                                          {TEXT("Matching"), TEXT("TeleportTo ignores case.")}});
    // Typed in capitals but shown in the player's own spelling. There are three rows instead of
    // four because the Position row is left out without a pawn.
    ExpectRows(Preview(*Provider, Context(), TEXT("BRYN")), {{TEXT("Bryn"), TEXT("Other player")},
                                                           {TEXT("Pawn"), TEXT("No pawn visible locally")},
                                                           {TEXT("Matching"), nullptr}});
    // A name that matches no player is repeated as typed, with one row and no error.
    ExpectRows(Preview(*Provider, Context(), TEXT("Cato")), {{TEXT("Cato"), TEXT("No matching target visible in this local world.")}});
}

TEST_F(FTwConsoleWorldProviderTest, UITagsAreOfferedAndTheirVisibilityPreviewed)
{
    UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    // Adding this tag also creates its parents, so UI.TwPreview exists without being added. The
    // tag manager is shared by the whole process and the tag is not taken out again, so the test
    // looks for single entries and does not compare the whole list.
    const FGameplayTag Menu = Tags.AddNativeGameplayTag(TEXT("UI.TwPreview.Menu"));
    URZ_ConsoleUIVisibilityProvider* Provider = Make<URZ_ConsoleUIVisibilityProvider>();
    const TArray<FRZ_ConsoleOption> Options = Provider->Complete(Context());
    const FRZ_ConsoleOption* Offered = Options.FindByPredicate([](const FRZ_ConsoleOption& Option) { return Option.Value == TEXT("UI.TwPreview.Menu"); });
    ASSERT_NE(Offered, nullptr);
    EXPECT_EQ(Offered->Detail, TEXT("UIVisibility:UI.TwPreview.Menu"));
    EXPECT_TRUE(Values(Options).Contains(TEXT("UI.TwPreview"))) << "every depth below UI is offered";
    EXPECT_FALSE(Values(Options).Contains(TEXT("UI")));
    EXPECT_TRUE(Provider->Complete(FRZ_ConsoleValueContext()).IsEmpty());

    // The visible tags are kept by a component on the player state, so the test changes the same
    // component that the preview reads.
    URZ_UIVisibilityComponent* Visibility = Controller->PlayerState->FindComponentByClass<URZ_UIVisibilityComponent>();
    ASSERT_NE(Visibility, nullptr);
    const FRow Scope{TEXT("Scope"), TEXT("These commands change the first player controller's UI visibility tag.")};
    ExpectRows(Preview(*Provider, Context(), TEXT("UI.TwPreview.Menu")), {{TEXT("UI.TwPreview.Menu"), TEXT("Currently hidden")}, Scope});
    // Nothing but the component changes between the two previews, so the second one must read its
    // state anew rather than repeat the first answer.
    Visibility->AddVisibleUIGameplayTag(Menu);
    ExpectRows(Preview(*Provider, Context(), TEXT("UI.TwPreview.Menu")), {{TEXT("UI.TwPreview.Menu"), TEXT("Currently visible")}, Scope});
}
}
