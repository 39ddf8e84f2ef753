/*
 * Decides from tags and user data whether an actor or component blends, and in which size class.
 * Both tag lookups share one ordered table and differ in how they ask for a tag; the actor lookup
 * also climbs the owner chain. DoesItBlend combines them into a yes or no for an actor.
 * Separately, the PCG helper recognises two engine classes that it looks up by name at run time.
 */
#include "MeshBlendOptions.h"

#include "Components/MeshComponent.h"
#include "GameFramework/Actor.h"
#include "Landscape/Landscape.h"
#include "MeshBlendConsoleVariables.h"
#include "MeshBlendNames.h"
#include "MeshBlendShared.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EAutoBlendOption)
    .Value("Small", EAutoBlendOption::Small)
    .Value("Medium", EAutoBlendOption::Medium)
    .Value("Large", EAutoBlendOption::Large)
    .Value("Extra_Large", EAutoBlendOption::Extra_Large)
    .Value("Disabled", EAutoBlendOption::Disabled);

IMPLEMENT_CLASS(UAutoBlendUserData)
    .Property("AutoBlendOption", &ThisClass::AutoBlendOption, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FMeshBlendPCGHelper);

namespace
{
// The option tags in the order they are tested: the first one present decides.
struct FOptionTag
{
    // A reference, so building the table does not read the name's value; it is read at each test.
    const FName& Tag;
    EAutoBlendOption Option;
};
// Disabled stands first, so an actor tagged both Disabled and Large is disabled.
const FOptionTag GOptionTags[] = {
    {MeshBlendNames::AutoBlendDisabled, EAutoBlendOption::Disabled},
    {MeshBlendNames::AutoBlendSmall, EAutoBlendOption::Small},
    {MeshBlendNames::AutoBlendMedium, EAutoBlendOption::Medium},
    {MeshBlendNames::AutoBlendLarge, EAutoBlendOption::Large},
    {MeshBlendNames::AutoBlendExtraLarge, EAutoBlendOption::Extra_Large},
};

// OutOption is written only on a match, so a caller can preset it with its fallback.
template <typename HasTagType>
bool FindOptionTag(HasTagType&& HasTag, EAutoBlendOption& OutOption)
{
    for (const FOptionTag& Entry : GOptionTags)
    {
        if (!HasTag(Entry.Tag)) continue;
        OutOption = Entry.Option;
        return true;
    }
    return false;
}
}

// The nearest tagged actor wins: an owner's tag counts only when the actor itself has none of the
// option tags. A null actor gives false.
bool FUAutoBlendHelper::TryGetBlendOptionFromActorTag(const AActor* Actor, EAutoBlendOption& OutOption)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FUAutoBlendHelper::TryGetBlendOptionFromActorTag");
    // The owner chain has no cycles (AActor::SetOwner refuses them).
    for (const AActor* Current = Actor; Current; Current = Current->GetOwner())
    {
        if (FindOptionTag([Current](FName Tag) { return Current->ActorHasTag(Tag); }, OutOption)) return true;
    }
    return false;
}

bool FUAutoBlendHelper::TryGetBlendOptionFromComponentTag(const UActorComponent* Component, EAutoBlendOption& OutOption)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FUAutoBlendHelper::TryGetBlendOptionFromComponentTag");
    if (!Component) return false;
    return FindOptionTag([Component](FName Tag) { return Component->ComponentHasTag(Tag); }, OutOption);
}

bool FUAutoBlendHelper::DoesItBlend(const AActor* Actor)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FUAutoBlendHelper::DoesItBlend");
    if (!Actor || Actor->IsA<ALandscapeProxy>()) return false;
    EAutoBlendOption Option = EAutoBlendOption::Disabled;
    // A tag found on the actor or its owners settles the answer; the components are looked at only
    // without one.
    if (TryGetBlendOptionFromActorTag(Actor, Option)) return Option != EAutoBlendOption::Disabled;
    for (const UActorComponent* Component : Actor->GetComponents())
    {
        const UMeshComponent* Mesh = Cast<UMeshComponent>(Component);
        if (!Mesh) continue;
        EAutoBlendOption ComponentOption = EAutoBlendOption::Disabled;
        if (TryGetBlendOptionFromComponentTag(Mesh, ComponentOption) && ComponentOption != EAutoBlendOption::Disabled) return true;
        if (FMeshBlendShared::GetAutoBlendUserData(Mesh)) return true;
    }
    return false;
}

bool FMeshBlendPCGHelper::IsPCGActor(const AActor* Actor)
{
    if (!MeshBlendCVars::PCG.GetValueOnGameThread()) return false;
    // The lookup runs on the first call made with the setting on, and its outcome, found or not,
    // is kept for later calls.
    if (!bClassesLookedUp)
    {
        // "PCG.PCGVolume" and "PCG.PCGPartitionActor": the classes of the engine's PCG module, in its
        // script package.
        PCGVolumeClass = FindObject<UClass>(nullptr, TEXT("/Script/PCG.PCGVolume"));
        PCGPartitionActorClass = FindObject<UClass>(nullptr, TEXT("/Script/PCG.PCGPartitionActor"));
        // Both classes must be found; with only one, no actor counts as a PCG actor.
        bClassesFound = PCGVolumeClass && PCGPartitionActorClass;
        bClassesLookedUp = true;
    }
    if (!bClassesFound || !Actor) return false;
    return Actor->IsA(PCGVolumeClass) || Actor->IsA(PCGPartitionActorClass);
}
