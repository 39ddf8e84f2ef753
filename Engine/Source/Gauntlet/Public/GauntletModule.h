#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/Delegate.h"
#include "Misc/Optional.h"

class UGauntletTestController;
class UWorld;

// The automated test framework of the process. Configured with a controller's class name before the
// engine runs (the program's "-gauntlet <Controller>"), it makes that controller once the first game
// world exists, tells it of that world as a loaded map and of every later one, ticks it each frame
// and keeps the exit code it ends the run with. Game thread only.
class FGauntletTestFramework
{
public:
    static FGauntletTestFramework& Get();

    // The run is driven by the controller class of that name ("RZ_GauntletController_CollectPSO",
    // with or without its prefix), looked up among the test controller classes once the engine runs;
    // a name of no such class ends the run with -1.
    void Configure(const FString& ControllerName);
    // Forgets the controller and the run (tests).
    void Reset();
    bool IsConfigured() const { return !ControllerName.IsEmpty(); }

    UGauntletTestController* GetController() const;
    FName GetCurrentState() const { return CurrentState; }
    // Sets the state without telling the controller (what a map load does before telling it).
    void SetCurrentState(FName State)
    {
        CurrentState = State;
        TimeInState = 0.0;
    }
    double GetTimeInCurrentState() const { return TimeInState; }
    // The exit code the controller ended the run with; unset while it runs.
    TOptional<int32> GetExitCode() const { return ExitCode; }

    // Told once, when the controller ends the run (the program stops its session then).
    TMulticastDelegate<void(int32)>& OnTestEnded() { return TestEnded; }

    // The framework's side of the engine's events (the world watcher and the frame ticker call them).
    void NotifyWorldMade(UWorld& World);
    void NotifyWorldBeganPlay(UWorld& World);
    void Tick(float DeltaTime);
    void EndTest(int32 Code);

    static UClass* FindControllerClass(const FString& Name);

private:
    void StartController(UWorld& World);
    // The configured class, found once; false (the run ended) when there is none.
    bool ResolveController();
    void ChangeState(FName NewState);

    FString ControllerName;
    UClass* ControllerClass = nullptr;
    TWeakObjectPtr<UGauntletTestController> Controller;
    FName CurrentState;
    double TimeInState = 0.0;
    TOptional<int32> ExitCode;
    TMulticastDelegate<void(int32)> TestEnded;
    FTSTicker::FDelegateHandle TickerHandle;
};
