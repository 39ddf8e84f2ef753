/*
 * Copies the settings stored on a static mesh onto a component that shows it, and answers
 * questions about the mesh's collision, physical material and distance field.
 * ApplyStaticMeshActorSettings is the main path: it looks up the general and foliage settings,
 * sets component properties, and sends shading values through FPrimitiveDataWriter to fixed custom
 * primitive data slots. The collision queries share one body setup lookup that logs a warning on
 * failure. Nothing is kept between calls; the results depend on the mesh, the component and its
 * world.
 */
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "Math/RandomStream.h"
#include "Math/Vector4.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/ReflectionBuilder.h"

#include "System/TarnwickFrameLog.h"
#include "TarnwickGameLog.h"

IMPLEMENT_CLASS(URZ_StaticMeshFunctionLibrary)
    .Function("ApplyStaticMeshActorSettings", &ThisClass::ApplyStaticMeshActorSettings, FUNC_BlueprintCallable,
              {"StaticMesh", "StaticMeshComponent", "ApplyCollisionProfile"})
    .Function("GetAllowInteractionFocus", &ThisClass::GetAllowInteractionFocus, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"StaticMesh"})
    .Function("GetAssetPhysicalMaterial", &ThisClass::GetAssetPhysicalMaterial, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Mesh"})
    .Function("GetBodyInstance", &ThisClass::GetBodyInstance, FUNC_BlueprintCallable, {"StaticMesh", "OutBodyInstance"})
    .Function("CopyBodyInstanceToComponent", &ThisClass::CopyBodyInstanceToComponent, FUNC_BlueprintCallable,
              {"TargetMeshComponent", "SourceBodyInstance"})
    .Function("GetCollisionProfileName", &ThisClass::GetCollisionProfileName, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"StaticMesh"})
    .Function("GetGenerateMeshDistanceField", &ThisClass::GetGenerateMeshDistanceField, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"StaticMesh"})
    .Function("IsUsingCustomCollisionProfile", &ThisClass::IsUsingCustomCollisionProfile, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"StaticMesh"});

namespace
{
// Returns null after logging when either the mesh or its body setup is invalid, so callers need
// only a null test and add no message of their own.
const UBodySetup* MeshBodySetupOrWarn(const UStaticMesh* StaticMesh)
{
    const UBodySetup* BodySetup = IsValid(StaticMesh) ? StaticMesh->GetBodySetup() : nullptr;
    if (!IsValid(BodySetup))
    {
        UE_LOG(LogStaticMeshFunctionLibrary, Warning, TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance"));
        return nullptr;
    }
    return BodySetup;
}

// Keeps the order R, G, B, A, which fixes the slot each channel lands in: a colour written at
// index 20 puts red in 20 and alpha in 23.
FVector4 ColourAsVector(const FLinearColor& Colour)
{
    return FVector4(Colour.R, Colour.G, Colour.B, Colour.A);
}

// Each mesh gets an ageing value of its own that stays the same from call to call: the first draw of
// a stream seeded with its name's hash.
float StableSenescenceOf(const UStaticMesh& StaticMesh)
{
    // The seed comes from the name alone, so components sharing a mesh get the same value, and
    // renaming the mesh may change it.
    const FRandomStream Stream(static_cast<int32>(GetTypeHash(StaticMesh.GetFName())));
    return Stream.GetFraction();
}

// The component's run-time data in a game world; its default data in editor and preview worlds.
class FPrimitiveDataWriter
{
public:
    explicit FPrimitiveDataWriter(UStaticMeshComponent& InComponent) : Component(InComponent)
    {
        // The choice is made once, at construction, so one writer sends all its values to the same
        // place. A component without a world counts as not running and gets default data.
        const UWorld* World = Component.GetWorld();
        bRunTime = World && World->IsGameWorld();
    }

    void Float(int32 Index, float Value) const
    {
        if (bRunTime) Component.SetCustomPrimitiveDataFloat(Index, Value);
        else Component.SetDefaultCustomPrimitiveDataFloat(Index, Value);
    }
    void Colour(int32 Index, const FLinearColor& Value) const
    {
        if (bRunTime) Component.SetCustomPrimitiveDataVector4(Index, ColourAsVector(Value));
        else Component.SetDefaultCustomPrimitiveDataVector4(Index, ColourAsVector(Value));
    }

private:
    // Held by reference, so the writer must not outlive the component; it is meant as a local
    // within one call.
    UStaticMeshComponent& Component;
    bool bRunTime = false;
};

// Indices of the custom primitive data the game's materials read.
namespace EMeshDataIndex
{
// A colour takes four consecutive slots and a float takes one. StemTint therefore fills 1 to 4,
// StemGroundTint 5 to 8, and the height follows at 9. Keep that spacing when adding or moving an
// index, or one value will overwrite part of another.
constexpr int32 StemTint = 1;
constexpr int32 StemGroundTint = 5;
constexpr int32 StemGroundTintHeight = 9;
constexpr int32 Senescence = 10;
constexpr int32 HighlightIntensity = 11;
constexpr int32 FrostTileX = 14;
constexpr int32 FrostTileY = 15;
constexpr int32 FrostLocalValue = 19;
// Fills 20 to 23, with ColorTintLight in 24 to 27, so 28 is the next index free for a float.
constexpr int32 ColorTintDark = 20;
constexpr int32 ColorTintLight = 24;
constexpr int32 EffectorPushMaxAngle = 28;
constexpr int32 WorldPositionOffsetDisableDistance = 34;
}
}

// A mesh may carry both kinds of settings, one or neither. Each block writes only what its own
// settings hold, and values written by an earlier call are not reset when the settings are absent.
void URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(UStaticMesh* StaticMesh, UStaticMeshComponent* StaticMeshComponent,
                                                                 bool ApplyCollisionProfile)
{
    if (!IsValid(StaticMesh) || !IsValid(StaticMeshComponent))
    {
        UE_LOG(LogStaticMeshFunctionLibrary, Warning,
               TEXT("Invalid Static Mesh or Static Mesh Component in URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings"));
        return;
    }
    // Optional, so that a caller can keep a collision profile already chosen for the component.
    if (ApplyCollisionProfile) StaticMeshComponent->SetCollisionProfileName(GetCollisionProfileName(StaticMesh));

    const URZ_StaticMeshActorSettings* Settings = StaticMesh->GetAssetUserData<URZ_StaticMeshActorSettings>();
    const URZ_FoliageStaticMeshActorSettings* Foliage = StaticMesh->GetAssetUserData<URZ_FoliageStaticMeshActorSettings>();
    const FPrimitiveDataWriter Data(*StaticMeshComponent);

    if (IsValid(Foliage))
    {
        Data.Colour(EMeshDataIndex::StemTint, Foliage->StemTint);
        Data.Colour(EMeshDataIndex::StemGroundTint, Foliage->StemGroundTint);
        Data.Float(EMeshDataIndex::StemGroundTintHeight, Foliage->StremGroundTintHeight);
        // A value of practically zero means unset. With 0.0 the mesh gets its own stable value
        // from its name; with 0.25 exactly 0.25 is written. An explicit zero therefore cannot be
        // requested.
        const bool bUnset = FMath::Abs(Foliage->Senescence) <= 1e-8f;
        Data.Float(EMeshDataIndex::Senescence, bUnset ? StableSenescenceOf(*StaticMesh) : Foliage->Senescence);
        // Foliage frost values are only a fallback: when general settings exist, the block below
        // writes the same three slots from them.
        if (!IsValid(Settings))
        {
            Data.Float(EMeshDataIndex::FrostTileX, Foliage->FrostTileX);
            Data.Float(EMeshDataIndex::FrostTileY, Foliage->FrostTileY);
            Data.Float(EMeshDataIndex::FrostLocalValue, Foliage->FrostLocalValue);
        }
        Data.Float(EMeshDataIndex::EffectorPushMaxAngle, Foliage->EffectorPushMaxAngle);
    }

    if (IsValid(Settings))
    {
        StaticMeshComponent->SetCastShadow(Settings->IsShadowCasting);
        // The component takes whole units, so a fraction is cut off: 1500.7 becomes 1500. The
        // primitive data slot further down receives the value without this cast.
        StaticMeshComponent->WorldPositionOffsetDisableDistance = static_cast<int32>(Settings->WorldPositionOffsetDisableDistance);
        // Only the lowest bit counts: 1 and 3 turn sorting on, 0 and 2 turn it off.
        StaticMeshComponent->bSortTriangles = (Settings->SortTriangles & 1) != 0;
        Data.Float(EMeshDataIndex::FrostTileX, Settings->FrostTileX);
        Data.Float(EMeshDataIndex::FrostTileY, Settings->FrostTileY);
        Data.Float(EMeshDataIndex::FrostLocalValue, Settings->FrostLocalValue);
        Data.Colour(EMeshDataIndex::ColorTintDark, Settings->ColorTintDark);
        Data.Colour(EMeshDataIndex::ColorTintLight, Settings->ColorTintLight);
        Data.Float(EMeshDataIndex::HighlightIntensity, Settings->HighlightIntensity);
        // Start and end distances apply per instance, so they are set only on instanced
        // components; DrawDistance is set on every kind.
        if (UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(StaticMeshComponent))
        {
            Instanced->SetCullDistances(static_cast<int32>(Settings->InstanceStartCullDistance), static_cast<int32>(Settings->InstanceEndCullDistance));
        }
        StaticMeshComponent->SetCullDistance(Settings->DrawDistance);
        // One flag decides both whether the distance is sent to the material and whether the
        // component evaluates world position offset at all. When it is off, the slot keeps
        // whatever it held before.
        if (Settings->UseWorldPositionSettingsOnCPD)
        {
            Data.Float(EMeshDataIndex::WorldPositionOffsetDisableDistance, Settings->WorldPositionOffsetDisableDistance);
        }
        StaticMeshComponent->SetEvaluateWorldPositionOffset(Settings->UseWorldPositionSettingsOnCPD);
    }

    // Outside both blocks on purpose of the mesh flag: it applies even to a mesh that has no
    // settings.
    StaticMeshComponent->bAffectDistanceFieldLighting = StaticMesh->bGenerateMeshDistanceField;
}

bool URZ_StaticMeshFunctionLibrary::GetAllowInteractionFocus(const UStaticMesh* StaticMesh)
{
    // Focus is allowed unless settings say otherwise, so an invalid mesh and a mesh without
    // settings both give true.
    if (!IsValid(StaticMesh)) return true;
    const URZ_StaticMeshActorSettings* Settings = StaticMesh->GetAssetUserData<URZ_StaticMeshActorSettings>();
    return IsValid(Settings) ? Settings->AllowInteractionFocus : true;
}

UPhysicalMaterial* URZ_StaticMeshFunctionLibrary::GetAssetPhysicalMaterial(const UStaticMesh* Mesh)
{
    // Unlike the collision queries, this lookup stays silent: a missing mesh, body setup or
    // material simply gives null.
    const UBodySetup* BodySetup = IsValid(Mesh) ? Mesh->GetBodySetup() : nullptr;
    return IsValid(BodySetup) ? BodySetup->PhysMaterial.Get() : nullptr;
}

bool URZ_StaticMeshFunctionLibrary::GetBodyInstance(const UStaticMesh* StaticMesh, FBodyInstance& OutBodyInstance)
{
    const UBodySetup* BodySetup = MeshBodySetupOrWarn(StaticMesh);
    // On failure OutBodyInstance is left as the caller passed it, so check the result before
    // reading it.
    if (!BodySetup) return false;
    OutBodyInstance = BodySetup->DefaultInstance;
    return true;
}

FName URZ_StaticMeshFunctionLibrary::GetCollisionProfileName(const UStaticMesh* StaticMesh)
{
    const UBodySetup* BodySetup = MeshBodySetupOrWarn(StaticMesh);
    // NAME_None stands for a mesh or body setup that could not be found.
    return BodySetup ? BodySetup->DefaultInstance.GetCollisionProfileName() : NAME_None;
}

bool URZ_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(const UStaticMesh* StaticMesh)
{
    // False can mean an invalid mesh or a disabled distance field; only the first logs a warning.
    if (!IsValid(StaticMesh))
    {
        UE_LOG(LogStaticMeshFunctionLibrary, Warning, TEXT("Invalid Static Mesh in URZ_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField"));
        return false;
    }
    return StaticMesh->bGenerateMeshDistanceField;
}

// Transfers the collision enabled state, the channel responses and the profile name, not the whole
// body instance. The name has to come last, after the responses are set.
void URZ_StaticMeshFunctionLibrary::CopyBodyInstanceToComponent(UStaticMeshComponent* TargetMeshComponent, const FBodyInstance& SourceBodyInstance)
{
    if (!IsValid(TargetMeshComponent))
    {
        UE_LOG(TarnwickFrameLog::LogTemp, Warning, TEXT("CopyBodyInstancePropertiesToMeshComponent: TargetMeshComponent is NULL!"));
        return;
    }
    TargetMeshComponent->SetCollisionEnabled(SourceBodyInstance.GetCollisionEnabled());
    // Begins with the body's default response and lets the listed channels override it. If a
    // channel is listed twice, the later entry wins.
    FCollisionResponseContainer Responses(SourceBodyInstance.DefaultResponse);
    for (const FResponseChannel& Entry : SourceBodyInstance.ResponseToChannels)
    {
        Responses.SetResponse(static_cast<ECollisionChannel>(Entry.Channel), Entry.Response);
    }
    TargetMeshComponent->SetCollisionResponseToChannels(Responses);
    // Setting responses leaves any profile; the body's own profile name is what the copy keeps.
    TargetMeshComponent->CollisionProfileName = SourceBodyInstance.GetCollisionProfileName();
}

bool URZ_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(const UStaticMesh* StaticMesh)
{
    const UBodySetup* BodySetup = MeshBodySetupOrWarn(StaticMesh);
    // The null test comes first, so a mesh without a body setup gives false, with the warning
    // already logged.
    return BodySetup && BodySetup->DefaultInstance.GetCollisionProfileName() == UCollisionProfile::CustomCollisionProfileName;
}

bool URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(const UStaticMesh* StaticMesh)
{
    if (!IsValid(StaticMesh)) return false;
    // Either kind of settings is enough, matching the two kinds ApplyStaticMeshActorSettings
    // reads.
    return IsValid(StaticMesh->GetAssetUserData<URZ_StaticMeshActorSettings>()) ||
           IsValid(StaticMesh->GetAssetUserData<URZ_FoliageStaticMeshActorSettings>());
}
