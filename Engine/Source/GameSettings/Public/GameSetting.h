#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/LocalPlayer.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UGameSetting;

enum class EGameSettingChangeReason : uint8
{
    Change,
    DependencyChanged,
    ResetToDefault,
    RestoreToInitial,
};

// What the screen may do with a setting: show it, edit it, reset it, with the reasons against.
struct FGameSettingEditableState
{
    bool IsVisible() const { return bVisible; }
    bool IsEnabled() const { return bEnabled; }
    bool IsResetable() const { return bResetable; }
    // Hides the setting and keeps it from being reset; the reason is for developers.
    void Kill(const FString& DevReason);
    // Shows the setting but keeps it from being edited; the reason is shown to the player.
    void Disable(const FText& Reason);

    bool bVisible = true;
    bool bEnabled = true;
    bool bResetable = true;
    TArray<FString> HiddenReasons;
    TArray<FText> DisabledReasons;
};

// A rule over whether a setting may be seen or changed, asked whenever its edit state is gathered.
class FGameSettingEditCondition
{
public:
    virtual ~FGameSettingEditCondition() = default;
    virtual void GatherEditState(const ULocalPlayer* InLocalPlayer, FGameSettingEditableState& InOutEditState) const = 0;
};

// An edit condition made of a function.
class FWhenCondition : public FGameSettingEditCondition
{
public:
    using FRule = TFunction<void(const ULocalPlayer*, FGameSettingEditableState&)>;
    explicit FWhenCondition(FRule InRule) : Rule(MoveTemp(InRule)) {}
    void GatherEditState(const ULocalPlayer* InLocalPlayer, FGameSettingEditableState& InOutEditState) const override
    {
        if (Rule) Rule(InLocalPlayer, InOutEditState);
    }

private:
    FRule Rule;
};

// Editable only by the game instance's first local player; any other player (or none) sees the setting
// disabled with "Can only be changed by the primary player."
class FWhenPlayingAsPrimaryPlayer : public FGameSettingEditCondition
{
public:
    // One instance serves every setting.
    static TSharedRef<FWhenPlayingAsPrimaryPlayer> Get();
    void GatherEditState(const ULocalPlayer* InLocalPlayer, FGameSettingEditableState& InOutEditState) const override;
};

using FOnSettingChanged = TMulticastDelegate<void(UGameSetting*, EGameSettingChangeReason)>;
using FOnSettingEditConditionChanged = TMulticastDelegate<void(UGameSetting*)>;

// One entry of a settings screen: its dev name (unique in its registry), texts, edit conditions and
// the event raised when its value changes.
class UGameSetting : public UObject
{
    DECLARE_CLASS(UGameSetting, UObject)

public:
    UGameSetting() = default;

    // Binds the setting to its player, then runs OnInitialized.
    void Initialize(ULocalPlayer* InLocalPlayer);
    bool IsInitialized() const { return bInitialized; }
    ULocalPlayer* GetOwningLocalPlayer() const { return LocalPlayer.Get(); }

    FName GetDevName() const { return DevName; }
    void SetDevName(FName InDevName) { DevName = InDevName; }
    const FText& GetDisplayName() const { return DisplayName; }
    void SetDisplayName(const FText& InDisplayName) { DisplayName = InDisplayName; }
    const FText& GetDescriptionRich() const { return DescriptionRich; }
    void SetDescriptionRich(const FText& InDescription) { DescriptionRich = InDescription; }
    // A caution shown with the setting (empty: none).
    const FText& GetWarningRichText() const { return WarningRichText; }
    void SetWarningRichText(const FText& InWarning) { WarningRichText = InWarning; }

    // A details text made on demand for the owning player (empty without a player or a function).
    void SetDynamicDetails(TFunction<FText(ULocalPlayer&)> InDetails) { DynamicDetails = MoveTemp(InDetails); }
    FText GetDynamicDetails() const;

    void AddEditCondition(const TSharedRef<FGameSettingEditCondition>& Condition) { EditConditions.Add(Condition); }
    int32 GetEditConditionCount() const { return EditConditions.Num(); }
    // The state every condition leaves.
    FGameSettingEditableState GetEditState() const;

    // The settings under this one (none for a value).
    virtual TArray<UGameSetting*> GetChildSettings() const { return {}; }

    // Raises OnSettingChangedEvent.
    void NotifySettingChanged(EGameSettingChangeReason Reason);
    FOnSettingChanged OnSettingChangedEvent;

    // Makes this setting follow DependencySetting: whenever that one changes, OnDependencyChanged runs,
    // this setting's listeners hear a change with reason DependencyChanged and its edit conditions are
    // told to be gathered again. A change that was itself caused by a dependency is not passed on
    // again, so two settings may follow each other.
    void AddEditDependency(UGameSetting* DependencySetting);
    // Raises OnSettingEditConditionChangedEvent: the screen gathers the edit state again.
    void NotifyEditConditionsChanged();
    FOnSettingEditConditionChanged OnSettingEditConditionChangedEvent;

protected:
    virtual void OnInitialized() {}
    virtual void OnDependencyChanged() {}

private:
    void HandleEditDependencyChanged(UGameSetting* DependencySetting, EGameSettingChangeReason Reason);

    TWeakObjectPtr<ULocalPlayer> LocalPlayer;
    FName DevName;
    FText DisplayName;
    FText DescriptionRich;
    FText WarningRichText;
    TFunction<FText(ULocalPlayer&)> DynamicDetails;
    TArray<TSharedRef<FGameSettingEditCondition>> EditConditions;
    bool bInitialized = false;
};
