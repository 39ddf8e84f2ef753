/*
 * Registers the collision, material and static mesh types for reflection and implements the
 * lookups and edits on their data. A body instance answers a collision query from a default
 * response plus a list of per-channel exceptions, which the setters keep short by replacing or
 * clearing entries. A static mesh holds user data objects that are added by exact class but found
 * and removed by class or base class.
 */
#include "Engine/StaticMesh.h"

#include "Materials/MaterialInterface.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "Engine/CollisionProfile.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECollisionChannel)
    .Value("ECC_WorldStatic", ECC_WorldStatic)
    .Value("ECC_WorldDynamic", ECC_WorldDynamic)
    .Value("ECC_Pawn", ECC_Pawn)
    .Value("ECC_Visibility", ECC_Visibility)
    .Value("ECC_Camera", ECC_Camera)
    .Value("ECC_PhysicsBody", ECC_PhysicsBody)
    .Value("ECC_Vehicle", ECC_Vehicle)
    .Value("ECC_Destructible", ECC_Destructible)
    .Value("ECC_EngineTraceChannel1", ECC_EngineTraceChannel1)
    .Value("ECC_EngineTraceChannel2", ECC_EngineTraceChannel2)
    .Value("ECC_EngineTraceChannel3", ECC_EngineTraceChannel3)
    .Value("ECC_EngineTraceChannel4", ECC_EngineTraceChannel4)
    .Value("ECC_EngineTraceChannel5", ECC_EngineTraceChannel5)
    .Value("ECC_EngineTraceChannel6", ECC_EngineTraceChannel6)
    .Value("ECC_GameTraceChannel1", ECC_GameTraceChannel1)
    .Value("ECC_GameTraceChannel2", ECC_GameTraceChannel2)
    .Value("ECC_GameTraceChannel3", ECC_GameTraceChannel3)
    .Value("ECC_GameTraceChannel4", ECC_GameTraceChannel4)
    .Value("ECC_GameTraceChannel5", ECC_GameTraceChannel5)
    .Value("ECC_GameTraceChannel6", ECC_GameTraceChannel6)
    .Value("ECC_GameTraceChannel7", ECC_GameTraceChannel7)
    .Value("ECC_GameTraceChannel8", ECC_GameTraceChannel8)
    .Value("ECC_GameTraceChannel9", ECC_GameTraceChannel9)
    .Value("ECC_GameTraceChannel10", ECC_GameTraceChannel10)
    .Value("ECC_GameTraceChannel11", ECC_GameTraceChannel11)
    .Value("ECC_GameTraceChannel12", ECC_GameTraceChannel12)
    .Value("ECC_GameTraceChannel13", ECC_GameTraceChannel13)
    .Value("ECC_GameTraceChannel14", ECC_GameTraceChannel14)
    .Value("ECC_GameTraceChannel15", ECC_GameTraceChannel15)
    .Value("ECC_GameTraceChannel16", ECC_GameTraceChannel16)
    .Value("ECC_GameTraceChannel17", ECC_GameTraceChannel17)
    .Value("ECC_GameTraceChannel18", ECC_GameTraceChannel18)
    .Value("ECC_OverlapAll_Deprecated", ECC_OverlapAll_Deprecated);

IMPLEMENT_ENUM(ECollisionResponse)
    .Value("ECR_Ignore", ECR_Ignore)
    .Value("ECR_Overlap", ECR_Overlap)
    .Value("ECR_Block", ECR_Block);

IMPLEMENT_STRUCT(FResponseChannel)
    .Property("Channel", &FResponseChannel::Channel)
    .Property("Response", &FResponseChannel::Response);

IMPLEMENT_STRUCT(FBodyInstance)
    .Property("CollisionEnabled", &FBodyInstance::CollisionEnabled)
    .Property("DefaultResponse", &FBodyInstance::DefaultResponse)
    .Property("ResponseToChannels", &FBodyInstance::ResponseToChannels)
    .Property("CollisionProfileName", &FBodyInstance::CollisionProfileName);

// A new instance starts under the custom profile name, so it does not claim to follow a named
// preset.
FBodyInstance::FBodyInstance() : CollisionProfileName(UCollisionProfile::CustomCollisionProfileName) {}

IMPLEMENT_CLASS(UBodySetup)
    .Property("DefaultInstance", &ThisClass::DefaultInstance, CPF_Edit)
    .Property("PhysMaterial", &ThisClass::PhysMaterial, CPF_Edit);

IMPLEMENT_CLASS(UPhysicalMaterial)
    .Property("Friction", &ThisClass::Friction, CPF_Edit)
    .Property("Restitution", &ThisClass::Restitution, CPF_Edit);

// Recomputes the box that encloses the vertices. ElemBox is a stored result, so this has to run
// again after VertexData changes.
void FKConvexElem::UpdateElemBox()
{
    // Starting from a fresh box lets it shrink; adding to the old one would keep room for vertices
    // that have been removed.
    ElemBox = FBox();
    for (const FVector& Vertex : VertexData) ElemBox += Vertex;
}

IMPLEMENT_STRUCT(FStaticMaterial)
    .Property("MaterialInterface", &FStaticMaterial::MaterialInterface)
    .Property("MaterialSlotName", &FStaticMaterial::MaterialSlotName);

IMPLEMENT_CLASS(UStaticMesh)
    .Property("BodySetup", &ThisClass::BodySetup, CPF_Edit)
    .Property("StaticMaterials", &ThisClass::StaticMaterials, CPF_Edit)
    .Property("AssetUserData", &ThisClass::AssetUserData, CPF_Edit)
    .Property("bGenerateMeshDistanceField", &ThisClass::bGenerateMeshDistanceField, CPF_Edit)
    .Property("BoundingBox", &ThisClass::BoundingBox, CPF_Edit)
    .Implements<UInterface_AssetUserData, IInterface_AssetUserData>();

void UStaticMesh::AddAssetUserData(UAssetUserData* InUserData)
{
    if (!InUserData) return;
    // One object is held per exact class, so the new one takes the place of an older one of its
    // class. A parent or child class does not count as the same here, and both can be held
    // together. Passing an object that is already held moves it to the end of the list.
    AssetUserData.RemoveAll([InUserData](const TObjectPtr<UAssetUserData>& Held) { return Held && Held->GetClass() == InUserData->GetClass(); });
    AssetUserData.Add(InUserData);
}

UAssetUserData* UStaticMesh::GetAssetUserDataOfClass(UClass* InUserDataClass) const
{
    if (!InUserDataClass) return nullptr;
    for (const TObjectPtr<UAssetUserData>& Held : AssetUserData)
    {
        // Derived classes match too, and the first match in list order wins. Asking for a base
        // class can therefore return a different object once the order changes.
        if (Held && Held->GetClass()->IsChildOf(InUserDataClass)) return Held.Get();
    }
    return nullptr;
}

void UStaticMesh::RemoveUserDataOfClass(UClass* InUserDataClass)
{
    if (!InUserDataClass) return;
    // Uses the same test as the lookup but removes each match: given a base class, it drops the
    // objects of all classes derived from it. Null entries are left in place.
    AssetUserData.RemoveAll([InUserDataClass](const TObjectPtr<UAssetUserData>& Held) { return Held && Held->GetClass()->IsChildOf(InUserDataClass); });
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
    // An index outside the list gives null, as does a slot without a material, so callers cannot
    // tell the two apart by the result.
    return StaticMaterials.IsValidIndex(MaterialIndex) ? StaticMaterials[MaterialIndex].MaterialInterface.Get() : nullptr;
}

ECollisionResponse FBodyInstance::GetResponseToChannel(ECollisionChannel Channel) const
{
    // Channels outside the container's range are answered with ignore, whatever the default
    // response is.
    if (Channel < 0 || Channel >= FCollisionResponseContainer::NumChannels) return ECR_Ignore;
    ECollisionResponse Response = DefaultResponse;
    for (const FResponseChannel& Entry : ResponseToChannels)
    {
        // The loop does not stop at a match, so the last entry for a channel wins if the list
        // holds duplicates. With a default of block and the entries pawn to overlap, then pawn to
        // ignore, the pawn channel gets ignore and the others get block.
        if (Entry.Channel == Channel) Response = Entry.Response;
    }
    return Response;
}

void FBodyInstance::SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse Response)
{
    if (Channel < 0 || Channel >= FCollisionResponseContainer::NumChannels) return;
    // Older entries for the channel go first, so one entry per channel remains after the call. The
    // new entry is stored even when it equals the default, which keeps it in force if
    // DefaultResponse is later assigned directly.
    ResponseToChannels.RemoveAll([Channel](const FResponseChannel& Entry) { return Entry.Channel == Channel; });
    ResponseToChannels.Add(FResponseChannel{Channel, Response});
}

void FBodyInstance::SetResponseToAllChannels(ECollisionResponse Response)
{
    DefaultResponse = Response;
    // The exceptions must go as well, or channels with their own entry would keep the old
    // response.
    ResponseToChannels.Reset();
}
