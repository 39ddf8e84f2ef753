// The per-world significance manager and the engine's viewport ticking and viewport client class.

#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/ConfigCacheIni.h"
#include "SignificanceManager.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A viewport client that counts the frames the engine gave it.
class USignificanceTestViewportClient : public UGameViewportClient
{
    DECLARE_CLASS(USignificanceTestViewportClient, UGameViewportClient)

public:
    USignificanceTestViewportClient() = default;
    // Does not call the parent's Tick. Ticks grows by one per call, while LastDelta keeps only the
    // most recent step.
    void Tick(float DeltaTime) override
    {
        ++Ticks;
        LastDelta = DeltaTime;
    }
    int32 Ticks = 0;
    float LastDelta = 0.0f;
};
IMPLEMENT_CLASS(USignificanceTestViewportClient);

// Something placed on the X axis for the manager to rate.
class USignificanceTestThing : public UObject
{
    DECLARE_CLASS(USignificanceTestThing, UObject)

public:
    USignificanceTestThing() = default;
    double X = 0.0;
};
IMPLEMENT_CLASS(USignificanceTestThing);

namespace
{
// How close the thing is to the view, as a negative distance.
float NegativeDistance(const UObject& Object, const FTransform& View)
{
    // The manager hands over a plain UObject, so the unchecked cast holds only for
    // USignificanceTestThing objects; register no other class with this function. A thing at X 10
    // seen from X 900 rates -890 and one right at the view rates 0, so a nearer thing has the
    // larger value.
    return static_cast<float>(-FVector::Dist(FVector(static_cast<const USignificanceTestThing&>(Object).X, 0.0, 0.0), View.GetLocation()));
}

// A view on the X axis with no rotation and unit scale. NegativeDistance reads only its location.
FTransform At(double X)
{
    return FTransform(FRotator::ZeroRotator, FVector(X, 0.0, 0.0), FVector(1.0, 1.0, 1.0));
}

// Starts a whole engine loop for each test and takes the world and its manager from it. World and
// Manager are plain pointers to what the loop set up, so use them only between SetUp and TearDown.
class FSignificanceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        Manager = USignificanceManager::Get(World);
        // A fatal failure here keeps the test body from running, which is why the tests use
        // Manager without checking it.
        ASSERT_NE(Manager, nullptr);
    }
    // GoogleTest calls this after a fatal failure in SetUp too, so Exit can follow an Init that
    // returned false.
    void TearDown() override { Loop.Exit(); }
    USignificanceTestThing* SpawnAt(double X)
    {
        USignificanceTestThing* Thing = NewObject<USignificanceTestThing>(World);
        Thing->X = X;
        return Thing;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    USignificanceManager* Manager = nullptr;
};
}

// Needs no fixture, because each case makes and initializes a world of its own without an engine
// loop.
TEST(SignificanceManagerWorlds, OnlyGameWorldsHaveOne)
{
    const struct
    {
        EWorldType::Type Type;
        bool bHasOne;
    } Cases[] = {{EWorldType::Game, true}, {EWorldType::PIE, true}, {EWorldType::Editor, false}, {EWorldType::GamePreview, false}, {EWorldType::Inactive, false}};
    for (const auto& Case : Cases)
    {
        UWorld* World = UWorld::CreateWorld(Case.Type, false);
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        // The world type is printed on failure, since the cases share this one line.
        EXPECT_EQ(USignificanceManager::Get(World) != nullptr, Case.bHasOne) << static_cast<int32>(Case.Type);
        World->DestroyWorld(false);
    }
    EXPECT_EQ(USignificanceManager::Get(nullptr), nullptr);
}

// Each object's significance is its best rating over the frame's view points; without view points it is 0.
TEST_F(FSignificanceManagerTest, AnObjectIsAsSignificantAsItsBestView)
{
    USignificanceTestThing* Near = SpawnAt(10.0);
    USignificanceTestThing* Far = SpawnAt(1000.0);
    ASSERT_TRUE(Near && Far);
    Manager->RegisterObject(Near, FName(TEXT("Props")), &NegativeDistance);
    Manager->RegisterObject(Far, FName(TEXT("Props")), &NegativeDistance);
    EXPECT_TRUE(Manager->IsRegistered(Near));
    // Registering does not rate: until the first Update the significance is 0.
    EXPECT_EQ(Manager->GetSignificance(Near), 0.0f);

    // Near rates -10 from the first view and -890 from the second; Far rates -1000 and -100. The
    // larger value wins, so each object gets its result from a different view.
    const FTransform Views[] = {At(0.0), At(900.0)};
    Manager->Update(Views);
    EXPECT_EQ(Manager->GetViewpoints().Num(), 2);
    EXPECT_EQ(Manager->GetViewpoints()[1].GetLocation(), FVector(900.0, 0.0, 0.0));
    EXPECT_FLOAT_EQ(Manager->GetSignificance(Near), -10.0f);
    EXPECT_FLOAT_EQ(Manager->GetSignificance(Far), -100.0f);
    // The array comparison is ordered, so objects of one tag must come back in the order they were
    // registered.
    EXPECT_EQ(Manager->GetObjects(FName(TEXT("Props"))), (TArray<UObject*>{Near, Far}));
    EXPECT_TRUE(Manager->GetObjects(FName(TEXT("Other"))).IsEmpty());

    // An update without views clears the old view points and resets the ratings to 0 instead of
    // keeping -10. It still counts as an update, hence the 2 below.
    Manager->Update(TArrayView<const FTransform>());
    EXPECT_TRUE(Manager->GetViewpoints().IsEmpty());
    EXPECT_EQ(Manager->GetSignificance(Near), 0.0f);
    EXPECT_EQ(Manager->GetUpdateCount(), 2);
}

// Registering again replaces the tag and function; unregistered, destroyed or never registered
// objects count 0; an object without a function is refused.
TEST_F(FSignificanceManagerTest, RegistrationIsOncePerObjectAndGoneObjectsAreDropped)
{
    USignificanceTestThing* Actor = SpawnAt(50.0);
    USignificanceTestThing* Doomed = SpawnAt(20.0);
    USignificanceTestThing* Refused = SpawnAt(0.0);
    ASSERT_TRUE(Actor && Doomed && Refused);
    Manager->RegisterObject(Actor, FName(TEXT("A")), &NegativeDistance);
    // The same object again, now under tag B with a fixed rating. The 7 checked below can only
    // come from this function, as the replaced one would give -50 from a view at 0.
    Manager->RegisterObject(Actor, FName(TEXT("B")), [](const UObject&, const FTransform&) { return 7.0f; });
    Manager->RegisterObject(Doomed, FName(TEXT("B")), &NegativeDistance);
    Manager->RegisterObject(Refused, FName(TEXT("B")), nullptr);
    Manager->RegisterObject(nullptr, FName(TEXT("B")), &NegativeDistance);
    EXPECT_FALSE(Manager->IsRegistered(Refused));
    EXPECT_TRUE(Manager->GetObjects(FName(TEXT("A"))).IsEmpty());

    const FTransform Views[] = {At(0.0)};
    Manager->Update(Views);
    EXPECT_FLOAT_EQ(Manager->GetSignificance(Actor), 7.0f);
    EXPECT_FLOAT_EQ(Manager->GetSignificance(Doomed), -20.0f);

    // The manager notices a garbage object during Update, so the second Update has to run before
    // the checks.
    Doomed->MarkAsGarbage();
    Manager->Update(Views);
    EXPECT_FALSE(Manager->IsRegistered(Doomed));
    EXPECT_EQ(Manager->GetObjects(FName(TEXT("B"))), (TArray<UObject*>{Actor}));

    Manager->UnregisterObject(Actor);
    EXPECT_FALSE(Manager->IsRegistered(Actor));
    EXPECT_EQ(Manager->GetSignificance(Actor), 0.0f);
}

// A rating function may change the registrations while the manager rates.
TEST_F(FSignificanceManagerTest, AFunctionMayUnregisterObjectsWhileRated)
{
    USignificanceTestThing* First = SpawnAt(0.0);
    USignificanceTestThing* Second = SpawnAt(0.0);
    ASSERT_TRUE(First && Second);
    // A lambda cannot capture a fixture member by itself, so the pointer is copied to a local
    // first.
    USignificanceManager* InManager = Manager;
    // Removes another entry while Update is still running, so the manager must not depend on its
    // entries staying put during a rating call. First must still receive its own result of 1.
    Manager->RegisterObject(First, NAME_None, [InManager, Second](const UObject&, const FTransform&) {
        InManager->UnregisterObject(Second);
        return 1.0f;
    });
    Manager->RegisterObject(Second, NAME_None, &NegativeDistance);
    const FTransform Views[] = {At(0.0)};
    Manager->Update(Views);
    EXPECT_FLOAT_EQ(Manager->GetSignificance(First), 1.0f);
    EXPECT_FALSE(Manager->IsRegistered(Second));
}

// The engine ticks the viewport of every world context once a frame, after the worlds.
TEST_F(FSignificanceManagerTest, TheEngineTicksTheGameViewportEveryFrame)
{
    // Init attaches the client to the game instance, and the engine finds it there when it ticks.
    // The assertion after it confirms the link before any frame runs.
    USignificanceTestViewportClient* Viewport = NewObject<USignificanceTestViewportClient>(Loop.GetGameInstance());
    Viewport->Init(Loop.GetGameInstance());
    ASSERT_EQ(Loop.GetGameInstance()->GetGameViewportClient(), Viewport);
    // Two different steps show that the client gets the step of the current frame: the last one
    // seen must be 0.5.
    Loop.Tick(0.25f);
    Loop.Tick(0.5f);
    EXPECT_EQ(Viewport->Ticks, 2);
    EXPECT_FLOAT_EQ(Viewport->LastDelta, 0.5f);
}

// The viewport client class comes from the engine configuration; a missing class or one that is no
// viewport client falls back to the engine's.
TEST_F(FSignificanceManagerTest, TheConfiguredViewportClientClassIsUsedWhenItIsAViewportClient)
{
    const TCHAR* Section = TEXT("/Script/Engine.Engine");
    const TCHAR* Key = TEXT("GameViewportClientClassName");
    FString Previous;
    // The configuration is global and outlives this test, so the old value is read first and
    // written back at the end.
    const bool bHadPrevious = GConfig->GetString(Section, Key, Previous, GEngineIni);
    const struct
    {
        FString Name;
        UClass* Expected;
    } Cases[] = {
        {USignificanceTestViewportClient::StaticClass()->GetPathName(), USignificanceTestViewportClient::StaticClass()},
        {AActor::StaticClass()->GetPathName(), UGameViewportClient::StaticClass()},
        {TEXT("/Script/Engine.NoSuchViewportClient"), UGameViewportClient::StaticClass()},
        {TEXT(""), UGameViewportClient::StaticClass()},
    };
    for (const auto& Case : Cases)
    {
        GConfig->SetString(Section, Key, *Case.Name, GEngineIni);
        // A non-fatal check, so a failing case still reaches the line that restores the setting.
        EXPECT_EQ(UGameViewportClient::GetConfiguredClass(), Case.Expected) << *Case.Name;
    }
    GConfig->SetString(Section, Key, bHadPrevious ? *Previous : TEXT(""), GEngineIni);
}
