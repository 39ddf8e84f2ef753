#include "Providers/RZ_WorldDebugIdentityView.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/SceneComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/Package.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

namespace
{
const FName SpawnSettingsPropertyName(TEXT("SpawnCharacterSettingsOnLevelStart"));
const FName ConfiguredIdentityPropertyName(TEXT("Identity"));
const FName DuplicateIdentityRule(TEXT("DuplicateIdentity"));
// The sharing text of an identity names at most this many actors, then says that more were left out.
constexpr int32 SharingNamesShown = 5;

bool IsUniqueIdentityType(ERZ_TovelkIdentityType Type)
{
    return Type == ERZ_TovelkIdentityType::AuthoredTovelk || Type == ERZ_TovelkIdentityType::Gnome;
}

FVector RootLocation(const AActor& Actor)
{
    const USceneComponent* Root = Actor.GetRootComponent();
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// Inclusive on every edge, X and Y only.
bool IsInside(const FBox2D& Bounds, const FVector& Position)
{
    return Position.X >= Bounds.Min.X && Position.X <= Bounds.Max.X && Position.Y >= Bounds.Min.Y && Position.Y <= Bounds.Max.Y;
}

void AddAvatarDetails(FRZ_WorldDebugEntry& Entry, const FString& IdentityKey, const AActor& Avatar)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.Facts.Reset();
    Entry.AddFact(TEXT("Identity key: ") + IdentityKey);
    Entry.AddFact(TEXT("Avatar: observed actor"));
    Entry.AddFact(TEXT("Actor: ") + Avatar.GetName());
    Entry.AddFact(TEXT("Spawnpoint provenance: unavailable; no nearest-point inference"));
    Entry.AddFact(TEXT("Identity equality does not imply the same actor"));
}

void AddDefinitionDetails(FRZ_WorldDebugEntry& Entry)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.Facts.Reset();
    Entry.AddFact(TEXT("Identity: authored definition"));
    Entry.AddFact(TEXT("Avatar: none observed in this process"));
    Entry.AddFact(TEXT("Position: unavailable; definition is not a world instance"));
}

// The identities the objects of a spawner's array are set up with, in array order.
void AddSpawnerDetails(FRZ_WorldDebugEntry& Entry, const FArrayProperty& Array, const FObjectPropertyBase& Element, const AActor& Spawner)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.Facts.Reset();
    Entry.AddFact(TEXT("Position: spawner origin, not sampled spawn target"));
    Entry.AddFact(TEXT("Resolved spawnpoints: not retained by this provider"));
    const FScriptArrayHelper Helper(&Array, Array.ContainerPtrToValuePtr<void>(&Spawner));
    for (int32 Index = 0; Index < Helper.Num(); ++Index)
    {
        const UObject* Settings = Element.GetObjectPropertyValue(Helper.GetRawPtr(Index));
        if (!Settings) continue;
        const FStructProperty* Identity = CastField<FStructProperty>(Settings->GetClass()->FindPropertyByName(ConfiguredIdentityPropertyName));
        if (!Identity || Identity->Struct != FRZ_TovelkIdentityDescription::StaticStruct()) continue;
        const FRZ_TovelkIdentityDescription* Description = Identity->ContainerPtrToValuePtr<FRZ_TovelkIdentityDescription>(Settings);
        Entry.AddFact(TEXT("Configured identity: ") + Description->IdentityName.ToString());
    }
}

// One group per identity key seen on an avatar anywhere in the world (keys compare ignoring case,
// as FString's hash and equality do); a group's carriers are distinct actors.
struct FIdentityGroup
{
    int32 Carriers = 0;
    FString Sharing;
    // The duplicate text its observations show, made once every carrier is known.
    FString SharingSummary;
};
// One actor carrying the identity of a group.
struct FCarrier
{
    const AActor* Avatar = nullptr;
    int32 Group = INDEX_NONE;
    bool operator==(const FCarrier& Other) const = default;
    friend uint32 GetTypeHash(const FCarrier& Carrier) { return HashCombine(::GetTypeHash(Carrier.Avatar), ::GetTypeHash(Carrier.Group)); }
};
// An avatar inside the map, made into an observation once every carrier is known.
struct FAvatarSeen
{
    const URZ_TovelkIdentityComponent* Component = nullptr;
    const AActor* Avatar = nullptr;
    int32 Group = INDEX_NONE;
    FRZ_TovelkIdentityDescription Description;
    FVector Position = FVector::ZeroVector;
};
// The texts of the unassigned observations of one actor class.
struct FUnassignedClassTexts
{
    FString Label;
    FString RowKey;
};

void AppendIdentityKey(const FRZ_TovelkIdentityDescription& Description, FString& Out)
{
    Out.AppendInt(static_cast<int32>(Description.IdentityType));
    Out.AppendChar(':');
    Description.IdentityName.AppendString(Out);
}

// The separator UObject::GetPathName writes before the name of an object that has an outer.
char PathSeparatorOf(const UObject& Object)
{
    const UObject* Outer = Object.GetOuter();
    const UObject* OuterOuter = Outer->GetOuter();
    const bool bOuterIsPackage = Outer->GetClass() == UPackage::StaticClass();
    const bool bOuterOuterIsPackage = OuterOuter && OuterOuter->GetClass() == UPackage::StaticClass();
    return !bOuterIsPackage && bOuterOuterIsPackage ? ':' : '.';
}

// The object's path name as UObject::GetPathName writes it, appended to Out without a text per outer.
void AppendObjectPath(const UObject& Object, FString& Out)
{
    if (const UObject* Outer = Object.GetOuter())
    {
        AppendObjectPath(*Outer, Out);
        Out.AppendChar(PathSeparatorOf(Object));
    }
    Object.GetFName().AppendString(Out);
}

// The path of the outer of the actors last seen (their level, mostly the same for every avatar).
struct FOuterPath
{
    const UObject* Outer = nullptr;
    FString Path;
};

// A component's path: its actor's outer's path written once while it stays the same, then the two names.
void AppendComponentPath(const UObject& Component, FString& Out, FOuterPath& Cached)
{
    const UObject* Owner = Component.GetOuter();
    const UObject* OwnerOuter = Owner ? Owner->GetOuter() : nullptr;
    if (!OwnerOuter)
    {
        AppendObjectPath(Component, Out);
        return;
    }
    if (Cached.Outer != OwnerOuter)
    {
        Cached.Outer = OwnerOuter;
        Cached.Path.Reset();
        AppendObjectPath(*OwnerOuter, Cached.Path);
    }
    Out += Cached.Path;
    Out.AppendChar(PathSeparatorOf(*Owner));
    Owner->GetFName().AppendString(Out);
    Out.AppendChar(PathSeparatorOf(Component));
    Component.GetFName().AppendString(Out);
}
}

FString MakeWorldDebugIdentityKey(const FRZ_TovelkIdentityDescription& Description)
{
    FString Key;
    AppendIdentityKey(Description, Key);
    return Key;
}

namespace
{
// The observation of one avatar, on a new entry.
void FillAvatarEntry(FRZ_WorldDebugEntry& Entry, const FAvatarSeen& Avatar, const FIdentityGroup& Group, const FString& IdentityKey,
                     const FString& Key, TMap<const UClass*, FUnassignedClassTexts>& ClassTexts, const FRZ_WorldDebugFrame& Frame)
{
    Entry.Key = Key;
    Entry.Layer = ERZ_WorldDebugLayer::Identities;
    Entry.Position = Avatar.Position;
    Entry.Object = const_cast<AActor*>(Avatar.Avatar);
    if (const AActor* Owner = Avatar.Avatar->GetOwner()) Entry.Parent = WorldDebugObjectKey(Owner);
    Entry.bActive = true;
    Entry.StatsActive = true;
    if (Avatar.Description.IsValid())
    {
        Avatar.Description.IdentityName.AppendString(Entry.Label);
        Entry.StatsRowKey = IdentityKey;
        Entry.State = ERZ_WorldDebugState::Present;
        if (!Group.SharingSummary.IsEmpty())
        {
            Entry.RuleIds.Add(DuplicateIdentityRule);
            Entry.ContentSummary = Group.SharingSummary;
        }
        else
        {
            Entry.ContentSummary = TEXT("Valid identity; avatar observed in this world.");
        }
    }
    else
    {
        const UClass* Class = Avatar.Avatar->GetClass();
        FUnassignedClassTexts* Texts = ClassTexts.Find(Class);
        if (!Texts) Texts = &ClassTexts.Add(Class, FUnassignedClassTexts{TEXT("Unassigned / ") + Class->GetName(), TEXT("unassigned:") + Class->GetPathName()});
        Entry.Label = Texts->Label;
        Entry.StatsRowKey = Texts->RowKey;
        Entry.ContentSummary = TEXT("Unassigned identity; grouped by actor class.");
        Entry.State = ERZ_WorldDebugState::Unknown;
    }
    if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddAvatarDetails(Entry, IdentityKey, *Avatar.Avatar);
}
}

void CaptureIdentitiesView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds)
{
    if (!World) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Identities");
    TMap<FString, int32> GroupOfKey;
    TArray<FIdentityGroup> Groups;
    TArray<FString> GroupKeys;
    TSet<FCarrier> Carriers;
    TArray<FAvatarSeen> Avatars;
    // Every identity key and object path is written into one of these first, and copied only where kept.
    FString KeyText;
    FString PathText;
    FOuterPath OuterPath;

    for (TObjectIterator<URZ_TovelkIdentityComponent> It; It; ++It)
    {
        const URZ_TovelkIdentityComponent* Component = *It;
        if (Component->GetWorld() != World) continue;
        const AActor* Avatar = Component->GetOwner();
        if (!IsValid(Avatar)) continue;

        const FRZ_TovelkIdentityDescription Description = Component->GetIdentityDescription();
        KeyText.Reset();
        AppendIdentityKey(Description, KeyText);
        // The key is copied only for a new group.
        int32& GroupSlot = GroupOfKey.FindOrAdd(KeyText, INDEX_NONE);
        if (GroupSlot == INDEX_NONE)
        {
            GroupSlot = Groups.Num();
            Groups.AddDefaulted();
            GroupKeys.Add(KeyText);
        }
        const int32 GroupIndex = GroupSlot;
        bool bAlreadyCarried = false;
        Carriers.Add(FCarrier{Avatar, GroupIndex}, &bAlreadyCarried);
        if (bAlreadyCarried) continue;
        FIdentityGroup& Group = Groups[GroupIndex];
        ++Group.Carriers;

        if (Description.IsValid() && IsUniqueIdentityType(Description.IdentityType))
        {
            if (Group.Carriers <= SharingNamesShown)
            {
                if (!Group.Sharing.IsEmpty()) Group.Sharing += TEXT("\n");
                Avatar->GetFName().AppendString(Group.Sharing);
            }
            else if (Group.Carriers == SharingNamesShown + 1)
            {
                Group.Sharing += TEXT("\nMore actors omitted; Count includes all.");
            }
        }

        // Outside the map the actor still counts as a carrier of its identity.
        const FVector Position = RootLocation(*Avatar);
        if (!IsInside(Bounds, Position)) continue;
        Avatars.Add(FAvatarSeen{Component, Avatar, GroupIndex, Description, Position});
    }

    // Every carrier is known now: the observations of unique identities carried more than once say so.
    for (FIdentityGroup& Group : Groups)
    {
        if (!Group.Sharing.IsEmpty() && Group.Carriers > 1) Group.SharingSummary = TEXT("Actors sharing this unique identity:\n") + Group.Sharing;
    }
    TMap<const UClass*, FUnassignedClassTexts> ClassTexts;
    const int32 LayerSlot = static_cast<uint8>(ERZ_WorldDebugLayer::Identities);
    if (!Frame.EntrySink) Frame.Entries.Reserve(Frame.Entries.Num() + Avatars.Num());
    for (const FAvatarSeen& Avatar : Avatars)
    {
        const FString& IdentityKey = GroupKeys[Avatar.Group];
        const FIdentityGroup& Group = Groups[Avatar.Group];
        // The component's key (a component is never a pawn: its key is its path).
        PathText.Reset();
        AppendComponentPath(*Avatar.Component, PathText, OuterPath);
        // The frame admits an observation it only counts the way AddEntry does; the others (a sink's,
        // the selected one's) go through AddEntry whole.
        if (!Frame.EntrySink && !Frame.Query.IsSelected(PathText))
        {
            if (!Frame.AdmitObservation(ERZ_WorldDebugLayer::Identities, PathText)) continue;
            ++Frame.LayerCounts[LayerSlot];
            FRZ_WorldDebugEntry& Entry = Frame.Entries.Emplace_GetRef();
            FillAvatarEntry(Entry, Avatar, Group, IdentityKey, PathText, ClassTexts, Frame);
            Entry.bDetailsAvailable = RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey);
            continue;
        }
        FRZ_WorldDebugEntry Entry;
        FillAvatarEntry(Entry, Avatar, Group, IdentityKey, PathText, ClassTexts, Frame);
        Frame.AddEntry(MoveTemp(Entry));
    }

    // The authored definitions no actor of the world carries.
    const URZ_TovelkIdentitySubsystem* Identities = World->GetSubsystem<URZ_TovelkIdentitySubsystem>();
    if (!Identities || !Identities->GetIdentityCollection()) return;
    for (const ERZ_TovelkIdentityType Type : {ERZ_TovelkIdentityType::Gnome, ERZ_TovelkIdentityType::AuthoredTovelk})
    {
        for (const TPair<FName, UClass*>& Definition : Identities->GetAllIdentitiesByType(Type))
        {
            KeyText.Reset();
            AppendIdentityKey(FRZ_TovelkIdentityDescription{Type, Definition.Key}, KeyText);
            if (GroupOfKey.Contains(KeyText)) continue;
            FRZ_WorldDebugEntry Entry;
            Entry.Key = TEXT("identity:") + KeyText;
            Entry.Label = Definition.Key.ToString();
            Entry.StatsRowKey = KeyText;
            Entry.Layer = ERZ_WorldDebugLayer::Identities;
            Entry.bHasPosition = false;
            Entry.State = ERZ_WorldDebugState::Absent;
            Entry.ContentSummary = TEXT("Identity defined; avatar not observed.");
            if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddDefinitionDetails(Entry);
            Frame.AddEntry(MoveTemp(Entry));
        }
    }
}

void CaptureSpawnpointsView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds)
{
    if (!World) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Spawnpoints");
    for (AActor* Actor : Frame.GetCaptureContext(World).GetActors())
    {
        if (!Actor) continue;
        const FProperty* Property = Actor->GetClass()->FindPropertyByName(SpawnSettingsPropertyName);
        if (!Property) continue;
        const FVector Position = RootLocation(*Actor);
        if (!IsInside(Bounds, Position)) continue;
        const FArrayProperty* Array = CastField<FArrayProperty>(Property);
        const FObjectPropertyBase* Element = Array ? CastField<FObjectPropertyBase>(Array->Inner) : nullptr;
        if (!Element) continue;

        FRZ_WorldDebugEntry Entry;
        Entry.Key = WorldDebugObjectKey(Actor);
        Entry.Label = Actor->GetName();
        Entry.Layer = ERZ_WorldDebugLayer::Spawnpoints;
        Entry.State = ERZ_WorldDebugState::Present;
        Entry.Position = Position;
        Entry.Object = Actor;
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddSpawnerDetails(Entry, *Array, *Element, *Actor);
        Frame.AddEntry(MoveTemp(Entry));
    }
}

void GameIdentitiesHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    if (!IsWorldDebugGameWorld(World) || !Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Identities)) return;
    CaptureIdentitiesView(World, Frame, Bounds);
}

void GameSpawnpointsHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    if (!World || !Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Spawnpoints)) return;
    CaptureSpawnpointsView(World, Frame, Bounds);
}

namespace
{
FRZ_WorldDebugCaptureHook StatsHook(void (*Callback)(UWorld*, const FBox2D&, FRZ_WorldDebugFrame&))
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = Callback;
    Hook.bStats = true;
    return Hook;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GIdentitiesHook(GetWorldDebugCaptureHookRegistry(), TEXT("game.Identities"),
                                                                            StatsHook(&GameIdentitiesHook), 22);
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GSpawnpointsHook(GetWorldDebugCaptureHookRegistry(), TEXT("game.Spawnpoints"),
                                                                             StatsHook(&GameSpawnpointsHook), 23);
}
