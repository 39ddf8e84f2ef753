#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// A named set of console-variable values for a kind of device, on top of its parent's.
class UDeviceProfile : public UObject
{
    DECLARE_CLASS(UDeviceProfile, UObject)

public:
    UDeviceProfile() = default;

    // The profile's name ("Linux", "Linux_High" ...).
    FString ProfileName;
    // The platform the profile is for.
    FString DeviceType;
    // The profile whose values this one builds on (empty for none).
    FString BaseProfileName;
    // "name=value" lines, set at device-profile priority when the profile is applied.
    TArray<FString> CVars;

    // The value of Name this profile gives, its own first, then its parents'.
    bool GetConsolidatedCVarValue(const TCHAR* Name, FString& OutValue) const;
    UDeviceProfile* GetParentProfile() const;
};

// The device profiles: those made in code and those the "DeviceProfiles" configuration describes
// (a section "[<Name> DeviceProfile]" with DeviceType, BaseProfileName and +CVars lines), the active
// one (the platform's, unless an override is set) and the override. Applying a profile sets its
// values (parents first) at ECVF_SetByDeviceProfile. Game thread only.
class UDeviceProfileManager : public UObject
{
    DECLARE_CLASS(UDeviceProfileManager, UObject)

public:
    UDeviceProfileManager() = default;

    static UDeviceProfileManager& Get();
    // The profile of the running platform ("Linux" unless a host says otherwise).
    static FString GetPlatformDeviceProfileName();
    static void SetPlatformDeviceProfileName(const FString& Name);

    // The profile of that name, read from the configuration when it is described there; made (as a
    // profile of the platform, without parent) when it is not and bCreateProfileOnFail.
    UDeviceProfile* FindProfile(const FString& ProfileName, bool bCreateProfileOnFail = true);
    UDeviceProfile* CreateProfile(const FString& ProfileName, const FString& ProfileType, const FString& ParentName = FString());
    // Whether a profile of that name exists or the configuration describes one.
    bool HasLoadableProfileName(const FString& ProfileName, FName PlatformName = NAME_None) const;

    // The override when one is set, else the platform's profile.
    UDeviceProfile* GetActiveProfile();
    FString GetActiveDeviceProfileName() { return GetActiveProfile() ? GetActiveProfile()->ProfileName : FString(); }
    // Makes Profile the active one and applies its values.
    void SetOverrideDeviceProfile(UDeviceProfile* Profile);
    // Drops the override and applies the platform's profile again.
    void RestoreDefaultDeviceProfile();
    bool HasOverride() const { return OverrideProfile != nullptr; }

    // Forgets every profile and the override (hosts and tests).
    void Reset();

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    static void ApplyProfile(const UDeviceProfile* Profile);

    TArray<TObjectPtr<UDeviceProfile>> Profiles;
    TObjectPtr<UDeviceProfile> OverrideProfile;
};
