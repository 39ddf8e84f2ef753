// Firing a sound's trigger parameter from the audio library: only a live component and a real name.

#include "Components/AudioComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "FunctionLibraries/RZ_AudioFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Hands the script below its component.
class UAudioLibraryTestSource : public UObject
{
    DECLARE_CLASS(UAudioLibraryTestSource, UObject)

public:
    // Registered below, this is how a script reaches the component the fixture made; the script
    // names the class without its U prefix.
    static UAudioComponent* GetSound() { return Sound; }
    // A plain static pointer outlives the fixture and does not keep the component alive, so
    // TearDown clears it before the loop shuts down.
    static inline UAudioComponent* Sound = nullptr;
};
IMPLEMENT_CLASS(UAudioLibraryTestSource).Function("GetSound", &UAudioLibraryTestSource::GetSound, FUNC_BlueprintCallable);

namespace
{
struct FAudioLibraryTest : ::testing::Test
{
    FEngineLoop Loop;
    UAudioComponent* Sound = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        AActor* Drum = Loop.GetWorld()->SpawnActor<AActor>();
        ASSERT_NE(Drum, nullptr);
        Sound = NewObject<UAudioComponent>(Drum, FName(TEXT("Sound")));
        // The component is made by hand after the actor was spawned, so it has to be added to its
        // owner and registered explicitly.
        Drum->AddOwnedComponent(Sound);
        Sound->RegisterComponent();
    }
    void TearDown() override
    {
        UAudioLibraryTestSource::Sound = nullptr;
        Loop.Exit();
    }
};
}

TEST_F(FAudioLibraryTest, OnlyALiveComponentAndARealNameFireTheTrigger)
{
    URZ_AudioFunctionLibrary::SetTriggerParameter(Sound, FName(TEXT("Strike")));
    URZ_AudioFunctionLibrary::SetTriggerParameter(Sound, NAME_None);
    URZ_AudioFunctionLibrary::SetTriggerParameter(nullptr, FName(TEXT("Strike")));
    // Of the three calls just the first may leave a trace: the second has no name and the third no
    // component.
    EXPECT_EQ(Sound->GetFiredTriggers(), TArray<FName>({FName(TEXT("Strike"))}));

    Sound->DestroyComponent();
    // The pointer is not null here, so this covers a component that is present but already
    // destroyed. The count stays at one because Again is not recorded.
    URZ_AudioFunctionLibrary::SetTriggerParameter(Sound, FName(TEXT("Again")));
    EXPECT_EQ(Sound->GetFiredTriggers().Num(), 1) << "a component being destroyed is not touched";
}

TEST_F(FAudioLibraryTest, AScriptFiresATrigger)
{
    UAudioLibraryTestSource::Sound = Sound;
    {
        // The inner scope ends the script host before TearDown exits the engine loop.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Drum"), TEXT("Drum.as"), R"(
            void main()
            {
                RZ_AudioFunctionLibrary::SetTriggerParameter(AudioLibraryTestSource::GetSound(), FName("Roll"));
                RZ_AudioFunctionLibrary::SetTriggerParameter(AudioLibraryTestSource::GetSound(), FName());
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Drum"), TEXT("void main()")));
    }
    // The script's second call passes an empty name, so Roll stays the one entry.
    EXPECT_EQ(Sound->GetFiredTriggers(), TArray<FName>({FName(TEXT("Roll"))}));
}
