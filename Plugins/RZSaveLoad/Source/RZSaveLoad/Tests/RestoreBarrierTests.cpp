#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "SaveLevelStreamingSupport.h"
#include "SaveTestSupport.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;
using namespace SaveLevelStreamingSupport;

// A world with one location streamed in as a level instance through the engine.
class FRestoreBarrierTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        Content = MakeUnique<FScopedLevelContent>();
        ASSERT_TRUE(Content->WriteLevel(TEXT("Maps/BarrierCamp"), TEXT(R"({ "Actors": [] })")));
        Barrier = GetWorld()->GetSubsystem<URZ_RestoreBarrierSubsystem>();
        ASSERT_NE(Barrier, nullptr);
        Location = StreamLevelInstance(Loop, TEXT("BarrierCamp"), TEXT("BarrierLocation"));
        ASSERT_NE(Location, nullptr);
        Barrier->OnLevelRestored.AddLambda([this](ULevel* Level) { Raised.Add(Level); });
    }
    void TearDown() override
    {
        FSaveEngineTest::TearDown();
        Content = nullptr;
    }
    ULevel* Level() const { return Location->GetLoadedLevel(); }

    TUniquePtr<FScopedLevelContent> Content;
    URZ_RestoreBarrierSubsystem* Barrier = nullptr;
    ULevelStreamingDynamic* Location = nullptr;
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

TEST_F(FRestoreBarrierTest, ALevelInstanceRegisteredBeforeItLoadedWaitsForItsMark)
{
    // The location system registers an instance as soon as it asks for it, before the level exists.
    ULevelStreamingDynamic* Next = RequestLevelInstance(GetWorld(), TEXT("BarrierCamp"), TEXT("BarrierNext"));
    ASSERT_NE(Next, nullptr);
    Barrier->RegisterPendingLevel(Next);
    EXPECT_EQ(Barrier->GetRestoreState(Next), ERZ_LevelRestoreState::Pending);
    ASSERT_TRUE(TickUntil(Loop, [&] { return Next->IsLevelVisible(); }));

    EXPECT_FALSE(Barrier->IsReady(Next->GetLoadedLevel()));
    // Other levels are not held back by it.
    EXPECT_TRUE(Barrier->IsReady(Level()));
    Barrier->MarkLevelRestored(Next, true);
    EXPECT_TRUE(Barrier->IsReady(Next->GetLoadedLevel()));
    ASSERT_EQ(Raised.Num(), 1);
    EXPECT_EQ(Raised[0], Next->GetLoadedLevel());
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
    ULevelStreamingDynamic* Foreign = RequestLevelInstance(Other, TEXT("BarrierCamp"), TEXT("ForeignLevel"));
    ASSERT_NE(Foreign, nullptr);
    for (int32 Frame = 0; Frame < 4 && !Foreign->IsLevelVisible(); ++Frame) Other->Tick(LEVELTICK_All, 1.0f / 30.0f);
    ASSERT_NE(Foreign->GetLoadedLevel(), nullptr);
    Barrier->RegisterPendingLevel(Foreign);
    EXPECT_FALSE(Barrier->GetRestoreState(Foreign).IsSet());
    EXPECT_FALSE(Barrier->IsReady(Foreign->GetLoadedLevel()));
    EXPECT_FALSE(Barrier->IsReady(Other->PersistentLevel));
    Other->DestroyWorld(false);
}

TEST_F(FRestoreBarrierTest, EntriesOfStreamedOutLevelsAreDroppedAtTheNextRegistration)
{
    Barrier->RegisterPendingLevel(Location);
    ULevel* OldLevel = Level();
    Location->SetIsRequestingUnloadAndRemoval(true);
    ASSERT_TRUE(TickUntil(Loop, [&] { return !GetWorld()->GetStreamingLevels().Contains(Location); }));
    // The unloaded level is no longer valid, so nothing may rely on it.
    EXPECT_FALSE(Barrier->IsReady(OldLevel));

    // Once the engine has let go of the streaming object, its entry goes at the next registration.
    const TWeakObjectPtr<ULevelStreamingDynamic> Gone(Location);
    CollectGarbage();
    ASSERT_FALSE(Gone.IsValid());
    ULevelStreamingDynamic* Next = StreamLevelInstance(Loop, TEXT("BarrierCamp"), TEXT("BarrierLocation"));
    ASSERT_NE(Next, nullptr);
    Barrier->RegisterPendingLevel(Next);
    EXPECT_EQ(Barrier->LevelRestoreStates.Num(), 1);
    EXPECT_FALSE(Barrier->IsReady(Next->GetLoadedLevel()));
}

TEST_F(FRestoreBarrierTest, ARemovedLevelIsForgottenWhateverItsState)
{
    const ERZ_LevelRestoreState States[] = {ERZ_LevelRestoreState::Pending, ERZ_LevelRestoreState::Failed};
    for (const ERZ_LevelRestoreState State : States)
    {
        SCOPED_TRACE(static_cast<int>(State));
        Barrier->RegisterPendingLevel(Location);
        if (State == ERZ_LevelRestoreState::Failed) Barrier->MarkLevelRestored(Location, false);
        ASSERT_EQ(Barrier->GetRestoreState(Location), State);
        ASSERT_FALSE(Barrier->IsReady(Level()));

        Barrier->OnLevelRemoved(Location);
        EXPECT_FALSE(Barrier->GetRestoreState(Location).IsSet());
        EXPECT_TRUE(Barrier->IsReady(Level()));
    }
    // A mark after the removal has no entry to change.
    Barrier->MarkLevelRestored(Location, false);
    EXPECT_TRUE(Barrier->IsReady(Level()));
    Barrier->OnLevelRemoved(nullptr);
}
