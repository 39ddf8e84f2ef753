#include "Engine/Level.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_StreamingLevel.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

class FRestoreBarrierTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        Barrier = GetWorld()->GetSubsystem<URZ_RestoreBarrierSubsystem>();
        ASSERT_NE(Barrier, nullptr);
        Location = URZ_StreamingLevel::AddToWorld(GetWorld(), TEXT("BarrierLocation"), true);
        ASSERT_NE(Location, nullptr);
        Barrier->OnLevelRestored.AddLambda([this](ULevel* Level) { Raised.Add(Level); });
    }
    ULevel* Level() const { return Location->GetLoadedLevel(); }

    URZ_RestoreBarrierSubsystem* Barrier = nullptr;
    URZ_StreamingLevel* Location = nullptr;
    TArray<ULevel*> Raised;
};

TEST_F(FRestoreBarrierTest, ALevelIsReadyOnlyOnceItsRestoreSucceeded)
{
    EXPECT_TRUE(Barrier->IsReady(Level()));
    EXPECT_TRUE(Barrier->IsReady(GetWorld()->PersistentLevel));

    Barrier->RegisterPendingLevel(Location);
    EXPECT_FALSE(Barrier->IsReady(Level()));
    EXPECT_TRUE(Raised.IsEmpty());

    Barrier->MarkLevelRestored(Location, true);
    EXPECT_TRUE(Barrier->IsReady(Level()));
    ASSERT_EQ(Raised.Num(), 1);
    EXPECT_EQ(Raised[0], Level());

    // A second mark of an entry that is no longer pending changes nothing and raises nothing.
    Barrier->MarkLevelRestored(Location, false);
    EXPECT_TRUE(Barrier->IsReady(Level()));
    EXPECT_EQ(Raised.Num(), 1);
}

TEST_F(FRestoreBarrierTest, AFailedRestoreStaysNotReadyUntilRegisteredAgain)
{
    Barrier->RegisterPendingLevel(Location);
    Barrier->MarkLevelRestored(Location, false);
    EXPECT_FALSE(Barrier->IsReady(Level()));
    EXPECT_EQ(Barrier->GetRestoreState(Location), ERZ_LevelRestoreState::Failed);
    Barrier->MarkLevelRestored(Location, true);
    EXPECT_FALSE(Barrier->IsReady(Level()));
    EXPECT_EQ(Raised.Num(), 1);

    Barrier->RegisterPendingLevel(Location);
    EXPECT_EQ(Barrier->GetRestoreState(Location), ERZ_LevelRestoreState::Pending);
    Barrier->MarkLevelRestored(Location, true);
    EXPECT_TRUE(Barrier->IsReady(Level()));
    EXPECT_EQ(Raised.Num(), 2);
}

TEST_F(FRestoreBarrierTest, UnknownLevelsAndLevelsOfOtherWorldsAreHandledQuietly)
{
    // Marks without a registration and registrations of nothing change nothing.
    Barrier->MarkLevelRestored(Location, true);
    Barrier->MarkLevelRestored(nullptr, true);
    Barrier->RegisterPendingLevel(nullptr);
    EXPECT_TRUE(Raised.IsEmpty());
    EXPECT_FALSE(Barrier->GetRestoreState(Location).IsSet());
    EXPECT_FALSE(Barrier->IsReady(nullptr));

    // A level of another world is never ready here and cannot be registered here.
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, TEXT("BarrierOtherWorld"));
    ASSERT_NE(Other, nullptr);
    URZ_StreamingLevel* Foreign = URZ_StreamingLevel::AddToWorld(Other, TEXT("ForeignLevel"), true);
    Barrier->RegisterPendingLevel(Foreign);
    EXPECT_FALSE(Barrier->GetRestoreState(Foreign).IsSet());
    EXPECT_FALSE(Barrier->IsReady(Foreign->GetLoadedLevel()));
    EXPECT_FALSE(Barrier->IsReady(Other->PersistentLevel));
    Other->DestroyWorld(false);
}

TEST_F(FRestoreBarrierTest, EntriesOfVanishedLevelsAreDroppedAtTheNextRegistration)
{
    Barrier->RegisterPendingLevel(Location);
    Location->MarkAsGarbage();
    EXPECT_TRUE(Barrier->IsReady(Level()));
    URZ_StreamingLevel* Next = URZ_StreamingLevel::AddToWorld(GetWorld(), TEXT("BarrierNext"), true);
    Barrier->RegisterPendingLevel(Next);
    EXPECT_EQ(Barrier->LevelRestoreStates.Num(), 1);
    EXPECT_FALSE(Barrier->IsReady(Next->GetLoadedLevel()));
}
