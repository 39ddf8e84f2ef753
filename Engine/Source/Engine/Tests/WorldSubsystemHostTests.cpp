/*
 * Follows one world subsystem from its start to its end by the order of the events it records in
 * the shared test log. The subsystem accepts a single world type, so a world of that type gets one
 * and an ordinary game world doesn't. The tests compare whole event lists, so an extra, missing or
 * reordered call fails them.
 */
#include "Subsystems/WorldSubsystem.h"
#include "TimerManager.h"
#include "WorldTestTypes.h"

// A world subsystem that records the calls the world makes on it.
class UWorldHostTestSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(UWorldHostTestSubsystem, UTickableWorldSubsystem)

public:
    // This answer decides whether a world creates the subsystem at all; for other types the lookup
    // gives null.
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override { return WorldType == EWorldType::GameRPC; }
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        Super::Initialize(Collection);
        RecordWorldTestEvent("Initialize");
    }
    void PostInitialize() override { RecordWorldTestEvent("PostInitialize"); }
    void OnWorldBeginPlay(UWorld& InWorld) override { RecordWorldTestEvent("OnWorldBeginPlay"); }
    void Deinitialize() override
    {
        RecordWorldTestEvent("Deinitialize");
        Super::Deinitialize();
    }
    void Tick(float DeltaTime) override { RecordWorldTestEvent("Subsystem Tick"); }
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UWorldHostTestSubsystem, STATGROUP_Tickables); }
};
IMPLEMENT_CLASS(UWorldHostTestSubsystem);

class FWorldSubsystemHostTest : public FWorldFixture
{
protected:
    // The test subsystem only lives in remote-procedure worlds, so other tests never see it.
    void MakeRpcWorld()
    {
        World = UWorld::CreateWorld(EWorldType::GameRPC, false, FName(TEXT("HostMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("HostMap")));
    }
};

TEST_F(FWorldSubsystemHostTest, WorldDrivesItsSubsystemsThroughTheirLife)
{
    MakeRpcWorld();
    UWorldHostTestSubsystem* Subsystem = World->GetSubsystem<UWorldHostTestSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Subsystem->GetWorld(), World);
    EXPECT_EQ(UWorld::GetSubsystem<UWorldHostTestSubsystem>(World), Subsystem);
    EXPECT_EQ(World->GetSubsystemBase(UWorldHostTestSubsystem::StaticClass()), Subsystem);

    AWorldTestTickingActor* Actor = Spawn<AWorldTestTickingActor>(TEXT("Actor"));
    World->BeginPlay();
    // Timers run after the tick groups, tickable subsystems after the timers.
    FTimerHandle Handle;
    // The delay of 0.01 s is shorter than the default frame of 1/30 s, so a single frame is enough
    // to fire it.
    World->GetTimerManager().SetTimer(Handle, FTimerDelegate::CreateLambda([] { RecordWorldTestEvent("Timer"); }), 0.01f, false);
    // Drops the events of startup and BeginPlay, leaving only those of the frame.
    WorldTestEvents().clear();
    TickFrames(1);
    const std::vector<std::string> Frame = {"Tick Actor", "Tick Actor.Part", "Timer", "Subsystem Tick"};
    EXPECT_EQ(WorldTestEvents(), Frame);

    WorldTestEvents().clear();
    World->CleanupWorld();
    // Actors end play while the subsystem is still alive, so they can use it in EndPlay.
    const std::vector<std::string> Cleanup = {"EndPlay Actor", "EndPlay Actor.Part", "Deinitialize"};
    EXPECT_EQ(WorldTestEvents(), Cleanup);
    EXPECT_EQ(World->GetSubsystem<UWorldHostTestSubsystem>(), nullptr);
    (void)Actor;
}

TEST_F(FWorldSubsystemHostTest, SubsystemsStartBeforeBeginPlay)
{
    MakeRpcWorld();
    World->BeginPlay();
    // The log was emptied in SetUp, before the world was made, so it holds the full startup.
    const std::vector<std::string> Expected = {"Initialize", "PostInitialize", "OnWorldBeginPlay"};
    EXPECT_EQ(WorldTestEvents(), Expected);
}

TEST_F(FWorldSubsystemHostTest, GameWorldHasNoneOfThem)
{
    MakeWorld(true);
    EXPECT_EQ(World->GetSubsystem<UWorldHostTestSubsystem>(), nullptr);
}
