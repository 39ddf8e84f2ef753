/*
 * Defines small world and game-instance subsystems that record their lifecycle calls in counters
 * and flags, then checks when the engine creates, starts, ticks and deinitialises them. The world
 * tests share one path: CreateWorld, InitWorld, look up the subsystem, drive the world,
 * DestroyWorld. Deinitialisation is noted in a log shared by the whole process, because a
 * subsystem's own fields are a poor place to look once its world is gone. The last test starts a
 * full engine loop instead, since game-instance subsystems hang off the game instance.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The log is a function-local static, built on first use and kept for the life of the process.
// Worlds destroyed by earlier tests leave entries in it, so a test has to clear it just before the
// step it wants to count.
std::vector<FString>& WorldEvents()
{
    static std::vector<FString> Log;
    return Log;
}
}

// Created in the engine's default world types (Game, Editor, PIE).
class USubsystemTestWorldDefault : public UWorldSubsystem
{
    DECLARE_CLASS(USubsystemTestWorldDefault, UWorldSubsystem)

public:
    int32 PostInits = 0;
    int32 BeginPlays = 0;
    // Set in PostInitialize when the ticker subsystem of the same world could already be found.
    bool bSawOtherSubsystemInPostInitialize = false;
    void PostInitialize() override;
    void OnWorldBeginPlay(UWorld& InWorld) override { ++BeginPlays; }
    void Deinitialize() override { WorldEvents().push_back(TEXT("Deinit Default")); }
};
IMPLEMENT_CLASS(USubsystemTestWorldDefault);

// Only in preview worlds.
class USubsystemTestPreviewOnly : public UWorldSubsystem
{
    DECLARE_CLASS(USubsystemTestPreviewOnly, UWorldSubsystem)

public:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override
    {
        // Replaces the default choice of world types entirely, so Game, Editor and PIE worlds do
        // not get this subsystem.
        return WorldType == EWorldType::EditorPreview || WorldType == EWorldType::GamePreview;
    }
};
IMPLEMENT_CLASS(USubsystemTestPreviewOnly);

class USubsystemTestTicker : public UTickableWorldSubsystem
{
    DECLARE_CLASS(USubsystemTestTicker, UTickableWorldSubsystem)

public:
    int32 Ticks = 0;
    float LastDelta = 0.f;
    // Lets a test pause ticking through IsTickable without deinitialising the subsystem.
    bool bWantsTick = true;
    double TimerFiredAtTick = -1.0;
    void Tick(float DeltaTime) override
    {
        ++Ticks;
        LastDelta = DeltaTime;
    }
    bool IsTickable() const override { return bWantsTick; }
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(USubsystemTestTicker, STATGROUP_Tickables); }
};
IMPLEMENT_CLASS(USubsystemTestTicker);

// Defined out of line because it names USubsystemTestTicker, which is declared after this class.
// Looking up a sibling here shows that the world's subsystems already exist when PostInitialize
// runs, whatever order they were created in.
void USubsystemTestWorldDefault::PostInitialize()
{
    ++PostInits;
    bSawOtherSubsystemInPostInitialize = GetWorld() && GetWorld()->GetSubsystem<USubsystemTestTicker>() != nullptr;
}

class USubsystemTestInstanceSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(USubsystemTestInstanceSubsystem, UGameInstanceSubsystem)

public:
    bool bInitialized = false;
    void Initialize(FSubsystemCollectionBase& Collection) override { bInitialized = true; }
};
IMPLEMENT_CLASS(USubsystemTestInstanceSubsystem);

TEST(WorldSubsystems, CreatedPerWorldTypeAsTheEngineDoes)
{
    struct FCase
    {
        EWorldType::Type Type;
        bool bDefault;
        bool bPreview;
    };
    // Each row gives a world type and whether the default and the preview-only subsystem must
    // exist in it. GameRPC, Inactive and None expect neither.
    const FCase Cases[] = {
        {EWorldType::Game, true, false},          {EWorldType::Editor, true, false},      {EWorldType::PIE, true, false},
        {EWorldType::EditorPreview, false, true}, {EWorldType::GamePreview, false, true}, {EWorldType::GameRPC, false, false},
        {EWorldType::Inactive, false, false},     {EWorldType::None, false, false},
    };
    for (const FCase& C : Cases)
    {
        UWorld* World = UWorld::CreateWorld(C.Type, false);
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        EXPECT_EQ(World->GetSubsystem<USubsystemTestWorldDefault>() != nullptr, C.bDefault) << static_cast<int32>(C.Type);
        EXPECT_EQ(World->GetSubsystem<USubsystemTestPreviewOnly>() != nullptr, C.bPreview) << static_cast<int32>(C.Type);
        // Runs only for the types that have the default subsystem; for the others the null result
        // was already checked above.
        if (USubsystemTestWorldDefault* S = World->GetSubsystem<USubsystemTestWorldDefault>())
        {
            EXPECT_EQ(S->GetWorld(), World);
            EXPECT_EQ(&S->GetWorldRef(), World);
            EXPECT_EQ(S->PostInits, 1);
            EXPECT_TRUE(S->bSawOtherSubsystemInPostInitialize);
        }
        World->DestroyWorld(false);
    }
}

TEST(WorldSubsystems, EachWorldHasItsOwnAndCleanupDeinitializes)
{
    UWorld* A = UWorld::CreateWorld(EWorldType::Game, false);
    UWorld* B = UWorld::CreateWorld(EWorldType::Game, false);
    A->InitWorld();
    B->InitWorld();
    USubsystemTestWorldDefault* SA = A->GetSubsystem<USubsystemTestWorldDefault>();
    USubsystemTestWorldDefault* SB = B->GetSubsystem<USubsystemTestWorldDefault>();
    // Stops here on a null pointer, since both are dereferenced below.
    ASSERT_TRUE(SA && SB);
    EXPECT_NE(SA, SB);
    EXPECT_EQ(SB->GetOuter(), B);
    EXPECT_EQ(A->GetSubsystemBase(USubsystemTestWorldDefault::StaticClass()), SA);

    // Drops the entries of worlds destroyed earlier, so the count of 1 below can come only from
    // destroying A. B is still alive and must add nothing.
    WorldEvents().clear();
    A->DestroyWorld(false);
    EXPECT_EQ(std::count(WorldEvents().begin(), WorldEvents().end(), FString(TEXT("Deinit Default"))), 1);
    EXPECT_EQ(A->GetSubsystem<USubsystemTestWorldDefault>(), nullptr);
    EXPECT_NE(B->GetSubsystem<USubsystemTestWorldDefault>(), nullptr);
    B->DestroyWorld(false);
}

TEST(WorldSubsystems, BeginPlayReachesWorldSubsystems)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
    World->InitWorld();
    // Actors are initialised for play before BeginPlay, the same order the playing-world fixture
    // uses.
    World->InitializeActorsForPlay(FURL());
    World->BeginPlay();
    EXPECT_EQ(World->GetSubsystem<USubsystemTestWorldDefault>()->BeginPlays, 1);
    World->DestroyWorld(false);
}

TEST(WorldSubsystems, TickableSubsystemTicksAfterTimersWhileInitialized)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
    World->InitWorld();
    USubsystemTestTicker* Ticker = World->GetSubsystem<USubsystemTestTicker>();
    ASSERT_NE(Ticker, nullptr);
    EXPECT_TRUE(Ticker->IsInitialized());
    // The class default object is an instance of the ticker too, but it belongs to no world, so it
    // must stay out of ticking.
    EXPECT_FALSE(GetDefault<USubsystemTestTicker>()->IsAllowedToTick());

    // A next-tick timer runs before the subsystems tick in the same frame.
    int32 TicksWhenTimerRan = -1;
    // The lambda captures locals by reference, which holds because the timer fires inside the Tick
    // call below. It reads 0 if timers run first and 1 if the subsystem ticked before them; the
    // starting -1 would mean it never fired.
    World->GetTimerManager().SetTimerForNextTick([&] { TicksWhenTimerRan = Ticker->Ticks; });
    World->Tick(LEVELTICK_All, 0.5f);
    EXPECT_EQ(Ticker->Ticks, 1);
    EXPECT_EQ(TicksWhenTimerRan, 0);
    EXPECT_FLOAT_EQ(Ticker->LastDelta, 0.5f);

    // With IsTickable false the frame leaves Ticks at 1, and switching it back resumes the count
    // at 2.
    Ticker->bWantsTick = false;
    World->Tick(LEVELTICK_All, 0.5f);
    EXPECT_EQ(Ticker->Ticks, 1);
    Ticker->bWantsTick = true;
    World->Tick(LEVELTICK_All, 0.5f);
    EXPECT_EQ(Ticker->Ticks, 2);

    // Another world's frame does not tick it.
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
    Other->InitWorld();
    Other->Tick(LEVELTICK_All, 0.5f);
    EXPECT_EQ(Ticker->Ticks, 2);

    // Cleans up without destroying the world, so that the deinitialised ticker can still be
    // inspected. Asking for a tick of this world's objects directly must then leave Ticks at 2.
    World->CleanupWorld();
    EXPECT_FALSE(Ticker->IsInitialized());
    FTickableGameObject::TickObjects(World, 0.5f);
    EXPECT_EQ(Ticker->Ticks, 2);
    World->DestroyWorld(false);
    Other->DestroyWorld(false);
}

TEST(GameInstanceSubsystems, CreatedWithTheGameInstance)
{
    FEngineLoop Loop;
    // ASSERT, because without a successful start there is no game instance to query.
    ASSERT_TRUE(Loop.Init({}));
    UGameInstance* GameInstance = Loop.GetGameInstance();
    USubsystemTestInstanceSubsystem* S = GameInstance->GetSubsystem<USubsystemTestInstanceSubsystem>();
    ASSERT_NE(S, nullptr);
    EXPECT_TRUE(S->bInitialized);
    EXPECT_EQ(S->GetGameInstance(), GameInstance);
    EXPECT_EQ(S->GetWorld(), Loop.GetWorld());
    Loop.Exit();
}
