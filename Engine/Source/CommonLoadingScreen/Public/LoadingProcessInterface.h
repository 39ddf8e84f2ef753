#pragma once

#include "CoreMinimal.h"
#include "UObject/ScriptInterface.h"

class ULoadingProcessInterface : public UInterface
{
    DECLARE_CLASS(ULoadingProcessInterface, UInterface)
};

// Implemented by anything that may need the loading screen up: the loading-screen manager asks every
// registered processor once per frame. An implementing class registers the interface with
// .Implements<ULoadingProcessInterface, ILoadingProcessInterface>().
class ILoadingProcessInterface
{
    DECLARE_INTERFACE_BODY(ILoadingProcessInterface, ULoadingProcessInterface)

public:
    // True while the loading screen must stay up; OutReason may then say why (for debugging).
    virtual bool ShouldShowLoadingScreen(FString& OutReason) const { return false; }

    // Asks TestObject when it implements the interface; false for null objects and for those that
    // do not implement it.
    static bool ShouldShowLoadingScreen(UObject* TestObject, FString& OutReason);
};
