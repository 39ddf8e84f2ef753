/*
 * Runs cheat extensions in a real game world, from the creation of a player's cheat manager to
 * console commands that reach the extension. The classes declared here register through their
 * default objects, so they take part in every test of the program and not just in the one that
 * names them. The tests count instances by exact class, because a derived extension also is an
 * instance of its bases. The later tests put a class into the states a reload can leave behind and
 * check that no extra instance appears.
 */
#include "RZ_CheatManagerExtension.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A system's cheats: declared on a subclass, reached from the console.
class URZTestDigCheats : public URZ_CheatManagerExtension
{
    DECLARE_CLASS(URZTestDigCheats, URZ_CheatManagerExtension)

public:
    int32 Depth = 0;
    FString Where;
    void RZDig(int32 InDepth, const FString& InWhere)
    {
        // Adds up while Where is overwritten, so a test can tell a repeated call from a single
        // one.
        Depth += InDepth;
        Where = InWhere;
    }
};
// FUNC_Exec makes the function reachable from the console. InWhere falls back to Garden when the
// command leaves it out; InDepth has no such default.
IMPLEMENT_CLASS(URZTestDigCheats)
    .Function("RZDig", &ThisClass::RZDig, FUNC_Exec, {"InDepth", {"InWhere", "Garden"}});

// A shared base for other cheats; never instanced itself.
class URZTestAbstractCheats : public URZ_CheatManagerExtension
{
    DECLARE_CLASS(URZTestAbstractCheats, URZ_CheatManagerExtension)
};
// The abstract flag belongs to this class alone, so URZTestFishCheats below is still instanced.
IMPLEMENT_CLASS(URZTestAbstractCheats)
    .Abstract();

class URZTestFishCheats : public URZTestAbstractCheats
{
    DECLARE_CLASS(URZTestFishCheats, URZTestAbstractCheats)

public:
    int32 Fish = 0;
    void RZFish() { ++Fish; }
};
IMPLEMENT_CLASS(URZTestFishCheats)
    .Function("RZFish", &ThisClass::RZFish, FUNC_Exec);

class FRZCheatManagerExtensionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CheatMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("CheatMap")));
        World->BeginPlay();
    }
    void TearDown() override
    {
        // The world is destroyed before the collection, so that its controllers and their cheat
        // managers can go with it and do not reach the next test.
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }
    APlayerController* MakeCheatingController()
    {
        APlayerController* PC = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        // Passing true forces the cheat manager into being, whatever the game mode would allow.
        if (PC) PC->AddCheats(true);
        return PC;
    }
    static int32 CountOfExactly(const UCheatManager* CheatManager, const UClass* Class)
    {
        int32 Count = 0;
        for (UCheatManagerExtension* Extension : CheatManager->CheatManagerExtensions)
        {
            // IsA would count a URZTestFishCheats as a URZ_CheatManagerExtension as well, and the
            // expected count of one for the base would fail.
            if (Extension && Extension->GetClass() == Class) ++Count;
        }
        return Count;
    }

    UWorld* World = nullptr;
};

TEST_F(FRZCheatManagerExtensionTest, EveryCheatManagerGetsOneInstanceOfEachExtensionClass)
{
    // Controllers that get their cheat manager one after another, also after the classes have loaded.
    for (int32 Round = 0; Round < 2; ++Round)
    {
        APlayerController* PC = MakeCheatingController();
        ASSERT_NE(PC, nullptr);
        ASSERT_NE(PC->CheatManager, nullptr);
        UCheatManager* CheatManager = PC->CheatManager;
        EXPECT_EQ(CountOfExactly(CheatManager, URZ_CheatManagerExtension::StaticClass()), 1) << Round;
        EXPECT_EQ(CountOfExactly(CheatManager, URZTestDigCheats::StaticClass()), 1) << Round;
        EXPECT_EQ(CountOfExactly(CheatManager, URZTestFishCheats::StaticClass()), 1) << Round;
        EXPECT_EQ(CountOfExactly(CheatManager, URZTestAbstractCheats::StaticClass()), 0) << Round;
        // The four are the base, URZTestDigCheats, URZTestFishCheats and URZTestReloadedCheats,
        // which is declared further down. Another concrete extension class in this program raises
        // the number.
        EXPECT_EQ(CheatManager->CheatManagerExtensions.Num(), 4) << Round;
        for (UCheatManagerExtension* Extension : CheatManager->CheatManagerExtensions)
        {
            ASSERT_NE(Extension, nullptr);
            // The cheat manager is the outer, which ties the extension to one player.
            EXPECT_EQ(Extension->GetOuter(), CheatManager);
            EXPECT_FALSE(Extension->HasAnyFlags(RF_ClassDefaultObject));
            EXPECT_EQ(Extension->GetPlayerController(), PC);
        }
    }
}

TEST_F(FRZCheatManagerExtensionTest, ConsoleReachesTheExtensionsExecFunctions)
{
    APlayerController* PC = MakeCheatingController();
    ASSERT_NE(PC, nullptr);
    auto* Dig = Cast<URZTestDigCheats>(PC->CheatManager->FindCheatManagerExtension(URZTestDigCheats::StaticClass()));
    auto* Fish = Cast<URZTestFishCheats>(PC->CheatManager->FindCheatManagerExtension(URZTestFishCheats::StaticClass()));
    ASSERT_NE(Dig, nullptr);
    ASSERT_NE(Fish, nullptr);

    PC->ConsoleCommand(TEXT("RZDig 3 Cave"), false);
    EXPECT_EQ(Dig->Depth, 3);
    EXPECT_EQ(Dig->Where, FString(TEXT("Cave")));
    // Depth goes from 3 to 3 + 2 = 5, which shows that the same instance answered. Where goes from
    // Cave back to Garden, so the default is applied anew and the last value is not kept.
    PC->ConsoleCommand(TEXT("RZDig 2"), false);
    EXPECT_EQ(Dig->Depth, 5);
    EXPECT_EQ(Dig->Where, FString(TEXT("Garden")));
    PC->ConsoleCommand(TEXT("RZFish"), false);
    EXPECT_EQ(Fish->Fish, 1);

    // Another player's cheats are its own.
    APlayerController* Other = MakeCheatingController();
    Other->ConsoleCommand(TEXT("RZFish"), false);
    // Still 1 after the other player's command, while that player's own instance also counts 1.
    EXPECT_EQ(Fish->Fish, 1);
    EXPECT_EQ(Cast<URZTestFishCheats>(Other->CheatManager->FindCheatManagerExtension(URZTestFishCheats::StaticClass()))->Fish, 1);
}

// A class whose default object a reload replaces: the old default object's registration is stale
// and must neither add instances nor outlive it.
class URZTestReloadedCheats : public URZ_CheatManagerExtension
{
    DECLARE_CLASS(URZTestReloadedCheats, URZ_CheatManagerExtension)
};
IMPLEMENT_CLASS(URZTestReloadedCheats);

TEST_F(FRZCheatManagerExtensionTest, AStaleDefaultObjectAddsNoSecondInstanceAndUnregistersWhenDestroyed)
{
    APlayerController* Before = MakeCheatingController();
    ASSERT_NE(Before, nullptr);
    ASSERT_EQ(CountOfExactly(Before->CheatManager, URZTestReloadedCheats::StaticClass()), 1);

    // A second default object of the same class (what a reload that keeps the class leaves behind)
    // registers at construction; its handler runs at once for the existing cheat manager.
    URZTestReloadedCheats* Stale =
        NewObject<URZTestReloadedCheats>(GetTransientPackage(), URZTestReloadedCheats::StaticClass(), NAME_None, RF_ClassDefaultObject);
    ASSERT_NE(Stale, nullptr);
    // AddInstanceTo turns Stale away because the class names another object as its default. The
    // instance already held would stop a second one as well.
    EXPECT_EQ(CountOfExactly(Before->CheatManager, URZTestReloadedCheats::StaticClass()), 1);
    APlayerController* During = MakeCheatingController();
    // Here both registrations see a new cheat manager, and only the one of the class's current
    // default object adds an instance.
    EXPECT_EQ(CountOfExactly(During->CheatManager, URZTestReloadedCheats::StaticClass()), 1);

    // Destroyed, it takes its registration away: later cheat managers still get exactly one.
    Stale->MarkAsGarbage();
    // Marking only makes the object collectable; the collection runs BeginDestroy, which removes
    // the registration.
    CollectGarbage();
    APlayerController* After = MakeCheatingController();
    // The one instance comes from the class's own default object, whose registration is separate
    // from the one removed.
    EXPECT_EQ(CountOfExactly(After->CheatManager, URZTestReloadedCheats::StaticClass()), 1);
    EXPECT_EQ(CountOfExactly(After->CheatManager, URZTestDigCheats::StaticClass()), 1);
}

TEST_F(FRZCheatManagerExtensionTest, AClassWithANewerVersionIsNotInstanced)
{
    UClass* Class = URZTestReloadedCheats::StaticClass();
    Class->ClassFlags |= CLASS_NewerVersionExists;
    APlayerController* PC = MakeCheatingController();
    // Cleared before the first assertion, because a failing ASSERT leaves the test at once and the
    // flag sits on a class object shared with the other tests.
    Class->ClassFlags &= ~CLASS_NewerVersionExists;
    ASSERT_NE(PC, nullptr);
    EXPECT_EQ(CountOfExactly(PC->CheatManager, Class), 0);
    // The flag holds back its own class only; other extensions are still added.
    EXPECT_EQ(CountOfExactly(PC->CheatManager, URZTestDigCheats::StaticClass()), 1);
}
