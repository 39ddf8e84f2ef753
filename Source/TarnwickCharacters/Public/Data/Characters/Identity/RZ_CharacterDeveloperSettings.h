#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

class URZ_TovelkIdentityCollection;

// The project settings of characters: the identity collection the game uses and the string tables
// of names scripts draw from.
class URZ_CharacterDeveloperSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_CharacterDeveloperSettings, UDeveloperSettings)

public:
    URZ_CharacterDeveloperSettings();

    static const URZ_CharacterDeveloperSettings* Get();

    TSoftObjectPtr<URZ_TovelkIdentityCollection> TovelkIdentityDataCollection;
    FSoftObjectPath GnomeNames;
    FSoftObjectPath TovelkNames;
};
