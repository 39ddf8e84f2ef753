#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "GameFramework/CheatManager.h"

// The game's base for cheat-manager extensions: every class derived from it (and the base itself)
// gets one instance in every cheat manager, so a system adds console cheats by deriving a class and
// declaring Exec functions on it. Abstract classes are not instanced.
class URZ_CheatManagerExtension : public UCheatManagerExtension
{
    DECLARE_CLASS(URZ_CheatManagerExtension, UCheatManagerExtension)

public:
    // The default object of each class registers to add an instance of its class to every cheat
    // manager (those existing now and those made later), for as long as it lives.
    URZ_CheatManagerExtension();

    // A default object takes its registration away with it.
    void BeginDestroy() override;

private:
    // Adds an instance of the default object's class to the cheat manager, unless the default object
    // is stale (its class was replaced or has a newer default object) or the cheat manager already
    // holds an instance of exactly that class.
    static void AddInstanceTo(const URZ_CheatManagerExtension* Default, UCheatManager* CheatManager);

    // The creation registration of a default object; invalid on ordinary instances.
    FDelegateHandle CreationHandle;
};
