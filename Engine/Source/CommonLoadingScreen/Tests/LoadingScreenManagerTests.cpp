/*
 * Runs the loading screen manager inside a real engine loop and checks its state, reason and
 * notifications frame by frame. A test processor gives whatever answer its fields hold, so a test
 * changes those fields, or the registration, and then runs a frame to let the manager poll.
 * Because the manager holds processors weakly, the tests root them for as long as they must
 * survive.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "LoadingProcessInterface.h"
#include "LoadingScreenManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <vector>

class ULoadingTestProcessor : public UObject, public ILoadingProcessInterface
{
    DECLARE_CLASS(ULoadingTestProcessor, UObject)

public:
    ULoadingTestProcessor() = default;

    // The reason is written even when the answer is no, which lets a test prove that a declining
    // processor's reason is ignored.
    bool ShouldShowLoadingScreen(FString& OutReason) const override
    {
        OutReason = Reason;
        return bWants;
    }

    bool bWants = false;
    FString Reason;
};
IMPLEMENT_CLASS(ULoadingTestProcessor)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>();

namespace
{
class FLoadingScreenFixture : public ::testing::Test
{
protected:
    FEngineLoop Loop;
    ULoadingScreenManager* Manager = nullptr;
    std::vector<bool> Changes;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        Manager = Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
        ASSERT_NE(Manager, nullptr);
        // Records each broadcast in order, so the tests can check how many notifications came and
        // not just the final state.
        Manager->OnLoadingScreenVisibilityChangedDelegate().AddLambda([this](bool bShown) { Changes.push_back(bShown); });
    }
    void TearDown() override { Loop.Exit(); }

    ULoadingTestProcessor* MakeProcessor(bool bWants, const TCHAR* Reason, const TCHAR* Name)
    {
        // The object name matters: it is the text the manager reports when the processor gives no
        // reason.
        ULoadingTestProcessor* Processor = NewObject<ULoadingTestProcessor>(nullptr, FName(Name));
        Processor->bWants = bWants;
        Processor->Reason = Reason;
        return Processor;
    }
    void Frame() { Loop.Tick(1.0f / 30.0f); }
};
}

TEST_F(FLoadingScreenFixture, ShowsWhileAProcessorAsksAndNotifiesEachChange)
{
    ULoadingTestProcessor* Quiet = MakeProcessor(false, TEXT("never"), TEXT("Quiet"));
    ULoadingTestProcessor* Busy = MakeProcessor(true, TEXT("Streaming"), TEXT("Busy"));
    Quiet->AddToRoot();
    Busy->AddToRoot();
    Manager->RegisterLoadingProcessor(Quiet);
    Manager->RegisterLoadingProcessor(Busy);
    // The repeated registration is deliberate: three calls must leave two entries.
    Manager->RegisterLoadingProcessor(Busy);
    EXPECT_EQ(Manager->GetNumLoadingProcessors(), 2);

    // Quiet is asked first and declines, so the reason must be Busy's "Streaming" and not "never".
    Frame();
    EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());
    EXPECT_EQ(Manager->GetDebugReasonForShowingOrHidingLoadingScreen(), FString(TEXT("Streaming")));
    Frame();
    // Two frames with the same answer give a single notification.
    EXPECT_EQ(Changes, (std::vector<bool>{true}));

    // A processor that gives no reason is named instead.
    Busy->Reason.Empty();
    Frame();
    EXPECT_EQ(Manager->GetDebugReasonForShowingOrHidingLoadingScreen(), FString(TEXT("Busy")));

    // Quiet stays registered but still declines, so removing Busy alone is enough to hide the
    // screen.
    Manager->UnregisterLoadingProcessor(Busy);
    Frame();
    EXPECT_FALSE(Manager->GetLoadingScreenDisplayStatus());
    EXPECT_TRUE(Manager->GetDebugReasonForShowingOrHidingLoadingScreen().IsEmpty());
    EXPECT_EQ(Changes, (std::vector<bool>{true, false}));
    Quiet->RemoveFromRoot();
    Busy->RemoveFromRoot();
}

TEST_F(FLoadingScreenFixture, ProcessorsThatGoAwayStopCounting)
{
    ULoadingTestProcessor* Busy = MakeProcessor(true, TEXT("Busy"), TEXT("Transient"));
    Manager->RegisterLoadingProcessor(Busy);
    // Objects that do not implement the interface are refused.
    Manager->RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(static_cast<UObject*>(Loop.GetGameInstance())));
    EXPECT_EQ(Manager->GetNumLoadingProcessors(), 1);
    // Only the root set keeps the processor alive here, since neither the manager's weak entry nor
    // the local pointer counts as a reference.
    Busy->AddToRoot();
    Frame();
    EXPECT_TRUE(Manager->GetLoadingScreenDisplayStatus());

    Busy->RemoveFromRoot();
    CollectGarbage();
    // The count skips the dead entry even though no frame has pruned it yet. Busy dangles from
    // here on and must not be used.
    EXPECT_EQ(Manager->GetNumLoadingProcessors(), 0);
    Frame();
    EXPECT_FALSE(Manager->GetLoadingScreenDisplayStatus());
    EXPECT_EQ(Changes, (std::vector<bool>{true, false}));
}
