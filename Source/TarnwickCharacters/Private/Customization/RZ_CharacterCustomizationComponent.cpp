/*
 * Turns a base descriptor plus per-slot overrides into a final descriptor and dresses the owner's
 * main mesh from it. Client requests pass through reliable server events, are checked against the
 * collections, and then change overrides, preset or skin on the server. GenerateFinalDescriptor
 * merges the inputs and calls ApplyCustomization, which clears the slots, finds the collection,
 * and loads the assets. OnCustomizationAssetsLoaded then builds components and materials, with the
 * skin laid on last. The final descriptor and the skin override name are the replicated state;
 * CustomizationSlots holds what is currently worn.
 */
#include "Customization/RZ_CharacterCustomizationComponent.h"

#include "Components/SkeletalMeshComponent.h"
#include "Customization/RZ_BaseAnimInstance.h"
#include "Customization/RZ_CharacterCustomizationCollection.h"
#include "Customization/RZ_CharacterCustomizationPreset.h"
#include "Customization/RZ_CharacterCustomizationSubsystem.h"
#include "Customization/RZ_CustomizationAssets.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineTypes.h"
#include "Engine/NetConnection.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

namespace Tags = TarnwickGameplayTags;

IMPLEMENT_STRUCT(FRZ_CustomizationSlotEntry)
    .Property("EntryComponent", &ThisStruct::EntryComponent, CPF_None)
    .Property("EntrySlotTag", &ThisStruct::EntrySlotTag, CPF_None)
    .Property("SlotSkeletalMesh", &ThisStruct::SlotSkeletalMesh, CPF_None)
    .Property("SlotParameters", &ThisStruct::SlotParameters, CPF_None)
    .Property("SlotAttachSocket", &ThisStruct::SlotAttachSocket, CPF_None)
    .Property("SlotOwnsComponentLifetime", &ThisStruct::SlotOwnsComponentLifetime, CPF_None);

IMPLEMENT_CLASS(URZ_BaseAnimInstance).Property("ScaleSpeedMultiplier", &ThisClass::ScaleSpeedMultiplier, CPF_BlueprintReadOnly);

// Only FinalCustomizationDescriptor and SkinOverrideName are replicated, each with its own OnRep
// function. The base descriptor and the overrides are inputs that stay on the machine that set
// them. The event names here must match the strings passed to ProcessEventWithArgs below.
IMPLEMENT_CLASS(URZ_CharacterCustomizationComponent)
    .Property("FinalCustomizationDescriptor", &ThisClass::FinalCustomizationDescriptor, CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_FinalCustomizationDescriptor, TEXT("OnRep_FinalCustomizationDescriptor"))
    .Property("BaseCustomizationDescriptor", &ThisClass::BaseCustomizationDescriptor, CPF_Edit)
    .Property("SlotOverrides", &ThisClass::SlotOverrides, CPF_Edit)
    .Property("CustomizationCollection", &ThisClass::CustomizationCollection, CPF_Transient)
    .Property("MainCustomizationMesh", &ThisClass::MainCustomizationMesh, CPF_Transient)
    .Property("GeneratedCustomizationMeshes", &ThisClass::GeneratedCustomizationMeshes, CPF_Transient)
    .Property("CustomizationSlots", &ThisClass::CustomizationSlots, CPF_Transient)
    .Property("SkinOverrideName", &ThisClass::SkinOverrideName, CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_SkinOverrideName, TEXT("OnRep_SkinOverrideName"))
    .Property("SkinOverrideParameters", &ThisClass::SkinOverrideParameters, CPF_Transient)
    .Property("bLightChannel0", &ThisClass::bLightChannel0, CPF_Edit)
    .Property("bLightChannel1", &ThisClass::bLightChannel1, CPF_Edit)
    .Property("bLightChannel2", &ThisClass::bLightChannel2, CPF_Edit)
    .Property("ForcedLodLevel", &ThisClass::ForcedLodLevel, CPF_Edit)
    .Property("CustomizationGender", &ThisClass::CustomizationGender, CPF_Edit)
    .Event("Server_RequestSlotChoice", &ThisClass::Server_RequestSlotChoice_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"SlotDescriptor"})
    .Event("Server_RequestPreset", &ThisClass::Server_RequestPreset_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Preset"})
    .Event("Server_RequestSkinOverride", &ThisClass::Server_RequestSkinOverride_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"InAssetName"});

namespace
{
bool Live(const UObject* Object) { return IsValid(Object); }

template <typename T>
T* Resolved(const TSoftObjectPtr<URZ_BaseCustomizationAsset>& Soft)
{
    // Get returns an asset that is already in memory and never starts a load, so null can mean
    // either not loaded or of another class.
    return Cast<T>(Soft.Get());
}

// Lists the slots a client may choose through a slot request. The skin slot is absent, so a skin
// can only be asked for through Server_RequestSkinOverride, which has its own check.
bool IsKnownSlot(const FGameplayTag& Slot)
{
    const FGameplayTag Known[] = {Tags::Customization_Slot_Body,         Tags::Customization_Slot_Head,        Tags::Customization_Slot_Hair,
                                  Tags::Customization_Slot_FacialHair,   Tags::Customization_Slot_ClothingTop, Tags::Customization_Slot_ClothingBottom,
                                  Tags::Customization_Slot_UnderwearTop, Tags::Customization_Slot_UnderwearBottom,
                                  Tags::Customization_Slot_Accessory,    Tags::Customization_Slot_Back,        Tags::Customization_Slot_Hat};
    for (const FGameplayTag& Tag : Known)
    {
        if (Tag == Slot) return true;
    }
    return false;
}

bool GenderAllows(const FGameplayTag& EntryGender, const FGameplayTag& Gender)
{
    const FGameplayTag Any = Tags::Customization_Gender_Any;
    // Here an invalid Gender allows every entry, just as Any does. Otherwise the entry must be
    // tagged Any or carry the same gender.
    return !Gender.IsValid() || Gender == Any || EntryGender == Any || EntryGender == Gender;
}

// Returns false so that a check can store its reason and fail in one statement; a null OutReason
// just drops the text.
bool Refuse(FString* OutReason, const FString& Reason)
{
    if (OutReason) *OutReason = Reason;
    return false;
}
}

URZ_CharacterCustomizationComponent::URZ_CharacterCustomizationComponent()
{
    SetIsReplicatedByDefault(true);
    FinalCustomizationDescriptor.CharacterScale = 1.0f;
    BaseCustomizationDescriptor.CharacterScale = 1.0f;
    CustomizationGender = Tags::Customization_Gender_Any;
}

bool URZ_CharacterCustomizationComponent::IsServer() const
{
    const AActor* Owner = GetOwner();
    // A component without an owner counts as the server, so it can be used on its own.
    return !Owner || Owner->HasAuthority();
}

// --- Descriptors ---------------------------------------------------------------------------

void URZ_CharacterCustomizationComponent::SetBaseCustomizationDescriptor(const FRZ_CharacterCustomizationDescriptor& InDescriptor,
                                                                          bool GenerateNewDescriptor)
{
    BaseCustomizationDescriptor = InDescriptor;
    if (GenerateNewDescriptor) GenerateFinalDescriptor();
}

void URZ_CharacterCustomizationComponent::SetBaseCustomizationDescriptorFromPreset(URZ_CharacterCustomizationPreset* InPreset,
                                                                                    bool GenerateNewDescriptor)
{
    if (!Live(InPreset)) return;
    // The preset writes into the existing base descriptor. The overrides are left alone and will
    // be merged over it by the next GenerateFinalDescriptor.
    InPreset->PopulateDescriptor(BaseCustomizationDescriptor);
    if (GenerateNewDescriptor) GenerateFinalDescriptor();
}

void URZ_CharacterCustomizationComponent::AddSlotOverride(const FRZ_CustomizationSlotDescriptor& SlotDescriptor, bool GenerateNewDescriptor)
{
    // There is one override per slot tag, and adding a second for the same slot replaces the
    // first. Pass false for GenerateNewDescriptor to collect several changes, then true on the
    // last one, so that the character is rebuilt once.
    SlotOverrides.Add(SlotDescriptor.SlotTag, SlotDescriptor);
    if (GenerateNewDescriptor) GenerateFinalDescriptor();
}

void URZ_CharacterCustomizationComponent::RemoveSlotOverride(const FGameplayTag& SlotTag, bool GenerateNewDescriptor)
{
    SlotOverrides.Remove(SlotTag);
    if (GenerateNewDescriptor) GenerateFinalDescriptor();
}

void URZ_CharacterCustomizationComponent::ClearAllSlotOverrides(bool GenerateNewDescriptor)
{
    SlotOverrides.Empty();
    if (GenerateNewDescriptor) GenerateFinalDescriptor();
}

void URZ_CharacterCustomizationComponent::GenerateFinalDescriptor()
{
    const AActor* Owner = GetOwner();
    // A client with a live owner stops here, because its final descriptor comes by replication and
    // a local merge would overwrite it.
    if (Owner && !Owner->IsActorBeingDestroyed() && !Owner->HasAuthority()) return;
    // The merge starts from a fresh copy of the base, so an override that was removed leaves no
    // trace in the result.
    FinalCustomizationDescriptor = BaseCustomizationDescriptor;
    for (const auto& Pair : SlotOverrides)
    {
        if (!Pair.Key.IsValid()) continue;
        bool bMerged = false;
        for (FRZ_CustomizationSlotDescriptor& Slot : FinalCustomizationDescriptor.CustomizationSlots)
        {
            if (Slot.SlotTag != Pair.Key) continue;
            // The override replaces mesh, parameters and socket together, even where its own
            // values are None. If the base has Hair with mesh A and parameters P, and the override
            // has mesh B and no parameters, the result is B without P.
            Slot.SlotMesh = Pair.Value.SlotMesh;
            Slot.SlotParameters = Pair.Value.SlotParameters;
            Slot.SlotAttachSocket = Pair.Value.SlotAttachSocket;
            bMerged = true;
            break;
        }
        // A slot that the base does not have is appended, so an override can also add one.
        if (!bMerged) FinalCustomizationDescriptor.CustomizationSlots.Add(Pair.Value);
    }
    ApplyCustomization();
}

// --- Client requests -----------------------------------------------------------------------

bool URZ_CharacterCustomizationComponent::IsAllowedSlotChoice(const FRZ_CustomizationSlotDescriptor& SlotDescriptor, FString* OutReason) const
{
    if (!IsKnownSlot(SlotDescriptor.SlotTag)) return Refuse(OutReason, FString::Printf(TEXT("'%s' is no customization slot."), *SlotDescriptor.SlotTag.ToString()));
    // The single slot is wrapped in a descriptor so that the same name rules apply to it as to a
    // whole descriptor. The cheap name checks run before the collections are loaded below.
    FRZ_CharacterCustomizationDescriptor Names;
    Names.CustomizationSlots.Add(SlotDescriptor);
    if (!RZ_CustomizationNames::IsAcceptableDescriptor(Names, OutReason)) return false;
    const FGameplayTag Type = BaseCustomizationDescriptor.CharacterType;
    // Without this check an invalid type would make LoadMatchingCollections return the collections
    // of all character types, and their contents would count as offered.
    if (!Type.IsValid()) return Refuse(OutReason, TEXT("The character has no customization type."));
    const TArray<URZ_CharacterCustomizationCollection*> Collections = URZ_CharacterCustomizationCollection::LoadMatchingCollections(Type);
    const auto Offered = [&](FName Name, bool bMesh)
    {
        // None is accepted for mesh and parameters alike, which lets a client empty a slot.
        if (Name.IsNone()) return true;
        for (const URZ_CharacterCustomizationCollection* Collection : Collections)
        {
            const FRZ_CharacterCustomizationCollectionEntry* Entry =
                bMesh ? Collection->FindMeshEntry(Name, SlotDescriptor.SlotTag) : Collection->FindParameterEntry(Name, SlotDescriptor.SlotTag);
            // One collection that offers the name for this slot and gender is enough. A name that
            // exists under another slot does not count, because the lookup is by slot tag.
            if (Entry && GenderAllows(Entry->EntryGenderTag, CustomizationGender)) return true;
        }
        return false;
    };
    if (!Offered(SlotDescriptor.SlotMesh, true))
        return Refuse(OutReason, FString::Printf(TEXT("'%s' is not offered for slot %s."), *SlotDescriptor.SlotMesh.ToString(), *SlotDescriptor.SlotTag.ToString()));
    if (!Offered(SlotDescriptor.SlotParameters, false))
        return Refuse(OutReason, FString::Printf(TEXT("'%s' is not offered for slot %s."), *SlotDescriptor.SlotParameters.ToString(),
                                                 *SlotDescriptor.SlotTag.ToString()));
    // Only a mesh asset's own socket (or none) may be asked for.
    if (!SlotDescriptor.SlotAttachSocket.IsNone())
    {
        // A socket passes only if it equals the one the final descriptor already has for this
        // slot, so a request can repeat the current socket but not introduce a new one. If the
        // slot is not in the descriptor yet, any named socket is refused.
        const FRZ_CustomizationSlotDescriptor* Current = FinalCustomizationDescriptor.FindSlot(SlotDescriptor.SlotTag);
        if (!Current || Current->SlotAttachSocket != SlotDescriptor.SlotAttachSocket)
            return Refuse(OutReason, TEXT("A request may not choose the attach socket."));
    }
    return true;
}

bool URZ_CharacterCustomizationComponent::IsAllowedPreset(const URZ_CharacterCustomizationPreset* Preset, FString* OutReason) const
{
    if (!Live(Preset)) return Refuse(OutReason, TEXT("The preset is not known."));
    const FGameplayTag Type = BaseCustomizationDescriptor.CharacterType;
    // While the base descriptor has no character type yet, a preset of any valid type is accepted.
    // Once a type is set, the preset must have exactly that type.
    if (Type.IsValid() && Preset->CharacterType != Type) return Refuse(OutReason, TEXT("The preset is for another character type."));
    if (!Preset->CharacterType.IsValid()) return Refuse(OutReason, TEXT("The preset has no character type."));
    return true;
}

bool URZ_CharacterCustomizationComponent::IsAllowedSkinOverride(FName InAssetName, FString* OutReason) const
{
    // None is allowed without further checks, since it is the request to remove the override.
    if (InAssetName.IsNone()) return true;
    if (!RZ_CustomizationNames::IsAcceptableContentName(InAssetName, OutReason)) return false;
    for (const URZ_CharacterCustomizationCollection* Collection :
         URZ_CharacterCustomizationCollection::LoadMatchingCollections(FinalCustomizationDescriptor.CharacterType))
    {
        // An invalid type makes the call above return collections of every type, so the loop is
        // left before any of them is searched and the request ends in the refusal below.
        if (!FinalCustomizationDescriptor.CharacterType.IsValid()) break;
        const FRZ_CharacterCustomizationCollectionEntry* Entry = Collection->FindParameterEntry(InAssetName, Tags::Customization_Slot_Skin);
        if (Entry && GenderAllows(Entry->EntryGenderTag, CustomizationGender)) return true;
    }
    return Refuse(OutReason, FString::Printf(TEXT("'%s' is not offered as a skin."), *InAssetName.ToString()));
}

void URZ_CharacterCustomizationComponent::Server_RequestSlotChoice(const FRZ_CustomizationSlotDescriptor& SlotDescriptor)
{
    // Calls the event by name, and its net flags send it to the server. The checks run there, in
    // the _Implementation function, so nothing changes locally at this point.
    ProcessEventWithArgs(this, TEXT("Server_RequestSlotChoice"), SlotDescriptor);
}

void URZ_CharacterCustomizationComponent::Server_RequestPreset(URZ_CharacterCustomizationPreset* Preset)
{
    ProcessEventWithArgs(this, TEXT("Server_RequestPreset"), Preset);
}

void URZ_CharacterCustomizationComponent::Server_RequestSkinOverride(FName InAssetName)
{
    ProcessEventWithArgs(this, TEXT("Server_RequestSkinOverride"), InAssetName);
}

void URZ_CharacterCustomizationComponent::Server_RequestSlotChoice_Implementation(const FRZ_CustomizationSlotDescriptor& SlotDescriptor)
{
    if (!IsServer()) return;
    FString Reason;
    if (!IsAllowedSlotChoice(SlotDescriptor, &Reason))
    {
        // A refusal leaves the state as it was. ShouldLogNetRefusal decides whether this one is
        // logged, so repeated bad requests need not each write a line.
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("Customization"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Customization request refused: %s%s"), *Reason, *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    AddSlotOverride(SlotDescriptor, true);
}

void URZ_CharacterCustomizationComponent::Server_RequestPreset_Implementation(URZ_CharacterCustomizationPreset* Preset)
{
    if (!IsServer()) return;
    FString Reason;
    if (!IsAllowedPreset(Preset, &Reason))
    {
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("Customization"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Customization request refused: %s%s"), *Reason, *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    // Later slot and skin requests are checked against this gender, so it has to change along with
    // the preset.
    CustomizationGender = Preset->CharacterGender;
    // The overrides must go before the preset is applied, because the call below merges whatever
    // is still in SlotOverrides over the new base.
    SlotOverrides.Empty();
    SetBaseCustomizationDescriptorFromPreset(Preset, true);
}

void URZ_CharacterCustomizationComponent::Server_RequestSkinOverride_Implementation(FName InAssetName)
{
    if (!IsServer()) return;
    FString Reason;
    if (!IsAllowedSkinOverride(InAssetName, &Reason))
    {
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("Customization"), HeldBack))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Customization request refused: %s%s"), *Reason, *DescribeHeldBackRefusals(HeldBack));
        }
        return;
    }
    SetSkinOverrideFromName(InAssetName);
}

// --- Application ---------------------------------------------------------------------------

void URZ_CharacterCustomizationComponent::ResetEntry(FRZ_CustomizationSlotEntry& Entry)
{
    // Only components made by CreateSlotComponent are destroyed. The body slot borrows
    // MainCustomizationMesh, so its entry lets go of the mesh but leaves it alive.
    if (Live(Entry.EntryComponent.Get()) && Entry.SlotOwnsComponentLifetime) Entry.EntryComponent->DestroyComponent();
    // A null component is what makes OnCustomizationAssetsLoaded build a new one for the slot.
    Entry.EntryComponent = nullptr;
    Entry.SlotSkeletalMesh = nullptr;
    Entry.SlotParameters = nullptr;
    Entry.SlotMaterialInstances.Empty();
    Entry.SlotAttachSocket = NAME_None;
}

void URZ_CharacterCustomizationComponent::CleanupAllSlots()
{
    // The entries are reset but stay in the map, so a slot that is no longer worn is still found
    // there, with no component and no material instances.
    for (auto& Pair : CustomizationSlots) ResetEntry(Pair.Value);
    GeneratedCustomizationMeshes.Empty();
}

void URZ_CharacterCustomizationComponent::ResolveCustomizationCollection()
{
    const FGameplayTag Type = FinalCustomizationDescriptor.CharacterType;
    if (!Type.IsValid())
    {
        CustomizationCollection = nullptr;
        return;
    }
    // The cached collection is kept while its type still fits, which saves the search on repeated
    // updates. With a new type it is dropped first, so a failed search leaves null and not the
    // collection of the old type.
    if (Live(CustomizationCollection.Get()) && CustomizationCollection->CollectionCharacterType == Type) return;
    CustomizationCollection = nullptr;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("CustomizationCollection")), Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        // In memory only: nothing is loaded here.
        URZ_CharacterCustomizationCollection* Collection = Cast<URZ_CharacterCustomizationCollection>(Manager->GetPrimaryAssetPath(Id).ResolveObject());
        if (Live(Collection) && Collection->CollectionCharacterType == Type)
        {
            CustomizationCollection = Collection;
            return;
        }
    }
}

void URZ_CharacterCustomizationComponent::ApplyCustomization()
{
    // The old look is removed before the checks below, so a descriptor without a known type or
    // without any customization leaves the character with no generated slot components. On those
    // early exits OnCustomizationUpdateFinished is not broadcast.
    CleanupAllSlots();
    if (!Live(MainCustomizationMesh.Get()) || MainCustomizationMesh->IsBeingDestroyed()) return;
    ResolveCustomizationCollection();
    if (!Live(CustomizationCollection.Get()) || !FinalCustomizationDescriptor.HasAnyCustomization()) return;
    // An earlier load still under way is cancelled, so that its callback does not run for a
    // descriptor that has since been replaced.
    if (CustomizationLoadHandle)
    {
        CustomizationLoadHandle->CancelHandle();
        CustomizationLoadHandle.reset();
    }
    // Every asset of the descriptor, each once, through the customization subsystem (which keeps
    // the collections loaded); without an engine, from the collection found in memory.
    TArray<FSoftObjectPath> Paths;
    if (URZ_CharacterCustomizationSubsystem* Customization = URZ_CharacterCustomizationSubsystem::Get())
        Customization->GatherCustomizationAssetPaths(FinalCustomizationDescriptor, Paths);
    // Used when the subsystem is absent and also when it returned no paths.
    if (Paths.IsEmpty()) URZ_CharacterCustomizationSubsystem::AddDescriptorAssetPaths(*CustomizationCollection, FinalCustomizationDescriptor, Paths);
    // With nothing to load, or no asset manager to load with, the look is applied at once from
    // what is already in memory.
    if (Paths.Num() == 0 || !UAssetManager::IsInitialized())
    {
        OnCustomizationAssetsLoaded();
        return;
    }
    // The weak lambda ties the callback to this component, so it is not run if the component is
    // gone by the time the load ends.
    CustomizationLoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(
        Paths, FStreamableDelegate::CreateWeakLambda(this, [this] { OnCustomizationAssetsLoaded(); }));
}

// Applies the final descriptor from assets in memory; whatever is not loaded is simply left out.
// It can run again without a cleanup, as SetForcedLodLevel does, because slots that still have a
// live component keep it.
void URZ_CharacterCustomizationComponent::OnCustomizationAssetsLoaded()
{
    URZ_CharacterCustomizationCollection* Collection = Live(CustomizationCollection.Get()) ? CustomizationCollection.Get() : nullptr;
    FRZ_CharacterCustomizationDescriptor& Final = FinalCustomizationDescriptor;

    // Deform values, drawn once.
    const URZ_DeformCustomizationAsset* Deform = Collection ? Collection->GetCustomizationDeformAsset(Final.DeformName).Get() : nullptr;
    if (!Live(Deform))
        Final.DeformData.MorphTargets.Empty();
    else
        URZ_DeformCustomizationAsset::FillDeformData(Deform, Final.DeformData);
    // A copy, because the first pass adds the meshes' own morph targets to the list. Added to the
    // descriptor itself, they would end up in the replicated state.
    TArray<FRZ_MorphTarget> MorphTargets = Final.DeformData.MorphTargets;

    // First pass: assets per slot, and the slots the worn meshes block.
    FGameplayTagContainer Blocked;
    // This pass must finish before any component is made, since a slot can be blocked by one
    // listed after it. With Hair first and a Hat that blocks Hair second, a single pass would
    // already have built the hair.
    for (const FRZ_CustomizationSlotDescriptor& Slot : Final.CustomizationSlots)
    {
        if (!Slot.SlotTag.IsValid()) continue;
        FRZ_CustomizationSlotEntry& Entry = CustomizationSlots.FindOrAdd(Slot.SlotTag);
        Entry.EntrySlotTag = Slot.SlotTag;
        // Parameters and socket are taken over only along with a mesh name; a slot without one
        // gets neither.
        if (!Slot.SlotMesh.IsNone() && Collection)
        {
            Entry.SlotAttachSocket = Slot.SlotAttachSocket;
            if (URZ_ParameterCustomizationAsset* Parameters = Collection->GetCustomizationParameterAsset(Slot.SlotParameters, Slot.SlotTag).Get())
                Entry.SlotParameters = Parameters;
            if (URZ_SkeletalMeshCustomizationAsset* Mesh =
                    Resolved<URZ_SkeletalMeshCustomizationAsset>(Collection->GetCustomizationMeshAsset(Slot.SlotMesh, Slot.SlotTag)))
                Entry.SlotSkeletalMesh = Mesh;
        }
        if (const URZ_CharacterMeshCustomizationAsset* CharacterMesh = Cast<URZ_CharacterMeshCustomizationAsset>(Entry.SlotSkeletalMesh.Get()))
        {
            // Appended after the deform values, so for a name in both lists the mesh's value wins
            // in the loop further down. This also holds for a mesh whose own slot turns out to be
            // blocked.
            for (const auto& Pair : CharacterMesh->MorphTargetsToApply) MorphTargets.Add({Pair.Key, Pair.Value});
        }
        // A blocked slot still adds its own blocks, so two meshes that block each other's slots
        // are both left out.
        if (Live(Entry.SlotSkeletalMesh.Get())) Blocked.AppendTags(Entry.SlotSkeletalMesh->BlockedSlots);
    }

    // Second pass: components for the slots not blocked.
    for (const FRZ_CustomizationSlotDescriptor& Slot : Final.CustomizationSlots)
    {
        if (!Slot.SlotTag.IsValid() || Blocked.HasTagExact(Slot.SlotTag)) continue;
        FRZ_CustomizationSlotEntry& Entry = CustomizationSlots.FindOrAdd(Slot.SlotTag);
        Entry.EntrySlotTag = Slot.SlotTag;
        if (!Live(Entry.EntryComponent.Get())) CreateSlotComponent(Entry);
        ApplySlotMesh(Entry);
    }

    // Morph targets: a name set twice keeps the later value; zero weights are dropped. The engine's
    // mesh components do not model morph targets, lighting channels or forced LODs yet, so the list
    // is kept here for them.
    AppliedMorphTargets.Empty();
    for (const FRZ_MorphTarget& Target : MorphTargets)
    {
        // The earlier value is removed before the zero test, so a later zero cancels it. For the
        // list Belly 0.3, Belly 0.0, the first step stores 0.3 and the second removes it and adds
        // nothing, leaving no Belly entry.
        AppliedMorphTargets.RemoveAll([&](const FRZ_MorphTarget& Old) { return Old.MorphTargetName == Target.MorphTargetName; });
        if (Target.MorphTargetValue != 0.0f) AppliedMorphTargets.Add(Target);
    }

    // A scale of zero is skipped, as it would collapse the mesh and divide by zero below.
    if (Live(MainCustomizationMesh.Get()) && Final.CharacterScale != 0.0f)
    {
        MainCustomizationMesh->SetRelativeScale3D(FVector(Final.CharacterScale));
        if (URZ_BaseAnimInstance* Anim = Cast<URZ_BaseAnimInstance>(MainCustomizationMesh->GetAnimInstance()); Live(Anim))
            Anim->ScaleSpeedMultiplier = FMath::Abs(1.0f / Final.CharacterScale);
    }
    // Must come after the second pass, because the skin is written into the material instances
    // that ApplySlotMesh creates.
    if (!Final.SkinOverrideParameters.IsNone()) ApplySkinOverride();
    OnCustomizationUpdateFinished.Broadcast();
}

void URZ_CharacterCustomizationComponent::CreateSlotComponent(FRZ_CustomizationSlotEntry& Entry)
{
    // The body is drawn by the main mesh itself. Marking it as not owned keeps ResetEntry from
    // destroying the mesh the other slots are attached to.
    if (Entry.EntrySlotTag == Tags::Customization_Slot_Body)
    {
        Entry.EntryComponent = MainCustomizationMesh;
        Entry.SlotOwnsComponentLifetime = false;
        return;
    }
    USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>(this, USkeletalMeshComponent::StaticClass(), NAME_None, RF_Transient);
    const URZ_SkeletalMeshCustomizationAsset* Asset = Entry.SlotSkeletalMesh.Get();
    if (Live(Asset) && Asset->UseCustomAnimationBlueprint)
    {
        UClass* AnimClass = Asset->AnimationBlueprint.Get();
        // A class that is not loaded or does not derive from UAnimInstance becomes null, so the
        // component then runs without an anim instance class.
        Component->SetAnimInstanceClass(AnimClass && AnimClass->IsChildOf(UAnimInstance::StaticClass()) ? AnimClass : nullptr);
        // A mesh with its own animation blueprint attaches at the socket named in its asset, and
        // the descriptor's socket is ignored. In the other branch the descriptor's socket is the
        // one used.
        Component->AttachToComponent(MainCustomizationMesh, FAttachmentTransformRules::SnapToTargetIncludingScale, Asset->AttachSocketName);
    }
    else
    {
        Component->AttachToComponent(MainCustomizationMesh, FAttachmentTransformRules::SnapToTargetIncludingScale, Entry.SlotAttachSocket);
    }
    Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Entry.EntryComponent = Component;
    Entry.SlotOwnsComponentLifetime = true;
    // Registered last, once anim class, attachment and collision are set, so the component does
    // not enter the world half configured.
    Component->RegisterComponent();
    // This list holds only the components made here; the borrowed main mesh is not in it.
    GeneratedCustomizationMeshes.Add(Component);
}

void URZ_CharacterCustomizationComponent::ApplySlotMesh(FRZ_CustomizationSlotEntry& Entry)
{
    const URZ_SkeletalMeshCustomizationAsset* Asset = Entry.SlotSkeletalMesh.Get();
    USkeletalMeshComponent* Component = Entry.EntryComponent.Get();
    // A slot without a mesh asset leaves its component untouched. For the body this means the main
    // mesh keeps the skeletal mesh and materials it has.
    if (!Live(Asset) || !Live(Component)) return;
    // Old overrides are cleared first, since the body's component outlives a change of look. Going
    // from a mesh with four materials to one with two would otherwise leave overrides at indices 2
    // and 3.
    Component->OverrideMaterials.Empty();
    Component->SetSkeletalMesh(Asset->SkeletalMesh);
    Entry.SlotMaterialInstances.Empty();
    if (USkeletalMesh* Mesh = Asset->SkeletalMesh.Get())
    {
        for (int32 Index = 0; Index < Mesh->Materials.Num(); ++Index)
        {
            // The asset's override wins where one is set and live; other indices use the mesh's
            // own material. With one override and three mesh materials, index 0 takes the override
            // and 1 and 2 the mesh's.
            UMaterialInterface* Parent = Asset->OverrideMaterials.IsValidIndex(Index) && Live(Asset->OverrideMaterials[Index].Get())
                                             ? Asset->OverrideMaterials[Index].Get()
                                             : Mesh->Materials[Index].Get();
            UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Parent, Component);
            Component->SetMaterial(Index, Instance);
            // The instances are remembered so that parameters and skins can be changed later
            // without setting the mesh again.
            Entry.SlotMaterialInstances.Add(Instance);
        }
    }
    if (Live(Entry.SlotParameters.Get())) ApplyParameters(Entry, Entry.SlotParameters.Get());
}

void URZ_CharacterCustomizationComponent::ApplyParameters(FRZ_CustomizationSlotEntry& Entry, const URZ_ParameterCustomizationAsset* Parameters)
{
    // The instances are held weakly, so one that was collected is passed over. Parameters not
    // named in the asset keep their values, which lets a skin be laid over the slot's own
    // parameters.
    for (const TWeakObjectPtr<UMaterialInstanceDynamic>& Weak : Entry.SlotMaterialInstances)
    {
        UMaterialInstanceDynamic* Instance = Weak.Get();
        if (!Instance) continue;
        for (const auto& Pair : Parameters->ScalarParameters) Instance->SetScalarParameterValue(Pair.Key, Pair.Value);
        for (const auto& Pair : Parameters->VectorParameters) Instance->SetVectorParameterValue(Pair.Key, Pair.Value);
        for (const auto& Pair : Parameters->TextureParameters) Instance->SetTextureParameterValue(Pair.Key, Pair.Value.Get());
    }
}

void URZ_CharacterCustomizationComponent::ResetMaterials(FRZ_CustomizationSlotEntry& Entry)
{
    for (const TWeakObjectPtr<UMaterialInstanceDynamic>& Weak : Entry.SlotMaterialInstances)
    {
        // Clearing comes first because ApplyParameters only adds or replaces values: anything a
        // former skin set and the slot does not would otherwise remain. The slot's own parameters
        // are then put back.
        if (UMaterialInstanceDynamic* Instance = Weak.Get()) Instance->ClearParameterValues();
    }
    if (Live(Entry.SlotParameters.Get())) ApplyParameters(Entry, Entry.SlotParameters.Get());
}

void URZ_CharacterCustomizationComponent::SetForcedLodLevel(int32 InLodLevel)
{
    ForcedLodLevel = InLodLevel;
    // Runs the apply step again without ApplyCustomization, so nothing is cleaned up or loaded and
    // live slot components are reused.
    if (Live(MainCustomizationMesh.Get())) OnCustomizationAssetsLoaded();
}

void URZ_CharacterCustomizationComponent::SetLightChannels(bool bInLightChannel0, bool bInLightChannel1, bool bInLightChannel2)
{
    bLightChannel0 = bInLightChannel0;
    bLightChannel1 = bInLightChannel1;
    bLightChannel2 = bInLightChannel2;
    if (Live(MainCustomizationMesh.Get())) OnCustomizationAssetsLoaded();
}

// --- Skin override -------------------------------------------------------------------------

void URZ_CharacterCustomizationComponent::SetSkinOverrideFromName(FName InAssetName)
{
    SkinOverrideName = InAssetName;
    ResolveSkinOverride();
}

void URZ_CharacterCustomizationComponent::ClearSkinOverride()
{
    SkinOverrideName = NAME_None;
    ResolveSkinOverride();
}

// Turns SkinOverrideName into a parameter asset in one of three ways: at once if it is in memory,
// with null if it is unknown or cannot be loaded, or through an async load. Each of them ends in
// ApplySkinOverride.
void URZ_CharacterCustomizationComponent::ResolveSkinOverride()
{
    if (SkinOverrideName.IsNone())
    {
        SkinOverrideParameters = nullptr;
        // With the override gone, ApplySkinOverride falls back to the skin named in the final
        // descriptor, if there is one.
        ApplySkinOverride();
        return;
    }
    // Without a collection the name cannot be looked up, but it stays stored in SkinOverrideName.
    if (!Live(CustomizationCollection.Get())) return;
    const TSoftObjectPtr<URZ_ParameterCustomizationAsset> Soft =
        CustomizationCollection->GetCustomizationParameterAsset(SkinOverrideName, Tags::Customization_Slot_Skin);
    if (URZ_ParameterCustomizationAsset* Loaded = Soft.Get())
    {
        SkinOverrideParameters = Loaded;
        ApplySkinOverride();
        return;
    }
    // The previous override is dropped before loading, so it is not used again while the new one
    // is on its way.
    SkinOverrideParameters = nullptr;
    if (Soft.IsNull() || !UAssetManager::IsInitialized())
    {
        OnSkinOverrideAssetLoaded(Soft.ToSoftObjectPath(), nullptr);
        return;
    }
    const FSoftObjectPath Path = Soft.ToSoftObjectPath();
    // The path is captured by value, because the local is gone when the callback runs, and it is
    // resolved to the object only then.
    SkinLoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(
        Path, FStreamableDelegate::CreateWeakLambda(this, [this, Path] { OnSkinOverrideAssetLoaded(Path, Path.ResolveObject()); }));
}

void URZ_CharacterCustomizationComponent::OnSkinOverrideAssetLoaded(const FSoftObjectPath& AssetPath, UObject* LoadedObject)
{
    // A null or differently typed object becomes null, which ApplySkinOverride treats as having no
    // override.
    SkinOverrideParameters = Cast<URZ_ParameterCustomizationAsset>(LoadedObject);
    ApplySkinOverride();
}

void URZ_CharacterCustomizationComponent::ApplySkinOverride()
{
    if (!Live(SkinOverrideParameters.Get()) && Live(CustomizationCollection.Get()))
    {
        // With no override set, the descriptor's own skin is used, provided it is already in
        // memory. The result is stored in SkinOverrideParameters, so this lookup is skipped while
        // that asset stays live.
        SkinOverrideParameters =
            CustomizationCollection->GetCustomizationParameterAsset(FinalCustomizationDescriptor.SkinOverrideParameters, Tags::Customization_Slot_Skin)
                .Get();
    }
    // The skin covers just the body and the head; clothing and other slots keep their own
    // parameters.
    for (const FGameplayTag& Slot : {FGameplayTag(Tags::Customization_Slot_Body), FGameplayTag(Tags::Customization_Slot_Head)})
    {
        FRZ_CustomizationSlotEntry* Entry = CustomizationSlots.Find(Slot);
        if (!Entry) continue;
        // Runs even when there is no skin to apply, since this is what takes a former skin off and
        // shows the slot's own parameters again.
        ResetMaterials(*Entry);
        if (Live(SkinOverrideParameters.Get()) && SkinOverrideParameters->HasAnyParameter()) ApplyParameters(*Entry, SkinOverrideParameters.Get());
    }
}
