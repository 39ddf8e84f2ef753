/*
 * Tests the widget that shows one marker, together with the features that add to it. Test features
 * count the calls they get, vote on visibility or keep the base behaviour, and AddMarker puts them
 * as templates on a new archetype and adds a marker of it to the manager. The tests take the
 * feature objects from the returned marker, attach them with InitializeFromMarker and then call
 * layout, change, hover, click and teardown directly. The widget attaches those same objects, so
 * their counters and votes show what it did.
 */
#include "Components/CanvasPanel.h"
#include "Engine/AssetManager.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "MarkerTestSupport.h"
#include "Markers/RZ_MarkerWidget.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace RZMarkerTesting;

// Records its widget-phase calls and puts one widget of its own on the marker widget.
class URZTestWidgetFeature : public URZ_MarkerFeature
{
    DECLARE_CLASS(URZTestWidgetFeature, URZ_MarkerFeature)

public:
    URZTestWidgetFeature() = default;

    void CreateWidgets(const FRZ_MapMarker& Marker) override
    {
        ++Created;
        Icon = NewObject<UWidget>(this);
        // Puts the icon on the marker widget's canvas and records it in OwnedWidgets, which is
        // what the teardown test inspects.
        AddCenteredWidget(Icon);
    }
    // Only counts. The icon is not removed here, so the teardown checks prove that the removal
    // does not depend on this override.
    void DestroyWidgets() override { ++Destroyed; }
    void SetHighlighted(bool bHighlighted, const FRZ_MapMarker& Marker) override { Highlights.Add({bHighlighted, Marker.Handle.Id}); }
    void OnMarkerChanged(const FRZ_MapMarker& Marker) override { ++Changed; }
    void Layout(const FRZ_FeatureLayoutContext& Context) override { ++LaidOut; }
    void AddForTest(UWidget* Widget) { AddCenteredWidget(Widget); }

    int32 Created = 0;
    int32 Destroyed = 0;
    int32 Changed = 0;
    int32 LaidOut = 0;
    TArray<TPair<bool, uint32>> Highlights;
    // Stays set after teardown, so a test can still ask the removed icon for its parent.
    TObjectPtr<UWidget> Icon;
};
IMPLEMENT_CLASS(URZTestWidgetFeature);

// Votes as its template says; every vote is counted.
class URZTestVoteFeature : public URZ_MarkerFeature_VisibilityBase
{
    DECLARE_CLASS(URZTestVoteFeature, URZ_MarkerFeature_VisibilityBase)

public:
    URZTestVoteFeature() = default;

    bool IsVisible(const FRZ_FeatureLayoutContext& Context) const override
    {
        ++Asked;
        return bVote;
    }

    bool bVote = true;
    // Mutable because IsVisible is const and still has to count its calls.
    mutable int32 Asked = 0;
};
// Registered as a property so that the vote set on the archetype's template carries over to the
// feature on the marker, which is the one asked.
IMPLEMENT_CLASS(URZTestVoteFeature).Property("bVote", &ThisClass::bVote);

// A visibility feature left at the base behaviour.
class URZTestPlainVisibilityFeature : public URZ_MarkerFeature_VisibilityBase
{
    DECLARE_CLASS(URZTestPlainVisibilityFeature, URZ_MarkerFeature_VisibilityBase)

public:
    // IsVisible is not overridden; the BaseVote case expects the inherited vote to be for showing.
    URZTestPlainVisibilityFeature() = default;
};
IMPLEMENT_CLASS(URZTestPlainVisibilityFeature);

namespace
{
// One feature to put on an archetype. bVote matters only when Class is a URZTestVoteFeature and is
// ignored otherwise.
struct FFeatureTemplate
{
    UClass* Class = nullptr;
    bool bVote = true;
};

class FMarkerWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("MarkerWidgetMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        AActor* Owner = World->SpawnActor<AActor>();
        ASSERT_NE(Owner, nullptr);
        // A plain actor is enough as owner, since the tests hand the manager to the widget and
        // nothing has to find it through a game state.
        Manager = NewObject<URZ_MapManager>(Owner, FName(TEXT("MapManager")));
        Owner->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        Widget = NewObject<URZ_MarkerWidget>(nullptr, FName(TEXT("MarkerWidget")));
        // The features' widgets land on this canvas, so it must be set before InitializeFromMarker
        // attaches them.
        Widget->FeaturesCanvas = NewObject<UCanvasPanel>(Widget);
    }

    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        UAssetManager::UninstallAssetManager();
        CollectGarbage();
    }

    // A marker of a fresh archetype with these feature templates, added to the manager.
    FRZ_MapMarker AddMarker(const TCHAR* Name, std::initializer_list<FFeatureTemplate> Templates, bool bDebugMode = false)
    {
        // Name goes into the tag, the package and the archetype's name. Each call in a test needs
        // a name of its own, or two archetypes would share one category.
        const FGameplayTag Category = Tag(*(FString(TEXT("Map.WidgetTest.")) + Name));
        const FString PackageName = FString(TEXT("/Game/MarkerWidgetTests/")) + Name;
        UPackage* Package = CreatePackage(*PackageName);
        Package->SetFlags(RF_WasLoaded);
        URZ_MarkerArchetype* Archetype = NewObject<URZ_MarkerArchetype>(Package, FName(Name), RF_Public | RF_WasLoaded);
        Archetype->CategoryTag = Category;
        Archetype->bDebugMode = bDebugMode;
        for (const FFeatureTemplate& Template : Templates)
        {
            URZ_MarkerFeature* Made = NewObject<URZ_MarkerFeature>(Archetype, Template.Class);
            if (auto* Vote = Cast<URZTestVoteFeature>(Made)) Vote->bVote = Template.bVote;
            Archetype->Features.Add(Made);
        }
        // The spec below names the archetype only by its category, so the archetype must be filled
        // in and added here before AddMarker is called.
        UAssetManager::Get().AddPrimaryAsset(Archetype->GetPrimaryAssetId(), FSoftObjectPath(Archetype));
        const FRZ_MarkerHandle Handle = Manager->AddMarker(Spec(Category));
        FRZ_MapMarker Marker;
        EXPECT_TRUE(Manager->FindMarker(Handle, Marker));
        // The marker is a copy, but its Features entries point at the live feature objects, so
        // counters read through it stay current.
        return Marker;
    }

    template <typename T>
    static T* Feature(const FRZ_MapMarker& Marker, int32 Index)
    {
        // An index out of range or a feature of another class gives null, which the layout test
        // relies on to skip features that cast no counted vote.
        return Marker.Features.IsValidIndex(Index) ? Cast<T>(Marker.Features[Index].Get()) : nullptr;
    }

    UWorld* World = nullptr;
    URZ_MapManager* Manager = nullptr;
    URZ_MarkerWidget* Widget = nullptr;
};

TEST_F(FMarkerWidgetTest, AttachingCentresTheFeaturesWidgetsAndTeardownTakesThemAway)
{
    const FRZ_MapMarker Marker = AddMarker(TEXT("Attach"), {{URZTestWidgetFeature::StaticClass()}, {URZTestWidgetFeature::StaticClass()}});
    auto* First = Feature<URZTestWidgetFeature>(Marker, 0);
    auto* Second = Feature<URZTestWidgetFeature>(Marker, 1);
    ASSERT_TRUE(First && Second);

    Widget->InitializeFromMarker(Marker, Manager);
    EXPECT_EQ(Widget->MarkerHandle, Marker.Handle);
    EXPECT_EQ(Widget->GetAttachedFeatures(), (TArray<URZ_MarkerFeature*>{First, Second}));
    EXPECT_EQ(First->Created, 1);
    EXPECT_EQ(First->MarkerWidget.Get(), Widget);
    // OwnedWidgets belongs to one feature and holds its single icon, while the canvas is shared
    // and holds the icons of both.
    ASSERT_EQ(First->OwnedWidgets.Num(), 1);
    EXPECT_EQ(Widget->FeaturesCanvas->GetChildrenCount(), 2);
    const auto* Slot = Cast<UCanvasPanelSlot>(First->Icon->Slot.Get());
    ASSERT_NE(Slot, nullptr);
    // Anchors and alignment of 0.5 with a zero offset put the middle of the icon on the middle of
    // the canvas, and auto size lets it keep its own size.
    EXPECT_EQ(Slot->GetAnchors(), FAnchors(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(Slot->GetAlignment(), FVector2D(0.5, 0.5));
    EXPECT_EQ(Slot->GetPosition(), FVector2D(0.0, 0.0));
    EXPECT_TRUE(Slot->GetAutoSize());

    Widget->Teardown();
    EXPECT_EQ(First->Destroyed, 1);
    EXPECT_TRUE(First->OwnedWidgets.IsEmpty());
    EXPECT_TRUE(Second->OwnedWidgets.IsEmpty());
    EXPECT_EQ(First->Icon->GetParent(), nullptr);
    EXPECT_EQ(Second->Icon->GetParent(), nullptr);
    EXPECT_FALSE(First->MarkerWidget.IsValid());
    EXPECT_TRUE(Widget->GetAttachedFeatures().IsEmpty());
    // The features stay on their marker.
    EXPECT_TRUE(IsValid(First));

    // A feature that is not attached adds nothing and records nothing.
    UWidget* Loose = NewObject<UWidget>();
    // Teardown cleared MarkerWidget, so AddCenteredWidget has no canvas to use. It must not record
    // the widget either, or OwnedWidgets would list one that was never placed.
    First->AddForTest(Loose);
    EXPECT_EQ(Loose->GetParent(), nullptr);
    EXPECT_TRUE(First->OwnedWidgets.IsEmpty());
}

TEST_F(FMarkerWidgetTest, TheLayoutPassShowsTheWidgetOnlyWhenEveryVoteIsForIt)
{
    struct FCase
    {
        const TCHAR* Name;
        std::initializer_list<FFeatureTemplate> Templates;
        bool bOverride;
        ESlateVisibility Expected;
    };
    // Order matters in ForAndAgainst: the vote against comes first, so a pass that stopped there
    // would leave the second feature unasked and give 1 instead of 2 below. AgainstOverridden
    // shows that the override beats the vote, though the feature is still asked.
    const FCase Cases[] = {
        {TEXT("NoFeatures"), {}, false, ESlateVisibility::SelfHitTestInvisible},
        {TEXT("BaseVote"), {{URZTestPlainVisibilityFeature::StaticClass()}}, false, ESlateVisibility::SelfHitTestInvisible},
        {TEXT("OneAgainst"), {{URZTestVoteFeature::StaticClass(), false}}, false, ESlateVisibility::Collapsed},
        {TEXT("ForAndAgainst"), {{URZTestVoteFeature::StaticClass(), false}, {URZTestVoteFeature::StaticClass(), true}}, false,
         ESlateVisibility::Collapsed},
        {TEXT("AgainstOverridden"), {{URZTestVoteFeature::StaticClass(), false}}, true, ESlateVisibility::SelfHitTestInvisible},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case gets its own widget, so no override, visibility or attached feature carries
        // over from the case before.
        URZ_MarkerWidget* Shown = NewObject<URZ_MarkerWidget>();
        Shown->FeaturesCanvas = NewObject<UCanvasPanel>(Shown);
        const FRZ_MapMarker Marker = AddMarker(Case.Name, Case.Templates);
        Shown->InitializeFromMarker(Marker, Manager);
        Shown->SetOverrideShowing(Case.bOverride);
        FRZ_FeatureLayoutContext Context;
        Context.Marker = Marker;
        Shown->DispatchLayout(Context);
        // SelfHitTestInvisible is the shown state: the widget is drawn and takes no hits itself,
        // while its children still can.
        EXPECT_EQ(Shown->GetVisibility(), Case.Expected);
        // Every visibility feature is asked; there is no early stop.
        int32 VoteTemplates = 0;
        for (const FFeatureTemplate& Template : Case.Templates) VoteTemplates += Template.Class == URZTestVoteFeature::StaticClass() ? 1 : 0;
        int32 FeaturesAsked = 0;
        for (int32 Index = 0; Index < Marker.Features.Num(); ++Index)
        {
            const auto* Vote = Feature<URZTestVoteFeature>(Marker, Index);
            // Exactly one call is required, so a feature asked twice in a single pass fails the
            // test just like one never asked.
            FeaturesAsked += Vote && Vote->Asked == 1 ? 1 : 0;
        }
        EXPECT_EQ(FeaturesAsked, VoteTemplates);
    }
}

TEST_F(FMarkerWidgetTest, OverrideTakesEffectAtTheNextLayoutPassAndDebugModeLogsTheVotes)
{
    const FRZ_MapMarker Marker = AddMarker(TEXT("Debugged"), {{URZTestVoteFeature::StaticClass(), false}}, true);
    Widget->InitializeFromMarker(Marker, Manager);
    FLogCapture Capture;
    // An empty context will do, because the vote feature does not read it.
    Widget->DispatchLayout(FRZ_FeatureLayoutContext());
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Collapsed);
    // The name in this line is the object name the widget got in SetUp, so renaming it there
    // breaks this check.
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("FRZ_MapMarker::DispatchLayout :: Name: MarkerWidget :: Feature: %s :: Should Show: false"),
                                                 *Marker.Features[0]->GetName())));
    Widget->SetOverrideShowing(true);
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Collapsed);
    // The feature still votes against, so it is the override alone that shows the widget in this
    // pass.
    Widget->DispatchLayout(FRZ_FeatureLayoutContext());
    EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
}

TEST_F(FMarkerWidgetTest, AChangeWithTheSameFeatureCountIsPassedOnAndAnotherCountReattaches)
{
    const FRZ_MapMarker Marker = AddMarker(TEXT("Changing"), {{URZTestWidgetFeature::StaticClass()}});
    auto* Old = Feature<URZTestWidgetFeature>(Marker, 0);
    ASSERT_NE(Old, nullptr);
    Widget->InitializeFromMarker(Marker, Manager);

    // One feature is attached and the marker still has one, so the feature only hears of the
    // change. Created stays at 1 and no second icon reaches the canvas.
    Widget->ApplyMarkerChange(Marker);
    EXPECT_EQ(Old->Changed, 1);
    EXPECT_EQ(Old->Created, 1);
    EXPECT_EQ(Widget->FeaturesCanvas->GetChildrenCount(), 1);

    // The marker gained a feature.
    FRZ_MapMarker Grown = Marker;
    // Made by hand and unknown to the manager, whose own marker still has the old feature. The
    // checks below therefore pass only if the widget takes the features from the marker it is
    // given.
    auto* FirstNew = NewObject<URZTestWidgetFeature>(Manager);
    auto* SecondNew = NewObject<URZTestWidgetFeature>(Manager);
    Grown.Features = {FirstNew, SecondNew};
    Widget->ApplyMarkerChange(Grown);
    EXPECT_EQ(Old->Destroyed, 1);
    EXPECT_EQ(Old->Icon->GetParent(), nullptr);
    EXPECT_EQ(FirstNew->Created, 1);
    EXPECT_EQ(SecondNew->Created, 1);
    EXPECT_EQ(Widget->MarkerHandle, Marker.Handle);
    EXPECT_EQ(Widget->GetAttachedFeatures(), (TArray<URZ_MarkerFeature*>{FirstNew, SecondNew}));
    // The old icon left and two new ones came, so the canvas holds 2 and not 3.
    EXPECT_EQ(Widget->FeaturesCanvas->GetChildrenCount(), 2);
}

TEST_F(FMarkerWidgetTest, HoverReachesEveryFeatureOnceAlsoAfterAReattachAndClicksCarryTheMarker)
{
    const FRZ_MapMarker Marker = AddMarker(TEXT("Hovered"), {{URZTestWidgetFeature::StaticClass()}, {URZTestWidgetFeature::StaticClass()}});
    auto* First = Feature<URZTestWidgetFeature>(Marker, 0);
    auto* Second = Feature<URZTestWidgetFeature>(Marker, 1);
    ASSERT_TRUE(First && Second);
    Widget->InitializeFromMarker(Marker, Manager);

    Widget->NativeOnMouseEnter(FGeometry(), FPointerEvent());
    Widget->NativeOnMouseLeave(FPointerEvent());
    // One entry for each hover change, in order, with the id of the marker the widget shows.
    const TArray<TPair<bool, uint32>> EnterLeave{{true, Marker.Handle.Id}, {false, Marker.Handle.Id}};
    EXPECT_EQ(First->Highlights, EnterLeave);
    EXPECT_EQ(Second->Highlights, EnterLeave);

    // Torn down and attached again: still one call per hover change.
    Widget->Teardown();
    // No feature is attached now, so this hover reaches none and First keeps its 2 entries from
    // before.
    Widget->NativeOnMouseEnter(FGeometry(), FPointerEvent());
    EXPECT_EQ(First->Highlights.Num(), 2);
    Widget->InitializeFromMarker(Marker, Manager);
    // Cleared so that only calls after the second attach count. A hover binding left over from the
    // first attach would show up as a second entry.
    First->Highlights.Reset();
    Widget->NativeOnMouseEnter(FGeometry(), FPointerEvent());
    EXPECT_EQ(First->Highlights, (TArray<TPair<bool, uint32>>{{true, Marker.Handle.Id}}));

    TArray<uint32> Clicked;
    // Clicked is a local captured by reference, so the widget must not announce clicks after this
    // test body ends.
    Widget->OnMarkerClicked.AddLambda([&Clicked](const FRZ_MapMarker& Live) { Clicked.Add(Live.Handle.Id); });
    // The click is announced but reported as unhandled, so Slate can go on offering it to the
    // widgets above this one.
    EXPECT_FALSE(Widget->NativeOnMouseButtonDown(FGeometry(), FPointerEvent()).IsEventHandled());
    EXPECT_EQ(Clicked, (TArray<uint32>{Marker.Handle.Id}));
}

TEST_F(FMarkerWidgetTest, GetMarkerAnswersADefaultMarkerOnceTheMarkerIsRemoved)
{
    const FRZ_MapMarker Marker = AddMarker(TEXT("Removed"), {{URZTestWidgetFeature::StaticClass()}});
    Widget->InitializeFromMarker(Marker, Manager);
    EXPECT_EQ(Widget->GetMarker().Handle, Marker.Handle);
    // Only the manager is told to remove the marker; the test does not tear the widget down.
    // GetMarker must therefore follow the manager instead of returning what was passed to
    // InitializeFromMarker.
    ASSERT_TRUE(Manager->RemoveMarker(Marker.Handle));
    const FRZ_MapMarker Gone = Widget->GetMarker();
    // There is no null to test for, so a caller recognises a removed marker by the handle id 0.
    EXPECT_EQ(Gone.Handle.Id, 0u);
    EXPECT_TRUE(Gone.Features.IsEmpty());
}
} // namespace
