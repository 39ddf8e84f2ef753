#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UGameSetting;
class ULocalPlayer;

// The settings of one local player: its top-level settings and every setting under them by dev name.
class UGameSettingRegistry : public UObject
{
    DECLARE_CLASS(UGameSettingRegistry, UObject)

public:
    UGameSettingRegistry() = default;

    // Binds the registry to its player and runs OnInitialize once; a null player is refused.
    void Initialize(ULocalPlayer* InLocalPlayer);
    ULocalPlayer* GetOwningLocalPlayer() const { return OwningLocalPlayer.Get(); }
    bool IsInitialized() const { return bInitialized; }
    virtual bool IsFinishedInitializing() const { return bInitialized; }

    // Called when the player applies; the base does nothing.
    virtual void SaveChanges() {}

    // The setting and, recursively, those under it (a dev name already known keeps its first setting).
    void RegisterSetting(UGameSetting* Setting);
    const TArray<TObjectPtr<UGameSetting>>& GetTopLevelSettings() const { return TopLevelSettings; }
    UGameSetting* FindSettingByDevName(FName DevName) const;
    // Every registered setting, the top-level ones and all under them.
    const TArray<TObjectPtr<UGameSetting>>& GetRegisteredSettings() const { return RegisteredSettings; }

protected:
    virtual void OnInitialize(ULocalPlayer* InLocalPlayer) {}

private:
    void RegisterInnerSettings(UGameSetting* Setting);

    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    TArray<TObjectPtr<UGameSetting>> TopLevelSettings;
    TArray<TObjectPtr<UGameSetting>> RegisteredSettings;
    bool bInitialized = false;
};
