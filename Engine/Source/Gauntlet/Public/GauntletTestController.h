#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UGameInstance;
class UWorld;

// An automated test run: the framework makes one controller for the process, of the class named on
// the command line, and tells it of its start, of every map before and after it loads, of each frame
// and of its state changes. The controller ends the run with an exit code. Game thread only.
class UGauntletTestController : public UObject
{
    DECLARE_CLASS(UGauntletTestController, UObject)

public:
    UGauntletTestController() = default;

    virtual void OnInit() {}
    // A map is about to load: the world being made for it.
    virtual void OnPreMapChange(UWorld* World) {}
    virtual void OnPostMapChange(UWorld* World) {}
    virtual void OnTick(float DeltaTime) {}
    virtual void OnStateChange(FName OldState, FName NewState) {}

    // The framework's state: the name of the map last loaded (None before one).
    FName GetCurrentState() const;
    // Seconds of frames since the state last changed.
    double GetTimeInCurrentState() const;
    // The maps the tests play in.
    void SetTestMaps(const TSet<FName>& InMaps) { TestMaps = InMaps; }
    const TSet<FName>& GetTestMaps() const { return TestMaps; }
    // Ends the run with the code: the framework logs it, and the process exits with it once the
    // game has shut down. Only the first end counts.
    virtual void EndTest(int32 ExitCode);

    // The game instance of the first game world; null before there is one.
    UGameInstance* GetGameInstance() const;
    UWorld* GetWorld() const override;

private:
    TSet<FName> TestMaps;
};
