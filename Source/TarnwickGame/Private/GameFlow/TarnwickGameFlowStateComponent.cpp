/*
 * Holds the loading screen up until the primary player has a layout, by way of a small two-step
 * flow. BeginPlay registers the component as a loading processor, queues the steps and runs them;
 * the first waits, by a timer if need be, and the second clears the loading flag. A step hands on
 * control by continuing the object it was given, and the loading screen reads the flag and the
 * current step's name through ShouldShowLoadingScreen.
 */
#include "GameFlow/TarnwickGameFlowStateComponent.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "LoadingScreenManager.h"
#include "TimerManager.h"
#include "HUD/TarnwickUIManagerSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <vector>

IMPLEMENT_CLASS(UTarnwickGameFlowStateComponent)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>()
    .Property("ReadyScreen", &ThisClass::ReadyScreen, CPF_Edit)
    .Property("MapToTravel", &ThisClass::MapToTravel, CPF_Edit)
    .Property("NextGameMode", &ThisClass::NextGameMode, CPF_Edit)
    .Function("OnPlayerControllerLayoutCheck", &ThisClass::OnPlayerControllerLayoutCheck, FUNC_None);

// A named sequence of steps run one after the other: each step gets its continuation and the flow
// moves on when that continuation is continued (once; a stale continuation does nothing).
class FTarnwickControlFlowStep
{
public:
    FTarnwickControlFlowStep(std::weak_ptr<FTarnwickControlFlow> InFlow, int32 InIndex) : Flow(std::move(InFlow)), Index(InIndex) {}
    void ContinueFlow();

private:
    // Weak, so a continuation kept by a waiting step does not keep its flow alive; continuing it
    // after the flow is gone does nothing.
    std::weak_ptr<FTarnwickControlFlow> Flow;
    int32 Index = 0;
};

class FTarnwickControlFlow : public std::enable_shared_from_this<FTarnwickControlFlow>
{
public:
    using FStepFunction = TFunction<void(const std::shared_ptr<FTarnwickControlFlowStep>&)>;

    explicit FTarnwickControlFlow(FString InName) : Name(std::move(InName)) {}

    void Reset()
    {
        // Clearing the steps together with the current index keeps GetCurrentStepName from
        // indexing into an empty list.
        Steps.clear();
        Current = INDEX_NONE;
    }
    void QueueStep(FString StepName, FStepFunction Function) { Steps.push_back({std::move(StepName), std::move(Function)}); }
    void Execute() { RunStep(0); }
    bool IsRunning() const { return Current != INDEX_NONE; }
    FString GetCurrentStepName() const { return IsRunning() ? Steps[Current].Name : FString(); }

    void ContinueFrom(int32 Index)
    {
        // The index is the guard against continuing twice. With two steps, continuing step 0 runs
        // step 1; continuing step 0 again finds Current at 1, or at INDEX_NONE once the flow has
        // ended, and is ignored.
        if (Index != Current) return;
        RunStep(Index + 1);
    }

private:
    struct FStep
    {
        FString Name;
        FStepFunction Function;
    };
    void RunStep(int32 Index)
    {
        // Running past the last step ends the flow: with two steps, continuing index 1 asks for
        // index 2, which is not below the size of 2. An empty flow ends at once in the same way.
        if (Index >= static_cast<int32>(Steps.size()))
        {
            Current = INDEX_NONE;
            return;
        }
        // Set before the step is called, since a step that continues within the call is compared
        // with this value in ContinueFrom.
        Current = Index;
        // The step may continue within the call; keep the function alive while it runs.
        const FStepFunction Function = Steps[Index].Function;
        // weak_from_this needs the flow to be owned by a shared_ptr, as FindOrCreateGameFlow makes
        // it; otherwise the pointer would be empty and no step could continue.
        Function(std::make_shared<FTarnwickControlFlowStep>(weak_from_this(), Index));
    }

    FString Name;
    std::vector<FStep> Steps;
    int32 Current = INDEX_NONE;
};

void FTarnwickControlFlowStep::ContinueFlow()
{
    if (const std::shared_ptr<FTarnwickControlFlow> Pinned = Flow.lock()) Pinned->ContinueFrom(Index);
}

namespace
{
const TCHAR* const GameFlowName = TEXT("GameFlow");
const TCHAR* const WaitForPlayersStep = TEXT("Wait For Players");
const TCHAR* const FinalizeExperienceStep = TEXT("Finalize Experience");

// The flows by owner and name: an owner that begins play again gets its flow back, reset.
struct FGameFlowRegistryEntry
{
    // Neither the owner nor the flow is kept alive by the registry. The component's own Flow
    // member is what holds the flow.
    TWeakObjectPtr<const UObject> Owner;
    FString Name;
    std::weak_ptr<FTarnwickControlFlow> Flow;
};
std::vector<FGameFlowRegistryEntry>& GameFlowRegistry()
{
    static std::vector<FGameFlowRegistryEntry> Registry;
    return Registry;
}

std::shared_ptr<FTarnwickControlFlow> FindOrCreateGameFlow(const UObject* Owner, const FString& Name)
{
    std::vector<FGameFlowRegistryEntry>& Registry = GameFlowRegistry();
    // Dead entries are dropped before the search, so the lock below yields a live flow and the
    // Reset on it is valid.
    std::erase_if(Registry, [](const FGameFlowRegistryEntry& Entry) { return !Entry.Owner.IsValid() || Entry.Flow.expired(); });
    for (const FGameFlowRegistryEntry& Entry : Registry)
    {
        if (Entry.Owner.Get() != Owner || Entry.Name != Name) continue;
        std::shared_ptr<FTarnwickControlFlow> Existing = Entry.Flow.lock();
        Existing->Reset();
        return Existing;
    }
    auto Made = std::make_shared<FTarnwickControlFlow>(Name);
    Registry.push_back({TWeakObjectPtr<const UObject>(Owner), Name, Made});
    return Made;
}

// Gives null as soon as the world, the game instance or the subsystem is missing, which callers
// must check.
ULoadingScreenManager* FindLoadingScreenManager(const UObject* Context)
{
    const UWorld* World = Context ? Context->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    return GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr;
}
}

UTarnwickGameFlowStateComponent::UTarnwickGameFlowStateComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

UTarnwickGameFlowStateComponent::~UTarnwickGameFlowStateComponent() = default;

void UTarnwickGameFlowStateComponent::BeginPlay()
{
    Super::BeginPlay();
    if (ULoadingScreenManager* LoadingScreen = FindLoadingScreenManager(this))
    {
        // Registered before the flow executes, so the loading screen can already ask this
        // component while the first step waits.
        LoadingScreen->RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(this));
    }
    Flow = FindOrCreateGameFlow(this, GameFlowName);
    // The component owns the flow and the flow owns these functions, so they refer back to the
    // component weakly.
    TWeakObjectPtr<UTarnwickGameFlowStateComponent> WeakThis(this);
    Flow->QueueStep(WaitForPlayersStep, [WeakThis](const std::shared_ptr<FTarnwickControlFlowStep>& Step) {
        if (UTarnwickGameFlowStateComponent* Self = WeakThis.Get()) Self->WaitForPlayers(Step);
    });
    Flow->QueueStep(FinalizeExperienceStep, [WeakThis](const std::shared_ptr<FTarnwickControlFlowStep>& Step) {
        if (UTarnwickGameFlowStateComponent* Self = WeakThis.Get()) Self->FinalizeExperience(Step);
    });
    // If the player and layout are already there, both steps run inside this call and the flow is
    // over when it returns.
    Flow->Execute();
}

void UTarnwickGameFlowStateComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The timer and the pending step both go, so no poll can continue the flow after play has
    // ended. The flow object itself stays, to be reset by a later BeginPlay.
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(PollTimer);
    PollTimer.Invalidate();
    PendingStep.reset();
    if (ULoadingScreenManager* LoadingScreen = FindLoadingScreenManager(this))
    {
        LoadingScreen->UnregisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface>(this));
    }
    Super::EndPlay(EndPlayReason);
}

void UTarnwickGameFlowStateComponent::WaitForPlayers(const std::shared_ptr<FTarnwickControlFlowStep>& Step)
{
    // Raised before the check, so the flag is up for the whole wait; FinalizeExperience lowers it.
    bLoading = true;
    UWorld* World = GetWorld();
    if (World && World->GetFirstPlayerController() && UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(this))
    {
        Step->ContinueFlow();
        return;
    }
    if (!World) return;
    // Every net mode polls: a client whose controller or layout comes later must clear its loading
    // screen too.
    PendingStep = Step;
    // A repeating timer: it calls the check every LayoutPollSeconds until the check itself or
    // EndPlay clears it.
    World->GetTimerManager().SetTimer(PollTimer, this, &ThisClass::OnPlayerControllerLayoutCheck, LayoutPollSeconds, true);
}

void UTarnwickGameFlowStateComponent::OnPlayerControllerLayoutCheck()
{
    if (!UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(this)) return;
    // The local copy keeps the step alive while it continues, whatever happens to the member
    // meanwhile.
    const std::shared_ptr<FTarnwickControlFlowStep> Step = PendingStep;
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(PollTimer);
    PollTimer.Invalidate();
    // Continuing runs FinalizeExperience within this call, so the loading flag is already down
    // when the pending step is dropped.
    if (Step) Step->ContinueFlow();
    PendingStep.reset();
}

void UTarnwickGameFlowStateComponent::FinalizeExperience(const std::shared_ptr<FTarnwickControlFlowStep>& Step)
{
    bLoading = false;
    Step->ContinueFlow();
}

FString UTarnwickGameFlowStateComponent::GetCurrentStepName() const
{
    return Flow ? Flow->GetCurrentStepName() : FString();
}

bool UTarnwickGameFlowStateComponent::ShouldShowLoadingScreen(FString& OutReason) const
{
    if (!bLoading) return false;
    OutReason = TEXT("Game Flow Pending...");
    // While the first step waits, the reason reads "Wait For Players". The general text stands
    // only when there is no running step to name.
    if (const FString Step = GetCurrentStepName(); !Step.IsEmpty()) OutReason = Step;
    return true;
}
