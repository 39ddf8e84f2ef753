/*
 * Lets Blueprints set, clear and refresh the blend option of an actor or a static mesh. An actor
 * keeps its option as one of a fixed set of tags, a mesh as a UAutoBlendUserData object attached
 * to the asset. Edits mark the owning package dirty so that they can be saved. Changes to an actor
 * are then passed to the activator subsystem; changes to a mesh are only stored, and actors using
 * it are not refreshed from here.
 */
#include "MeshBlendBPLibrary.h"

#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "MeshBlendActivatorSubsystem.h"
#include "MeshBlendNames.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

IMPLEMENT_CLASS(UMeshBlendBPLibrary)
    .Function("ClearBlendOptionFromActor", &ThisClass::ClearBlendOptionFromActor, FUNC_BlueprintCallable | FUNC_Static, {"Actor"})
    .Function("ClearBlendUserDataFromMesh", &ThisClass::ClearBlendUserDataFromMesh, FUNC_BlueprintCallable | FUNC_Static, {"Mesh"})
    .Function("DisableBlendOnActor", &ThisClass::DisableBlendOnActor, FUNC_BlueprintCallable | FUNC_Static, {"Actor"})
    .Function("RefreshBlendOnActor", &ThisClass::RefreshBlendOnActor, FUNC_BlueprintCallable | FUNC_Static, {"Actor", "bSoftReset"})
    .Function("SetBlendOptionOnActor", &ThisClass::SetBlendOptionOnActor, FUNC_BlueprintCallable | FUNC_Static, {"Actor", "NewBlendOption"})
    .Function("SetBlendUserDataOnMesh", &ThisClass::SetBlendUserDataOnMesh, FUNC_BlueprintCallable | FUNC_Static, {"Mesh", "NewBlendOption"});

namespace
{
// SetBlendOptionOnActor uses the numeric value of EAutoBlendOption as index, so the order here
// must follow the enum. Storing pointers means the names are read when used, not while statics are
// still being constructed.
const FName* const OptionTags[] = {&MeshBlendNames::AutoBlendSmall, &MeshBlendNames::AutoBlendMedium, &MeshBlendNames::AutoBlendLarge,
                                   &MeshBlendNames::AutoBlendExtraLarge, &MeshBlendNames::AutoBlendDisabled};

void MarkPackageDirty(const UObject* Object)
{
    if (UPackage* Package = Object ? Object->GetOutermost() : nullptr) Package->MarkPackageDirty();
}

void RemoveOptionTags(TArray<FName>& Tags)
{
    // Remove deletes every match, so repeated tags go as well.
    for (const FName* Tag : OptionTags) Tags.Remove(*Tag);
}

// Stores the tags through the actor's reflected "Tags" property, as an editor change would.
void StoreTags(AActor* Actor, const TArray<FName>& Tags)
{
    // The value is written straight into the property's memory, which notifies nobody; callers
    // have to call Refresh themselves.
    if (const FProperty* Property = Actor->GetClass()->FindPropertyByName(TEXT("Tags")))
    {
        *Property->ContainerPtrToValuePtr<TArray<FName>>(Actor) = Tags;
    }
    else
    {
        Actor->Tags = Tags;
    }
    MarkPackageDirty(Actor);
}

void Refresh(AActor* Actor, bool bSoftReset)
{
    // With no running subsystem for the actor's world the refresh is skipped, but the stored tags
    // remain.
    if (UMeshBlendActivatorSubsystem* Activator = UMeshBlendActivatorSubsystem::GetInstance(Actor)) Activator->RefreshActor(Actor, bSoftReset);
}
}

void UMeshBlendBPLibrary::ClearBlendOptionFromActor(AActor* Actor)
{
    if (!Actor) return;
    TArray<FName> Tags = Actor->Tags;
    RemoveOptionTags(Tags);
    StoreTags(Actor, Tags);
    // A full reset, because an actor without an option may not be activated again and would
    // otherwise keep its old id.
    Refresh(Actor, false);
}

void UMeshBlendBPLibrary::ClearBlendUserDataFromMesh(UStaticMesh* Mesh)
{
    // Leaving early keeps an untouched asset from being marked dirty.
    if (!Mesh || !Mesh->GetAssetUserDataOfClass(UAutoBlendUserData::StaticClass())) return;
    Mesh->RemoveUserDataOfClass(UAutoBlendUserData::StaticClass());
    MarkPackageDirty(Mesh);
}

void UMeshBlendBPLibrary::DisableBlendOnActor(AActor* Actor)
{
    // Disabling is an option with its own tag, unlike clearing, which leaves no option tag at all.
    SetBlendOptionOnActor(Actor, EAutoBlendOption::Disabled);
}

void UMeshBlendBPLibrary::RefreshBlendOnActor(AActor* Actor, bool bSoftReset)
{
    if (Actor) Refresh(Actor, bSoftReset);
}

void UMeshBlendBPLibrary::SetBlendOptionOnActor(AActor* Actor, EAutoBlendOption NewBlendOption)
{
    const uint8 OptionIndex = static_cast<uint8>(NewBlendOption);
    // The table has five entries, so values 0 to 4 pass and anything else that a cast could
    // produce is ignored.
    if (!Actor || OptionIndex >= UE_ARRAY_COUNT(OptionTags)) return;
    const FName Tag = *OptionTags[OptionIndex];
    // Setting the same option again causes neither a dirty package nor a reset.
    if (Actor->Tags.Contains(Tag)) return;
    TArray<FName> Tags = Actor->Tags;
    // Old option tags go first, so the actor ends up with exactly one.
    RemoveOptionTags(Tags);
    Tags.Add(Tag);
    StoreTags(Actor, Tags);
    Refresh(Actor, false);
}

void UMeshBlendBPLibrary::SetBlendUserDataOnMesh(UStaticMesh* Mesh, EAutoBlendOption NewBlendOption)
{
    if (!Mesh) return;
    if (UAutoBlendUserData* UserData = Cast<UAutoBlendUserData>(Mesh->GetAssetUserDataOfClass(UAutoBlendUserData::StaticClass())))
    {
        // Existing user data is changed in place, and an equal value leaves the package untouched.
        if (UserData->AutoBlendOption == NewBlendOption) return;
        UserData->AutoBlendOption = NewBlendOption;
        MarkPackageDirty(Mesh);
        return;
    }
    // The mesh is the outer, so the new object belongs to the mesh's package and is saved with it.
    // RF_Transactional lets it take part in undo.
    UAutoBlendUserData* UserData = NewObject<UAutoBlendUserData>(Mesh, UAutoBlendUserData::StaticClass(), NAME_None, RF_Public | RF_Transactional);
    UserData->AutoBlendOption = NewBlendOption;
    Mesh->AddAssetUserData(UserData);
    MarkPackageDirty(Mesh);
}
