#pragma once

#include "CommonButtonBase.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

// The kinds of input the current platform has (a desktop's mouse and keyboard and gamepad unless a
// host or test says otherwise). The default object is the live copy.
class UCommonInputPlatformSettings : public UObject
{
    DECLARE_CLASS(UCommonInputPlatformSettings, UObject)

public:
    UCommonInputPlatformSettings() = default;

    static UCommonInputPlatformSettings* Get() { return GetMutableDefault<UCommonInputPlatformSettings>(); }
    bool SupportsInputType(ECommonInputType InputType) const { return SupportedInputTypes.Contains(InputType); }

    TArray<ECommonInputType> SupportedInputTypes = {ECommonInputType::MouseAndKeyboard, ECommonInputType::Gamepad};
    // The platform's traits ("Platform.Trait.*" tags): none unless a host or test names them.
    FGameplayTagContainer PlatformTraits;
    bool HasPlatformTrait(const FGameplayTag& Trait) const { return PlatformTraits.HasTagExact(Trait); }
};
