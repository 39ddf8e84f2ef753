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
}

FString MakeWorldDebugIdentityKey(const FRZ_TovelkIdentityDescription& Description)
{
    return FString::Printf(TEXT("%d:%s"), static_cast<int32>(Description.IdentityType), *Description.IdentityName.ToString());
}

void CaptureIdentitiesView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds)
{
    if (!World) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Identities");
    // Keys compare ignoring case (FString's hash and equality do).
    TSet<FString> SeenKeys;
    TMap<FString, TSet<const AActor*>> Groups;
    TMap<FString, FString> SharingTexts;
    TArray<FRZ_WorldDebugEntry> Collected;

    for (TObjectIterator<URZ_TovelkIdentityComponent> It; It; ++It)
    {
        const URZ_TovelkIdentityComponent* Component = *It;
        if (Component->GetWorld() != World) continue;
        const AActor* Avatar = Component->GetOwner();
        if (!IsValid(Avatar)) continue;

        const FRZ_TovelkIdentityDescription Description = Component->GetIdentityDescription();
        const FString IdentityKey = MakeWorldDebugIdentityKey(Description);
        SeenKeys.Add(IdentityKey);
        TSet<const AActor*>& Group = Groups.FindOrAdd(IdentityKey);
        if (Group.Contains(Avatar)) continue;
        Group.Add(Avatar);

        const bool bAssigned = Description.IsValid();
        if (bAssigned && IsUniqueIdentityType(Description.IdentityType))
        {
            FString& Sharing = SharingTexts.FindOrAdd(IdentityKey);
            const int32 Carriers = Group.Num();
            if (Carriers <= SharingNamesShown)
            {
                if (!Sharing.IsEmpty()) Sharing += TEXT("\n");
                Sharing += Avatar->GetName();
            }
            else if (Carriers == SharingNamesShown + 1)
            {
                Sharing += TEXT("\nMore actors omitted; Count includes all.");
            }
        }

        // Outside the map the actor still counts as a carrier of its identity.
        const FVector Position = RootLocation(*Avatar);
        if (!IsInside(Bounds, Position)) continue;

        FRZ_WorldDebugEntry& Entry = Collected.Emplace_GetRef();
        Entry.Key = WorldDebugObjectKey(Component);
        Entry.Layer = ERZ_WorldDebugLayer::Identities;
        Entry.Position = Position;
        Entry.Object = const_cast<AActor*>(Avatar);
        Entry.Parent = Avatar->GetOwner() ? WorldDebugObjectKey(Avatar->GetOwner()) : FString();
        Entry.bActive = true;
        Entry.StatsActive = true;
        if (bAssigned)
        {
            Entry.Label = Description.IdentityName.ToString();
            Entry.StatsRowKey = IdentityKey;
            Entry.ContentSummary = TEXT("Valid identity; avatar observed in this world.");
            Entry.State = ERZ_WorldDebugState::Present;
        }
        else
        {
            Entry.Label = TEXT("Unassigned / ") + Avatar->GetClass()->GetName();
            Entry.StatsRowKey = TEXT("unassigned:") + Avatar->GetClass()->GetPathName();
            Entry.ContentSummary = TEXT("Unassigned identity; grouped by actor class.");
            Entry.State = ERZ_WorldDebugState::Unknown;
        }
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddAvatarDetails(Entry, IdentityKey, *Avatar);
    }

    // Every carrier is known now: the observations of unique identities carried more than once say so.
    for (FRZ_WorldDebugEntry& Entry : Collected)
    {
        const FString* Sharing = SharingTexts.Find(Entry.StatsRowKey);
        const TSet<const AActor*>* Group = Groups.Find(Entry.StatsRowKey);
        if (Sharing && Group && Group->Num() > 1)
        {
            Entry.RuleIds.Add(DuplicateIdentityRule);
            Entry.ContentSummary = TEXT("Actors sharing this unique identity:\n") + *Sharing;
        }
        Frame.AddEntry(MoveTemp(Entry));
    }

    // The authored definitions no actor of the world carries.
    const URZ_TovelkIdentitySubsystem* Identities = World->GetSubsystem<URZ_TovelkIdentitySubsystem>();
    if (!Identities || !Identities->GetIdentityCollection()) return;
    for (const ERZ_TovelkIdentityType Type : {ERZ_TovelkIdentityType::Gnome, ERZ_TovelkIdentityType::AuthoredTovelk})
    {
        for (const TPair<FName, UClass*>& Definition : Identities->GetAllIdentitiesByType(Type))
        {
            const FString IdentityKey = MakeWorldDebugIdentityKey(FRZ_TovelkIdentityDescription{Type, Definition.Key});
            if (SeenKeys.Contains(IdentityKey)) continue;
            FRZ_WorldDebugEntry Entry;
            Entry.Key = TEXT("identity:") + IdentityKey;
            Entry.Label = Definition.Key.ToString();
            Entry.StatsRowKey = IdentityKey;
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
