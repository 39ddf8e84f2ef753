/*
 * Keeps named device profiles, each a list of console variable lines with an optional parent, and
 * applies them to the console manager. FindProfile loads a profile from the DeviceProfiles config
 * on first request and keeps it in Profiles. Lookups walk from child to parent, while ApplyProfile
 * sets values from the root down, so in both a child overrides its parent. An override profile,
 * while set, takes the place of the platform's own profile.
 */
#include "DeviceProfiles/DeviceProfileManager.h"

#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogDeviceProfileManager, Log, All);

IMPLEMENT_CLASS(UDeviceProfile)
    .Property("ProfileName", &ThisClass::ProfileName)
    .Property("DeviceType", &ThisClass::DeviceType)
    .Property("BaseProfileName", &ThisClass::BaseProfileName)
    .Property("CVars", &ThisClass::CVars);
IMPLEMENT_CLASS(UDeviceProfileManager);

namespace
{
const FString DeviceProfilesIni = TEXT("DeviceProfiles");
// Bounds the parent walks, which would otherwise never end if two profiles named each other as
// parent.
constexpr int32 MaxParentDepth = 16;

// Returns a reference to a function-local static, so the getter and setter share one string that
// is built on first use.
FString& PlatformProfileName()
{
    static FString Name = TEXT("Linux");
    return Name;
}

// The profile Linux is read from the section "Linux DeviceProfile".
FString SectionOf(const FString& ProfileName)
{
    return ProfileName + TEXT(" DeviceProfile");
}

// Splits at the first equals sign, so "a.b = x=y" gives name a.b and value x=y. A line with no
// equals sign or a blank name is refused; a blank value is accepted.
bool SplitCVar(const FString& Line, FString& Name, FString& Value)
{
    if (!Line.Split(TEXT("="), &Name, &Value)) return false;
    Name.TrimStartAndEndInline();
    Value.TrimStartAndEndInline();
    return !Name.IsEmpty();
}
}

// Searches this profile and then its ancestors, and stops at the first line whose name matches,
// ignoring case. OutValue is left untouched when nothing matches.
bool UDeviceProfile::GetConsolidatedCVarValue(const TCHAR* Name, FString& OutValue) const
{
    const UDeviceProfile* Profile = this;
    for (int32 Depth = 0; Profile && Depth < MaxParentDepth; ++Depth, Profile = Profile->GetParentProfile())
    {
        for (const FString& Line : Profile->CVars)
        {
            FString Key, Value;
            if (SplitCVar(Line, Key, Value) && Key.Equals(Name, ESearchCase::IgnoreCase))
            {
                OutValue = Value;
                return true;
            }
        }
    }
    return false;
}

UDeviceProfile* UDeviceProfile::GetParentProfile() const
{
    // A profile that names itself as parent counts as a root.
    if (BaseProfileName.IsEmpty() || BaseProfileName.Equals(ProfileName, ESearchCase::IgnoreCase)) return nullptr;
    // Passing false keeps a misspelt parent name from creating an empty profile; the chain just
    // ends there.
    return UDeviceProfileManager::Get().FindProfile(BaseProfileName, false);
}

UDeviceProfileManager& UDeviceProfileManager::Get()
{
    static UDeviceProfileManager* Manager = [] {
        UDeviceProfileManager* Made = NewObject<UDeviceProfileManager>(GetTransientPackage(), FName(TEXT("DeviceProfileManager")));
        // Rooted because the static pointer is invisible to the garbage collector.
        Made->AddToRoot();
        return Made;
    }();
    return *Manager;
}

FString UDeviceProfileManager::GetPlatformDeviceProfileName()
{
    return PlatformProfileName();
}

void UDeviceProfileManager::SetPlatformDeviceProfileName(const FString& Name)
{
    PlatformProfileName() = Name;
}

// Neither Profiles nor OverrideProfile is registered as a property above, so this is where they
// are reported to the collector.
void UDeviceProfileManager::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UDeviceProfileManager* This = static_cast<UDeviceProfileManager*>(InThis);
    for (TObjectPtr<UDeviceProfile>& Profile : This->Profiles) Collector.AddReferencedObject(Profile, This);
    Collector.AddReferencedObject(This->OverrideProfile, This);
    Super::AddReferencedObjects(InThis, Collector);
}

UDeviceProfile* UDeviceProfileManager::CreateProfile(const FString& ProfileName, const FString& ProfileType, const FString& ParentName)
{
    if (ProfileName.IsEmpty()) return nullptr;
    // A known name returns the existing profile as it is; the type and parent passed in are then
    // ignored.
    if (UDeviceProfile* Existing = FindProfile(ProfileName, false)) return Existing;
    UDeviceProfile* Profile = NewObject<UDeviceProfile>(this);
    Profile->ProfileName = ProfileName;
    Profile->DeviceType = ProfileType;
    Profile->BaseProfileName = ParentName;
    Profiles.Add(Profile);
    return Profile;
}

// Tries the loaded profiles, then the config section, and creates a profile last, if asked. A
// loaded profile is added to Profiles, so later config changes to its section are not seen until
// Reset.
UDeviceProfile* UDeviceProfileManager::FindProfile(const FString& ProfileName, bool bCreateProfileOnFail)
{
    for (UDeviceProfile* Profile : Profiles)
    {
        if (Profile && Profile->ProfileName.Equals(ProfileName, ESearchCase::IgnoreCase)) return Profile;
    }
    if (ProfileName.IsEmpty()) return nullptr;
    const FString Section = SectionOf(ProfileName);
    if (GConfig->DoesSectionExist(*Section, DeviceProfilesIni))
    {
        UDeviceProfile* Profile = NewObject<UDeviceProfile>(this);
        Profile->ProfileName = ProfileName;
        GConfig->GetString(*Section, TEXT("DeviceType"), Profile->DeviceType, DeviceProfilesIni);
        GConfig->GetString(*Section, TEXT("BaseProfileName"), Profile->BaseProfileName, DeviceProfilesIni);
        GConfig->GetArray(*Section, TEXT("CVars"), Profile->CVars, DeviceProfilesIni);
        Profiles.Add(Profile);
        return Profile;
    }
    return bCreateProfileOnFail ? CreateProfile(ProfileName, GetPlatformDeviceProfileName()) : nullptr;
}

// Gives the same name answer as FindProfile without loading or creating anything.
bool UDeviceProfileManager::HasLoadableProfileName(const FString& ProfileName, FName PlatformName) const
{
    if (ProfileName.IsEmpty()) return false;
    for (const UDeviceProfile* Profile : Profiles)
    {
        if (Profile && Profile->ProfileName.Equals(ProfileName, ESearchCase::IgnoreCase)) return true;
    }
    return GConfig->DoesSectionExist(*SectionOf(ProfileName), DeviceProfilesIni);
}

UDeviceProfile* UDeviceProfileManager::GetActiveProfile()
{
    return OverrideProfile ? OverrideProfile.Get() : FindProfile(GetPlatformDeviceProfileName(), true);
}

void UDeviceProfileManager::ApplyProfile(const UDeviceProfile* Profile)
{
    // Parents first, so that a child's value wins.
    TArray<const UDeviceProfile*> Chain;
    // Inserting at the front turns the child-to-parent walk around: for a phone profile based on
    // Mobile, Chain becomes Mobile, phone.
    for (const UDeviceProfile* Link = Profile; Link && Chain.Num() < MaxParentDepth; Link = Link->GetParentProfile()) Chain.Insert(Link, 0);
    for (const UDeviceProfile* Link : Chain)
    {
        for (const FString& Line : Link->CVars)
        {
            FString Name, Value;
            if (!SplitCVar(Line, Name, Value)) continue;
            // Set with device-profile priority, so the console manager can weigh the value against
            // other sources. A name that no variable has is only logged.
            if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Name)) Variable->Set(*Value, ECVF_SetByDeviceProfile);
            else UE_LOG(LogDeviceProfileManager, Verbose, TEXT("Device profile %s: no console variable %s"), *Link->ProfileName, *Name);
        }
    }
}

void UDeviceProfileManager::SetOverrideDeviceProfile(UDeviceProfile* Profile)
{
    if (!Profile) return;
    OverrideProfile = Profile;
    ApplyProfile(Profile);
}

void UDeviceProfileManager::RestoreDefaultDeviceProfile()
{
    if (!OverrideProfile) return;
    // Cleared before GetActiveProfile runs, which would otherwise return the override again.
    OverrideProfile = nullptr;
    ApplyProfile(GetActiveProfile());
}

// Forgets the loaded profiles, so the next FindProfile reads the config again. Console variables
// already set keep their values.
void UDeviceProfileManager::Reset()
{
    Profiles.Empty();
    OverrideProfile = nullptr;
}
