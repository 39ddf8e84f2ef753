// A state reader's view of a material parameter collection's scalar in the player's world.

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Materials/MaterialParameterCollection.h"
#include "RZ_ConsoleMaterialState.h"
#include "RZ_ConsoleStateBuilder.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Gives each test a playing world with a player, a collection and a reader context. The members
// are raw pointers that do not keep their objects alive, so no test may collect garbage before
// TearDown.
class FTwMaterialStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("MaterialStateMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("MaterialStateMap")));
        World->BeginPlay();
        Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        ASSERT_NE(Player, nullptr);
        Collection = NewObject<UMaterialParameterCollection>();
        // One ordinary default and one that is not a number, so that both outcomes for a default
        // can be read from the same collection.
        Collection->ScalarParameters = {{TEXT("Glow"), 0.5f}, {TEXT("Broken"), std::numeric_limits<float>::quiet_NaN()}};
        Context = NewObject<URZ_ConsoleStateContext>();
        Context->Player = Player;
    }
    void TearDown() override
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }
    // Clears the shared context before each read. Without the reset of DefaultValue, the "0.5"
    // left by Glow could pass for an answer about Broken.
    void Read(FName Parameter, UMaterialParameterCollection* From)
    {
        Context->Prepare(TEXT("No state was returned by the reader."));
        Context->DefaultValue.Reset();
        URZ_ConsoleMaterialState::ReadScalar(Context, From, Parameter);
    }

    UWorld* World = nullptr;
    APlayerController* Player = nullptr;
    UMaterialParameterCollection* Collection = nullptr;
    URZ_ConsoleStateContext* Context = nullptr;
};
} // namespace

TEST_F(FTwMaterialStateTest, TheWorldsValueIsReportedWithTheCollectionsDefault)
{
    // The world has set no value of its own yet, so the collection's default is also the current
    // value.
    Read(TEXT("Glow"), Collection);
    EXPECT_TRUE(Context->bHasValue);
    EXPECT_EQ(Context->ReportedKind, ERZ_ConsoleStateKind::Number);
    EXPECT_EQ(Context->Value, TEXT("0.5"));
    EXPECT_EQ(Context->DefaultValue, TOptional<FString>(FString(TEXT("0.5"))));

    // Changes the value for this world only: the next read gives "2.0", with its decimal, while
    // the default stays "0.5".
    ASSERT_TRUE(Collection->SetWorldScalarValue(World, TEXT("Glow"), 2.0f));
    Read(TEXT("Glow"), Collection);
    EXPECT_EQ(Context->Value, TEXT("2.0"));
    EXPECT_EQ(Context->DefaultValue, TOptional<FString>(FString(TEXT("0.5"))));

    // A current value that is not a number has no value; a default that is not one reports none.
    ASSERT_TRUE(Collection->SetWorldScalarValue(World, TEXT("Glow"), std::numeric_limits<float>::quiet_NaN()));
    Read(TEXT("Glow"), Collection);
    EXPECT_FALSE(Context->bHasValue);
    Read(TEXT("Broken"), Collection);
    EXPECT_FALSE(Context->DefaultValue.IsSet());
}

TEST_F(FTwMaterialStateTest, WhatCannotBeReadIsUnavailableWithItsReason)
{
    struct FCase
    {
        FName Parameter;
        bool bCollection;
        bool bPlayer;
        // A refused read gives its reason through Value, with bHasValue left false.
        const TCHAR* Reason;
    };
    const FCase Cases[] = {
        {TEXT("Glow"), false, true, TEXT("No loaded material collection or world.")},
        {TEXT("Glow"), true, false, TEXT("No loaded material collection or world.")},
        {TEXT("Missing"), true, true, TEXT("The material collection has no matching scalar.")},
    };
    for (const FCase& Case : Cases)
    {
        // Set before each read, because Read does not touch the player and the second case leaves
        // it null.
        Context->Player = Case.bPlayer ? Player : nullptr;
        Read(Case.Parameter, Case.bCollection ? Collection : nullptr);
        EXPECT_FALSE(Context->bHasValue) << Case.Reason;
        // An exact match also shows that the reader replaced the placeholder text given to
        // Prepare.
        EXPECT_EQ(Context->Value, Case.Reason);
    }
    // With no context there is nowhere to report to, so the call only has to return without
    // failing.
    URZ_ConsoleMaterialState::ReadScalar(nullptr, Collection, TEXT("Glow"));
}

namespace
{
// Written as a script writes it: the class name loses its leading U, and null stands in the
// collection's place.
const FScriptReachEntry MaterialReach[] = {
    {"URZ_ConsoleStateContext", "RZ_ConsoleMaterialState::ReadScalar(Self, null, FName(\"Glow\"));"},
};
}

TEST(ConsoleMaterialStateScripts, ScriptReadersReachReadScalar)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("MaterialReach"), MaterialReach));
}
