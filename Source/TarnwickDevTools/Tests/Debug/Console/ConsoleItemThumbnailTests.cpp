// The console's item thumbnail: an option's own icon at once, otherwise the item's widget icon after
// the user rests on the option, loaded in the background; waits and loads for options left behind
// are cancelled and a late load changes nothing.

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "Debug/Console/Widgets/RZ_ConsoleItemThumbnail.h"
#include "Engine/AssetManager.h"
#include "Engine/Texture2D.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Drives one thumbnail widget by hand: its delay passes only when a test ticks the core ticker,
// and its loads end only when the game thread's queued tasks are run. The usual path is to set an
// option, Tick past the delay so that the load starts, then Finish so that it completes, and to
// compare the brush and the recorded loads after each step. The fixture's loader hook answers
// those loads with the item classes declared here and notes each name it is asked for.
const TCHAR* const AcornIconPath = TEXT("/Game/TwItemThumbIcons/Acorn.Acorn");
}

// An item whose widget appearance shows the acorn icon.
class UTwThumbAcornItem : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UTwThumbAcornItem, URZ_InventoryItemDefinition)

public:
    UTwThumbAcornItem()
    {
        URZ_InventoryFragment_WidgetAppearance* Appearance = CreateDefaultSubobject<URZ_InventoryFragment_WidgetAppearance>(TEXT("Appearance"));
        // Only the path is stored here. The fixture creates the texture at that same path, so the
        // two must stay in step.
        Appearance->Icon = TSoftObjectPtr<UObject>(FSoftObjectPath(AcornIconPath));
        Fragments.Add(Appearance);
    }
};
IMPLEMENT_CLASS(UTwThumbAcornItem);

// An item without a widget appearance.
class UTwThumbPlainItem : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UTwThumbPlainItem, URZ_InventoryItemDefinition)

public:
    UTwThumbPlainItem() = default;
};
IMPLEMENT_CLASS(UTwThumbPlainItem);

namespace
{
// An asset manager and a loader for "/Game/TwItemThumbs<N>/<Name>.<Name>": "Acorn" and "Plain" are the
// item classes above, "Picture" a texture (no class), anything else is missing. It counts its loads.
class FConsoleItemThumbnail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the install, which makes the check true; TearDown uninstalls the manager
        // only if this fixture brought it in.
        bInstalled = !UAssetManager::IsInitialized();
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        // The hook captures this fixture, so TearDown has to remove it before the fixture is gone.
        Hook = AddAssetLoaderHook([this](UClass*, const FString& Path) -> UObject* { return Load(Path); });
        // The acorn's icon stays in memory, so showing it is immediate.
        static UTexture2D* const Icon = [] {
            UTexture2D* Made = NewObject<UTexture2D>(CreatePackage(TEXT("/Game/TwItemThumbIcons/Acorn")), TEXT("Acorn"));
            // The root reference is never given back, because the static pointer serves every
            // later test in the process and has to outlive their garbage collections.
            Made->AddToRoot();
            return Made;
        }();
        AcornIcon = Icon;
        OwnIcon = UTexture2D::CreateTransient(2, 2);
        // A plain member pointer does not keep an object alive, so the icon and the widget are
        // rooted until TearDown.
        OwnIcon->AddToRoot();
        static int32 Folders = 0;
        // Each test gets a folder of its own, TwItemThumbs1, then TwItemThumbs2, so an object
        // loaded by an earlier test cannot answer for this one.
        Base = FString::Printf(TEXT("/Game/TwItemThumbs%d/"), ++Folders);
        Thumbnail = NewObject<URZ_ConsoleItemThumbnail>(GetTransientPackage());
        Thumbnail->AddToRoot();
    }
    void TearDown() override
    {
        // The last test collects its widget and leaves null here.
        if (Thumbnail) Thumbnail->RemoveFromRoot();
        // Runs what is still queued while the hook and the fixture's members exist, since a load
        // writes to Loads.
        Finish();
        OwnIcon->RemoveFromRoot();
        RemoveAssetLoaderHook(Hook);
        if (bInstalled) UAssetManager::UninstallAssetManager();
    }

    // For "/Game/TwItemThumbs3/Acorn.Acorn" the split gives the package
    // "/Game/TwItemThumbs3/Acorn" and the name "Acorn". Paths outside this test's folder are left
    // alone and not counted.
    UObject* Load(const FString& Path)
    {
        FString Package;
        FString Name;
        if (!Path.StartsWith(Base) || !Path.Split(TEXT("."), &Package, &Name)) return nullptr;
        // Noted before the name is looked up, so a failed load of "Missing" counts too.
        Loads.Add(Name);
        if (Name == TEXT("Acorn")) return UTwThumbAcornItem::StaticClass();
        if (Name == TEXT("Plain")) return UTwThumbPlainItem::StaticClass();
        if (Name == TEXT("Picture")) return NewObject<UTexture2D>(CreatePackage(*Package), *Name);
        return nullptr;
    }
    FRZ_ConsoleOption Option(const TCHAR* Asset, UObject* Icon = nullptr) const
    {
        FRZ_ConsoleOption Made;
        Made.Value = Asset;
        // An empty name leaves the path null, which stands for an option without an asset.
        if (*Asset) Made.AssetPath = FSoftObjectPath(Base + Asset + TEXT(".") + Asset);
        if (Icon) Made.Icon = Icon;
        return Made;
    }
    static void Tick(float Seconds) { FTSTicker::GetCoreTicker().Tick(Seconds); }
    static void Finish() { FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread); }
    // Long enough for any wait to end and any load to complete.
    static void Rest()
    {
        // 0.2 s is more than the 0.15 s delay. The second round ends a wait or load that the first
        // one may have set off.
        Tick(0.2f);
        Finish();
        Tick(0.2f);
        Finish();
    }

    bool bInstalled = false;
    int32 Hook = 0;
    FString Base;
    UTexture2D* AcornIcon = nullptr;
    UTexture2D* OwnIcon = nullptr;
    URZ_ConsoleItemThumbnail* Thumbnail = nullptr;
    // Asset names in the order they were asked for, with repeats kept so that a second load of the
    // same item shows.
    TArray<FString> Loads;
};
}

TEST_F(FConsoleItemThumbnail, AnOptionWithoutAnIconShowsItsItemsIconAfterTheDelay)
{
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    EXPECT_EQ(Thumbnail->GetBrushResource(), nullptr);
    EXPECT_TRUE(Thumbnail->IsWaitingToLoad());
    Tick(0.1f);
    Finish();
    EXPECT_TRUE(Loads.IsEmpty()) << "nothing loads before 0.15 s";
    // 0.1 + 0.1 = 0.2 s passes the delay. The load has started but cannot complete until Finish
    // runs the queued tasks.
    Tick(0.1f);
    EXPECT_FALSE(Thumbnail->IsWaitingToLoad());
    EXPECT_TRUE(Thumbnail->IsLoadingItem());
    Finish();
    EXPECT_EQ(Loads, TArray<FString>{TEXT("Acorn")});
    EXPECT_FALSE(Thumbnail->IsLoadingItem());
    EXPECT_EQ(Thumbnail->GetBrushResource(), AcornIcon);
    EXPECT_TRUE(Thumbnail->DrawsImage());
}

TEST_F(FConsoleItemThumbnail, AnOptionWithItsOwnIconIsNeverLoaded)
{
    Thumbnail->SetOption(Option(TEXT("Acorn"), OwnIcon));
    EXPECT_EQ(Thumbnail->GetBrushResource(), OwnIcon);
    EXPECT_FALSE(Thumbnail->IsWaitingToLoad());
    // Waits past the delay, so a load that was merely postponed would show up in Loads.
    Rest();
    EXPECT_TRUE(Loads.IsEmpty());
    EXPECT_EQ(Thumbnail->GetBrushResource(), OwnIcon);
}

TEST_F(FConsoleItemThumbnail, HighlightingTheSameOptionAgainDoesNotRestartItsWait)
{
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    Tick(0.1f);
    // Had this restarted the wait, the next tick would bring it to only 0.1 s and no load would be
    // running.
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    Tick(0.1f);
    EXPECT_TRUE(Thumbnail->IsLoadingItem()) << "the first wait ran on";
    Finish();
    // Set again after the load: the option has no icon of its own, yet this must neither clear the
    // loaded one nor ask for it again.
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    Rest();
    EXPECT_EQ(Loads, TArray<FString>{TEXT("Acorn")}) << "one load in all";
    EXPECT_EQ(Thumbnail->GetBrushResource(), AcornIcon) << "the item's icon stays";
}

TEST_F(FConsoleItemThumbnail, MovingOnWithinTheDelayStartsNoLoadForTheOptionLeft)
{
    Thumbnail->SetOption(Option(TEXT("Plain")));
    Tick(0.1f);
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    // 0.2 s since Plain but only 0.1 s since Acorn: Plain's wait is gone and Acorn's did not
    // inherit its time.
    Tick(0.1f);
    Finish();
    EXPECT_TRUE(Loads.IsEmpty());
    Rest();
    EXPECT_EQ(Loads, TArray<FString>{TEXT("Acorn")});
    EXPECT_EQ(Thumbnail->GetBrushResource(), AcornIcon);
}

TEST_F(FConsoleItemThumbnail, MovingAwayWhileALoadRunsCancelsItAndALateEndChangesNothing)
{
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    // One tick past the delay without Finish leaves the load under way.
    Tick(0.2f);
    ASSERT_TRUE(Thumbnail->IsLoadingItem());
    // This option brings its own icon, so it starts no load that could hide whether the first was
    // cancelled.
    Thumbnail->SetOption(Option(TEXT("Other"), OwnIcon));
    EXPECT_FALSE(Thumbnail->IsLoadingItem());
    Rest();
    EXPECT_EQ(Thumbnail->GetBrushResource(), OwnIcon);
    EXPECT_EQ(Thumbnail->GetCurrentAssetPath(), FSoftObjectPath(Base + TEXT("Other.Other")));
}

TEST_F(FConsoleItemThumbnail, AnAssetThatIsNoItemWithAnAppearanceLeavesTheImageAsItWas)
{
    // Three ways to have no icon: an item class without the appearance, a loaded object that is no
    // class, and a load that returns null.
    for (const TCHAR* Asset : {TEXT("Plain"), TEXT("Picture"), TEXT("Missing")})
    {
        SCOPED_TRACE(Asset);
        Thumbnail->SetOption(Option(Asset));
        Rest();
        EXPECT_EQ(Thumbnail->GetBrushResource(), nullptr);
        EXPECT_FALSE(Thumbnail->DrawsImage());
        EXPECT_FALSE(Thumbnail->IsLoadingItem());
    }
    EXPECT_EQ(Loads, (TArray<FString>{TEXT("Plain"), TEXT("Picture"), TEXT("Missing")})) << "each is asked for once";
}

TEST_F(FConsoleItemThumbnail, AnOptionWithoutAnAssetShowsItsIconAndStartsNothing)
{
    Thumbnail->SetOption(Option(TEXT(""), OwnIcon));
    EXPECT_EQ(Thumbnail->GetBrushResource(), OwnIcon);
    // The path is null both times, so a check for an unchanged path alone would wrongly keep the
    // first icon.
    Thumbnail->SetOption(Option(TEXT("")));
    EXPECT_EQ(Thumbnail->GetBrushResource(), nullptr) << "the same (empty) asset still shows the option's icon";
    EXPECT_FALSE(Thumbnail->IsWaitingToLoad());
    Rest();
    EXPECT_TRUE(Loads.IsEmpty());
}

TEST_F(FConsoleItemThumbnail, ReleasingOrDestroyingTheWidgetCancelsItsWaitAndLoad)
{
    // Counted first, as the core ticker may hold entries that are not the widget's.
    const int32 Tickers = FTSTicker::GetCoreTicker().Num();
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), Tickers + 1);
    Thumbnail->ReleaseSlateResources(true);
    EXPECT_FALSE(Thumbnail->IsWaitingToLoad());
    // The path is forgotten on release; otherwise the same option set later would count as
    // unchanged and never load.
    EXPECT_TRUE(Thumbnail->GetCurrentAssetPath().IsNull());
    Rest();
    EXPECT_TRUE(Loads.IsEmpty());

    // Released while loading: the same option later starts afresh.
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    Tick(0.2f);
    ASSERT_TRUE(Thumbnail->IsLoadingItem());
    Thumbnail->ReleaseSlateResources(true);
    Finish();
    EXPECT_EQ(Thumbnail->GetBrushResource(), nullptr);
    Thumbnail->SetOption(Option(TEXT("Acorn")));
    EXPECT_TRUE(Thumbnail->IsWaitingToLoad());

    // Collected while it waits: its wait goes with it.
    Thumbnail->RemoveFromRoot();
    // Cleared so that TearDown does not touch the collected widget.
    Thumbnail = nullptr;
    CollectGarbage();
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), Tickers);
    // Ticks past the delay once more, when a callback left behind would fire on the destroyed
    // widget.
    Rest();
}
