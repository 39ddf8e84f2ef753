#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Engine/DeveloperSettings.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "GameFramework/Actor.h"
#include "UObject/SoftObjectPtr.h"

// The project settings of the Revel: the class of its replicated actor (preloaded at start-up) and
// the display text of each behaviour tag.
class URZ_RevelDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_RevelDeveloperSettings, UDeveloperSettings)

public:
    URZ_RevelDeveloperSettings();

    // The default object (made on first use); null when it is not of this class.
    static const URZ_RevelDeveloperSettings* Get();

    // The Revel's subsystem actor class or a subclass of it. Held as an actor class until the Revel's
    // actor class exists; the asset manager and the Revel subsystem check the class when they load it.
    TSoftClassPtr<AActor> RevelActor;
    TMap<FGameplayTag, FText> BehaviorTagToName;
};
