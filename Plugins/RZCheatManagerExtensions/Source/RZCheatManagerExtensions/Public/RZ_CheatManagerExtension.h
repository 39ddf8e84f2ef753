#pragma once

#include "CoreMinimal.h"
#include "GameFramework/CheatManager.h"

// The game's base for cheat-manager extensions: every class derived from it (and the base itself)
// gets one instance in every cheat manager, so a system adds console cheats by deriving a class and
// declaring Exec functions on it. Abstract classes are not instanced.
class URZ_CheatManagerExtension : public UCheatManagerExtension
{
    DECLARE_CLASS(URZ_CheatManagerExtension, UCheatManagerExtension)

public:
    // The default object of each class registers, for the life of the process, to add an instance of
    // its class to every cheat manager (those existing now and those made later).
    URZ_CheatManagerExtension();
};
