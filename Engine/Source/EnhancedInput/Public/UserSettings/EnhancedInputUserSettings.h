#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/LocalPlayerSaveGame.h"
#include "InputCoreTypes.h"

class UEnhancedInputUserSettings;
class UInputMappingContext;

// Which of a mapping name's keys a player key is: its first, second...
enum class EPlayerMappableKeySlot : uint8
{
    First,
    Second,
    Third,
    Fourth,
    Unspecified,
};
DECLARE_ENUM(EPlayerMappableKeySlot)

// One key players may rebind: the mapping it came from and the key it has now.
struct FPlayerKeyMapping
{
    DECLARE_STRUCT(FPlayerKeyMapping)

    FName GetMappingName() const { return MappingName; }
    const FText& GetDisplayName() const { return DisplayName; }
    const FText& GetDisplayCategory() const { return DisplayCategory; }
    EPlayerMappableKeySlot GetSlot() const { return Slot; }
    const FKey& GetDefaultKey() const { return DefaultKey; }
    // The player's key, else the default.
    const FKey& GetCurrentKey() const { return CurrentKey.IsValid() ? CurrentKey : DefaultKey; }
    bool IsCustomized() const { return CurrentKey.IsValid() && CurrentKey != DefaultKey; }

    FName MappingName;
    FText DisplayName;
    FText DisplayCategory;
    EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot::First;
    FKey DefaultKey;
    FKey CurrentKey;
};

// The keys of one mapping name, one per slot.
struct FKeyMappingRow
{
    DECLARE_STRUCT(FKeyMappingRow)

    bool HasAnyMappings() const { return !Mappings.IsEmpty(); }

    TArray<FPlayerKeyMapping> Mappings;
};

// Which player keys a question is about. A key to match keeps mappings of the same basic type
// (gamepad or keyboard and mouse) with bMatchBasicKeyTypes, else mappings whose key is that key; a
// slot to match keeps that slot only.
struct FPlayerMappableKeyQueryOptions
{
    DECLARE_STRUCT(FPlayerMappableKeyQueryOptions)

    FKey KeyToMatch;
    EPlayerMappableKeySlot SlotToMatch = EPlayerMappableKeySlot::Unspecified;
    bool bMatchBasicKeyTypes = true;
};

// A rebinding: the key NewKey for the slot of MappingName in the profile (the current one when empty).
struct FMapPlayerKeyArgs
{
    DECLARE_STRUCT(FMapPlayerKeyArgs)

    FName MappingName;
    EPlayerMappableKeySlot Slot = EPlayerMappableKeySlot::First;
    FKey NewKey;
    FString ProfileIdString;
};

// A rebinding kept in the settings' slot and put back when its mapping is registered again.
struct FSavedPlayerKeyMapping
{
    DECLARE_STRUCT(FSavedPlayerKeyMapping)

    FString ProfileIdString;
    FName MappingName;
    int32 Slot = 0;
    FName KeyName;
};

// A set of player keys: a row per mapping name, in the order the names were first registered.
class UEnhancedPlayerMappableKeyProfile : public UObject
{
    DECLARE_CLASS(UEnhancedPlayerMappableKeyProfile, UObject)

public:
    UEnhancedPlayerMappableKeyProfile() = default;

    const FString& GetProfileIdString() const { return ProfileIdentifier; }
    const TMap<FName, FKeyMappingRow>& GetPlayerMappingRows() const { return PlayerMappedKeys; }
    const FKeyMappingRow* FindKeyMappingRow(FName MappingName) const { return PlayerMappedKeys.Find(MappingName); }
    FKeyMappingRow* FindKeyMappingRowMutable(FName MappingName) { return PlayerMappedKeys.Find(MappingName); }
    bool DoesMappingPassQueryOptions(const FPlayerKeyMapping& Mapping, const FPlayerMappableKeyQueryOptions& Options) const;
    // The names of the mappings whose current key is Key, in any slot; their number.
    int32 GetMappingNamesForKey(const FKey& Key, TArray<FName>& OutMappingNames) const;

    FString ProfileIdentifier;
    FText DisplayName;
    TMap<FName, FKeyMappingRow> PlayerMappedKeys;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FEnhancedInputUserSettingsApplied, UEnhancedInputUserSettings* /*Settings*/);

// A local player's own input settings, kept in the player's save slot "EnhancedInputUserSettings".
class UEnhancedInputUserSettings : public ULocalPlayerSaveGame
{
    DECLARE_CLASS(UEnhancedInputUserSettings, ULocalPlayerSaveGame)

public:
    UEnhancedInputUserSettings();

    static const TCHAR* const SlotName;

    // The player's settings from the slot, or new ones of SettingsClass (this class when null or not
    // a subclass) when the slot holds none of that class.
    static UEnhancedInputUserSettings* LoadOrCreateSettings(ULocalPlayer* LocalPlayer, UClass* SettingsClass = nullptr);

    // The identifier of the profile the settings start with.
    static const TCHAR* const DefaultProfileIdentifier;

    // Adds a context whose mappings the player may change: each of its player-mappable mappings
    // becomes the next slot of its name's row in the current profile, with the player's saved key
    // when there is one. False for a null context or one that is registered already.
    bool RegisterInputMappingContext(const UInputMappingContext* Context);
    bool IsMappingContextRegistered(const UInputMappingContext* Context) const;
    const TArray<TObjectPtr<const UInputMappingContext>>& GetRegisteredInputMappingContexts() const { return RegisteredMappingContexts; }

    // The key profiles (the default one is made with the settings) and the current one.
    const TArray<TObjectPtr<UEnhancedPlayerMappableKeyProfile>>& GetAllAvailableKeyProfiles() const { return KeyProfiles; }
    UEnhancedPlayerMappableKeyProfile* GetCurrentKeyProfile() const;
    UEnhancedPlayerMappableKeyProfile* GetKeyProfileWithIdentifier(const FString& ProfileId) const;

    // Gives the slot of the row Args names the new key (a slot the row lacks is added). False with a
    // reason for an unknown profile or mapping name, an invalid key or an unspecified slot.
    bool MapPlayerKey(const FMapPlayerKeyArgs& Args, FString& OutFailureReason);
    // Puts every key of the named row back to its default. False with a reason for an unknown
    // profile or mapping name.
    bool ResetAllPlayerKeysInRow(const FMapPlayerKeyArgs& Args, FString& OutFailureReason);
    // Told after every change of a player key.
    TMulticastDelegate<void()> OnKeyMappingsChanged;

    // Puts the settings in force and raises OnSettingsApplied.
    virtual void ApplySettings();
    // Writes the slot now.
    virtual void SaveSettings();
    // Writes the slot on a background task.
    virtual void AsyncSaveSettings();

    FEnhancedInputUserSettingsApplied OnSettingsApplied;

    // The player's rebindings (saved).
    TArray<FSavedPlayerKeyMapping> SavedKeyMappings;

private:
    UEnhancedPlayerMappableKeyProfile* FindProfile(const FString& ProfileId) const;
    void RememberKey(const FString& ProfileId, const FPlayerKeyMapping& Mapping);

    TArray<TObjectPtr<const UInputMappingContext>> RegisteredMappingContexts;
    TArray<TObjectPtr<UEnhancedPlayerMappableKeyProfile>> KeyProfiles;
    FString CurrentProfileIdentifier;
};
