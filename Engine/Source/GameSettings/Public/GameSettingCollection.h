#pragma once

#include "CoreMinimal.h"
#include "GameSetting.h"
#include "UObject/ObjectPtr.h"

// A heading with the settings under it, in the order they were added.
class UGameSettingCollection : public UGameSetting
{
    DECLARE_CLASS(UGameSettingCollection, UGameSetting)

public:
    UGameSettingCollection() = default;

    // A null setting or one that is there already is not added.
    void AddSetting(UGameSetting* Setting);
    TArray<UGameSetting*> GetChildSettings() const override;

    TArray<TObjectPtr<UGameSetting>> Settings;
};
