#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Subsystems/GameInstanceSubsystem.h"

DECLARE_MULTICAST_DELEGATE_ThreeParams(FCommonUserHandleSystemMessageDelegate, FGameplayTag /*MessageType*/, FText /*TitleText*/,
                                       FText /*BodyText*/);

// The users of the game instance. Systems tell the player about problems through SendSystemMessage;
// the common game instance shows them.
class UCommonUserSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UCommonUserSubsystem, UGameInstanceSubsystem)

public:
    UCommonUserSubsystem() = default;

    // Raises OnHandleSystemMessage; MessageType is one of the "SystemMessage." tags.
    virtual void SendSystemMessage(FGameplayTag MessageType, FText TitleText, FText BodyText);

    FCommonUserHandleSystemMessageDelegate OnHandleSystemMessage;
};
