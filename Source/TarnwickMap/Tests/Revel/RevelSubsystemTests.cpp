// The Revel subsystem's actor class, taken from the settings or loaded, and its member count.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"
#include "Revel/RZ_RevelMemberListComponent.h"
#include "Revel/RZ_RevelSubsystem.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The Revel's content class, as a loaded blueprint class would be.
class ARevelTestContentActor : public ARZ_RevelSubsystemActor
{
    DECLARE_CLASS(ARevelTestContentActor, ARZ_RevelSubsystemActor)

public:
    ARevelTestContentActor() = default;
};
}
IMPLEMENT_CLASS(ARevelTestContentActor);

namespace
{
const TCHAR* const ContentPath = TEXT("/Game/Revel/BP_Revel.BP_Revel_C");
const TCHAR* const WrongPath = TEXT("/Game/Revel/BP_NotRevel.BP_NotRevel_C");

// A game world made with the Revel set to its native actor (the setting is restored afterwards); /Game/Revel/ paths load the test's
// content class (BP_Revel) or a class that is no Revel actor (BP_NotRevel).
class FRevelSubsystem : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        // The game's configuration: the native actor.
        Saved = GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor;
        Configure(TEXT("/Script/TarnwickGame.RZ_RevelSubsystemActor"));
        FWorldGenerationFixture::SetUp();
        Hook = AddAssetLoaderHook([](UClass*, const FString& Path) -> UObject* {
            if (Path == ContentPath) return ARevelTestContentActor::StaticClass();
            if (Path == WrongPath) return AActor::StaticClass();
            return nullptr;
        });
        Revel = World->GetSubsystem<URZ_RevelSubsystem>();
        ASSERT_NE(Revel, nullptr);
    }
    void TearDown() override
    {
        RemoveAssetLoaderHook(Hook);
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = Saved;
        FWorldGenerationFixture::TearDown();
    }
    static void Configure(const TCHAR* Path)
    {
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = TSoftClassPtr<AActor>(FSoftObjectPath(Path));
    }
    static void FinishLoads()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
    int32 RevelActorsInWorld() const
    {
        int32 Count = 0;
        for (TActorIterator<ARZ_RevelSubsystemActor> It(World); It; ++It) ++Count;
        return Count;
    }

    URZ_RevelSubsystem* Revel = nullptr;
    TSoftClassPtr<AActor> Saved;
    int32 Hook = INDEX_NONE;
};
}

TEST_F(FRevelSubsystem, TheConfiguredNativeActorIsTakenAtOnceAndSpawnedWithTheWorld)
{
    EXPECT_EQ(Revel->RevelActor.Get(), ARZ_RevelSubsystemActor::StaticClass());
    ASSERT_NE(Revel->GetActor(), nullptr);
    EXPECT_EQ(Revel->GetActor()->GetClass(), ARZ_RevelSubsystemActor::StaticClass());
    EXPECT_EQ(Revel->RevelActorLoadHandle, nullptr);
    // A class already held is kept.
    Configure(ContentPath);
    Revel->LoadRevelActorClass();
    EXPECT_EQ(Revel->RevelActor.Get(), ARZ_RevelSubsystemActor::StaticClass());
    EXPECT_EQ(Revel->RevelActorLoadHandle, nullptr);
}

TEST_F(FRevelSubsystem, AClassNotInMemoryIsLoadedAndItsActorSpawnedWhenTheLoadEnds)
{
    Revel->GetActor()->Destroy();
    Revel->RevelActor = nullptr;
    Configure(ContentPath);
    Revel->LoadRevelActorClass();
    EXPECT_NE(Revel->RevelActorLoadHandle, nullptr);
    FinishLoads();
    EXPECT_EQ(Revel->RevelActor.Get(), ARevelTestContentActor::StaticClass());
    ASSERT_NE(Revel->GetActor(), nullptr);
    EXPECT_EQ(Revel->GetActor()->GetClass(), ARevelTestContentActor::StaticClass());
}

TEST_F(FRevelSubsystem, ALoadThatGivesNoRevelActorClassWarnsAndSpawnsNothing)
{
    Revel->GetActor()->Destroy();
    for (const TCHAR* Path : {WrongPath, TEXT("/Game/Revel/Missing.Missing_C")})
    {
        Revel->RevelActor = nullptr;
        Configure(Path);
        FLogCapture Capture;
        Revel->LoadRevelActorClass();
        FinishLoads();
        EXPECT_EQ(Revel->RevelActor.Get(), nullptr) << Path;
        EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("URZ_RevelSubsystem::OnRevelActorLoaded: no Revel actor class was loaded from %s."), Path),
                                     ELogVerbosity::Warning))
            << Path;
        EXPECT_EQ(Revel->GetActor(), nullptr) << Path;
    }
}

TEST(RevelMemberList, CountsItsMembers)
{
    URZ_RevelMemberListComponent* Members = NewObject<URZ_RevelMemberListComponent>(GetTransientPackage());
    EXPECT_EQ(Members->GetCount(), 0);
    Members->RevelIdToObjectMap.Add(3, nullptr);
    Members->RevelIdToObjectMap.Add(8, Members);
    Members->RevelIdToObjectMap.Add(3, Members);
    EXPECT_EQ(Members->GetCount(), 2);
}
