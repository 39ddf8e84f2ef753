#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UGameInstance;

// One automated test that a test controller runs. Scripts derive from it and start their test in
// the ReceiveBeginTest event.
class UTarnwickGauntletStateTest : public UObject
{
    DECLARE_CLASS(UTarnwickGauntletStateTest, UObject)

public:
    UTarnwickGauntletStateTest() = default;

    bool HasStarted() const { return bStarted; }
    void MarkStarted() { bStarted = true; }

    // Script event: the test begins.
    virtual void ReceiveBeginTest_Implementation() {}
    void ReceiveBeginTest();

private:
    bool bStarted = false;
};

// The automated-test controller of a game instance. It listens to the game instance's loading
// screen and begins its Test the first time the loading screen goes away.
class UTarnwickGauntletControllerBase : public UObject
{
    DECLARE_CLASS(UTarnwickGauntletControllerBase, UObject)

public:
    UTarnwickGauntletControllerBase() = default;

    // Binds to the loading screen manager of the game instance (nothing without one).
    void OnInit(UGameInstance* InGameInstance);
    void OnLoadingScreenVisibilityChanged(bool bVisible);

    UGameInstance* GetGameInstance() const { return GameInstance.Get(); }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    // The running test.
    TObjectPtr<UTarnwickGauntletStateTest> Test;

private:
    TWeakObjectPtr<UGameInstance> GameInstance;
};
