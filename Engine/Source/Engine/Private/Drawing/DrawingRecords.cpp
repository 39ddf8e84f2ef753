#include "Animation/AnimInstance.h"
#include "Animation/AnimMontage.h"
#include "DrawDebugHelpers.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Components/SkeletalMeshComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UMaterialInterface);
IMPLEMENT_CLASS(UMaterial)
    .Property("ScalarParameterDefaults", &ThisClass::ScalarParameterDefaults, CPF_Edit)
    .Property("ScalarParameterPrimitiveDataIndices", &ThisClass::ScalarParameterPrimitiveDataIndices, CPF_Edit);
IMPLEMENT_CLASS(UTexture);
IMPLEMENT_CLASS(UMaterialInstanceDynamic)
    .Property("Parent", &ThisClass::Parent)
    .Property("ScalarParameterValues", &ThisClass::ScalarParameterValues, CPF_Transient)
    .Property("VectorParameterValues", &ThisClass::VectorParameterValues, CPF_Transient)
    .Property("TextureParameterValues", &ThisClass::TextureParameterValues, CPF_Transient);
IMPLEMENT_CLASS(UAnimMontage)
    .Property("SequenceLength", &ThisClass::SequenceLength, CPF_Edit);
IMPLEMENT_CLASS(UAnimInstance);
IMPLEMENT_CLASS(USkeletalMesh)
    .Property("Materials", &ThisClass::Materials, CPF_Edit)
    .Property("BoundingBox", &ThisClass::BoundingBox, CPF_Edit)
    .Property("AssetUserData", &ThisClass::AssetUserData, CPF_Edit)
    .Implements<UInterface_AssetUserData, IInterface_AssetUserData>();
IMPLEMENT_CLASS(USkeletalMeshComponent)
    .Property("SkeletalMesh", &ThisClass::SkeletalMesh, CPF_Edit)
    .Property("AnimClass", &ThisClass::AnimClass, CPF_Edit)
    .Property("AnimScriptInstance", &ThisClass::AnimScriptInstance, CPF_Transient)
    .Property("OverrideMaterials", &ThisClass::OverrideMaterials, CPF_Edit)
    .Property("bUpdateOverlapsOnAnimationFinalize", &ThisClass::bUpdateOverlapsOnAnimationFinalize, CPF_Edit);

// ---- Materials.

UTexture::UTexture() : Resource(MakeShared<FTextureResource>())
{
}

bool UMaterialInterface::GetParameterValue(EMaterialParameterType Type, const FMemoryImageMaterialParameterInfo& ParameterInfo,
                                           FMaterialParameterMetadata& OutResult, EMaterialGetParameterValueFlags Flags) const
{
    if (Type != EMaterialParameterType::Scalar || ParameterInfo.Association != GlobalParameter) return false;
    if (!(Flags & EMaterialGetParameterValueFlags::CheckNonOverrides)) return false;
    float Value = 0.0f;
    if (!GetScalarParameterDefaultValue(ParameterInfo.Name, Value)) return false;
    OutResult.ScalarValue = Value;
    OutResult.PrimitiveDataIndex = GetScalarParameterPrimitiveDataIndex(ParameterInfo.Name);
    return true;
}

int32 UMaterial::GetScalarParameterPrimitiveDataIndex(FName ParameterName) const
{
    if (!ScalarParameterDefaults.Contains(ParameterName)) return INDEX_NONE;
    const int32* Found = ScalarParameterPrimitiveDataIndices.Find(ParameterName);
    return Found && *Found >= 0 ? *Found : INDEX_NONE;
}

bool UMaterialInstanceDynamic::GetParameterValue(EMaterialParameterType Type, const FMemoryImageMaterialParameterInfo& ParameterInfo,
                                                 FMaterialParameterMetadata& OutResult, EMaterialGetParameterValueFlags Flags) const
{
    if (Type != EMaterialParameterType::Scalar || ParameterInfo.Association != GlobalParameter) return false;
    float Default = 0.0f;
    if (!GetScalarParameterDefaultValue(ParameterInfo.Name, Default)) return false;
    const float* Set = ScalarParameterValues.Find(ParameterInfo.Name);
    const bool bOverride = Set && !!(Flags & EMaterialGetParameterValueFlags::CheckInstanceOverrides);
    if (!bOverride && !(Flags & EMaterialGetParameterValueFlags::CheckNonOverrides)) return false;
    OutResult.ScalarValue = bOverride ? *Set : Default;
    OutResult.PrimitiveDataIndex = GetScalarParameterPrimitiveDataIndex(ParameterInfo.Name);
    return true;
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* Parent, UObject* Outer, FName Name)
{
    if (!Parent)
    {
        return nullptr;
    }
    UObject* InstanceOuter = Outer ? Outer : GetTransientPackage();
    if (Name.IsNone())
    {
        Name = MakeUniqueObjectName(InstanceOuter, StaticClass(), FName(*(FString(TEXT("MID_")) + Parent->GetName())));
    }
    UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(InstanceOuter, Name);
    Instance->Parent = Parent;
    return Instance;
}

bool UMaterial::GetScalarParameterDefaultValue(FName ParameterName, float& OutValue) const
{
    const float* Found = ScalarParameterDefaults.Find(ParameterName);
    if (!Found) return false;
    OutValue = *Found;
    return true;
}

float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName, float Default) const
{
    const float* Found = ScalarParameterValues.Find(ParameterName);
    return Found ? *Found : Default;
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName, const FLinearColor& Default) const
{
    const FLinearColor* Found = VectorParameterValues.Find(ParameterName);
    return Found ? *Found : Default;
}

UTexture* UMaterialInstanceDynamic::K2_GetTextureParameterValue(FName ParameterName) const
{
    const TObjectPtr<UTexture>* Found = TextureParameterValues.Find(ParameterName);
    return Found ? Found->Get() : nullptr;
}

void UMaterialInstanceDynamic::ClearParameterValues()
{
    ScalarParameterValues.Reset();
    VectorParameterValues.Reset();
    TextureParameterValues.Reset();
}

// ---- Animation.

USkeletalMeshComponent* UAnimInstance::GetOwningComponent() const
{
    return Cast<USkeletalMeshComponent>(GetOuter());
}

AActor* UAnimInstance::GetOwningActor() const
{
    const USkeletalMeshComponent* Component = GetOwningComponent();
    return Component ? Component->GetOwner() : nullptr;
}

float UAnimInstance::Montage_Play(UAnimMontage* Montage, float PlayRate, float StartPosition)
{
    if (!Montage || PlayRate == 0.0f)
    {
        return 0.0f;
    }
    for (FMontagePlay& Play : MontagePlays)
    {
        if (Play.bPlaying)
        {
            Play.bPlaying = false;
            Play.bInterrupted = true;
        }
    }
    FMontagePlay& Play = MontagePlays.AddDefaulted_GetRef();
    Play.Montage = Montage;
    Play.PlayRate = PlayRate;
    Play.StartPosition = StartPosition;
    Play.Position = StartPosition;
    Play.bPlaying = true;
    return Montage->GetPlayLength() / FMath::Abs(PlayRate);
}

void UAnimInstance::Montage_Stop(float, const UAnimMontage* Montage)
{
    for (FMontagePlay& Play : MontagePlays)
    {
        if (Play.bPlaying && (!Montage || Play.Montage.Get() == Montage))
        {
            Play.bPlaying = false;
            Play.bInterrupted = true;
        }
    }
}

bool UAnimInstance::Montage_IsPlaying(const UAnimMontage* Montage) const
{
    for (const FMontagePlay& Play : MontagePlays)
    {
        if (Play.bPlaying && Montage && Play.Montage.Get() == Montage) return true;
    }
    return false;
}

bool UAnimInstance::IsAnyMontagePlaying() const
{
    return GetCurrentActiveMontage() != nullptr;
}

float UAnimInstance::Montage_GetPosition(const UAnimMontage* Montage) const
{
    for (int32 Index = MontagePlays.Num() - 1; Index >= 0; --Index)
    {
        if (Montage && MontagePlays[Index].Montage.Get() == Montage) return MontagePlays[Index].Position;
    }
    return 0.0f;
}

UAnimMontage* UAnimInstance::GetCurrentActiveMontage() const
{
    for (const FMontagePlay& Play : MontagePlays)
    {
        if (Play.bPlaying) return Play.Montage.Get();
    }
    return nullptr;
}

void UAnimInstance::UpdateAnimation(float DeltaSeconds)
{
    for (FMontagePlay& Play : MontagePlays)
    {
        if (!Play.bPlaying) continue;
        const UAnimMontage* Montage = Play.Montage.Get();
        if (!Montage)
        {
            Play.bPlaying = false;
            continue;
        }
        Play.Position += DeltaSeconds * Play.PlayRate;
        if (Play.Position >= Montage->GetPlayLength() || Play.Position < 0.0f)
        {
            Play.Position = FMath::Clamp(Play.Position, 0.0f, Montage->GetPlayLength());
            Play.bPlaying = false;
        }
    }
}

// ---- Skeletal meshes.

USkeletalMeshComponent::USkeletalMeshComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Drawn meshes are not what characters collide with; their capsules are.
    SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh)
{
    SkeletalMesh = NewMesh;
}

void USkeletalMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
    if (ElementIndex < 0)
    {
        return;
    }
    if (OverrideMaterials.Num() <= ElementIndex)
    {
        OverrideMaterials.SetNum(ElementIndex + 1);
    }
    OverrideMaterials[ElementIndex] = Material;
}

void USkeletalMesh::AddAssetUserData(UAssetUserData* InUserData)
{
    if (!InUserData) return;
    AssetUserData.RemoveAll([InUserData](const TObjectPtr<UAssetUserData>& Held) { return Held && Held->GetClass() == InUserData->GetClass(); });
    AssetUserData.Add(InUserData);
}

UAssetUserData* USkeletalMesh::GetAssetUserDataOfClass(UClass* InUserDataClass) const
{
    if (!InUserDataClass) return nullptr;
    for (const TObjectPtr<UAssetUserData>& Held : AssetUserData)
    {
        if (Held && Held->GetClass()->IsChildOf(InUserDataClass)) return Held.Get();
    }
    return nullptr;
}

void USkeletalMesh::RemoveUserDataOfClass(UClass* InUserDataClass)
{
    if (!InUserDataClass) return;
    AssetUserData.RemoveAll([InUserDataClass](const TObjectPtr<UAssetUserData>& Held) { return Held && Held->GetClass()->IsChildOf(InUserDataClass); });
}

UMaterialInterface* USkeletalMeshComponent::GetMaterial(int32 ElementIndex) const
{
    if (OverrideMaterials.IsValidIndex(ElementIndex) && OverrideMaterials[ElementIndex])
    {
        return OverrideMaterials[ElementIndex];
    }
    if (SkeletalMesh && SkeletalMesh->Materials.IsValidIndex(ElementIndex))
    {
        return SkeletalMesh->Materials[ElementIndex];
    }
    return nullptr;
}

int32 USkeletalMeshComponent::GetNumMaterials() const
{
    return FMath::Max(OverrideMaterials.Num(), SkeletalMesh ? SkeletalMesh->Materials.Num() : 0);
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
    AnimClass = NewClass;
    InitAnim();
}

void USkeletalMeshComponent::InitAnim()
{
    UClass* Class = AnimClass.Get();
    if (!Class)
    {
        AnimScriptInstance = nullptr;
        return;
    }
    if (AnimScriptInstance && AnimScriptInstance->GetClass() == Class)
    {
        return;
    }
    AnimScriptInstance = NewObject<UAnimInstance>(this, Class);
}

void USkeletalMeshComponent::OnRegister()
{
    Super::OnRegister();
    InitAnim();
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (AnimScriptInstance)
    {
        AnimScriptInstance->UpdateAnimation(DeltaTime);
    }
}

// ---- Debug shapes.

IMPLEMENT_CLASS(UDebugDrawSubsystem);


bool UDebugDrawSubsystem::IsShown(const FDebugDrawnBox& Box) const
{
    const UWorld* World = GetWorld();
    if (Box.bPersistent) return true;
    if (!World) return false;
    if (Box.LifeTime > 0.0f) return World->GetTimeSeconds() < Box.WorldTime + Box.LifeTime;
    return Box.Frame == World->GetFrameCounter();
}

void UDebugDrawSubsystem::AddBox(const FDebugDrawnBox& Box)
{
    Boxes.RemoveAll([this](const FDebugDrawnBox& Held) { return !IsShown(Held); });
    Boxes.Add(Box);
}

TArray<FDebugDrawnBox> UDebugDrawSubsystem::GetShownBoxes() const
{
    return Boxes.FilterByPredicate([this](const FDebugDrawnBox& Held) { return IsShown(Held); });
}

void UDebugDrawSubsystem::FlushPersistentDebugLines()
{
    Boxes.RemoveAll([](const FDebugDrawnBox& Held) { return Held.bPersistent; });
}

void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FColor& Color, bool bPersistentLines, float LifeTime,
                  uint8 DepthPriority, float Thickness)
{
    UDebugDrawSubsystem* Drawing = InWorld ? InWorld->GetSubsystem<UDebugDrawSubsystem>() : nullptr;
    if (!Drawing) return;
    FDebugDrawnBox Box;
    Box.Center = Center;
    Box.Extent = Extent;
    Box.Color = Color;
    Box.Thickness = Thickness;
    Box.bPersistent = bPersistentLines;
    Box.LifeTime = LifeTime;
    Box.Frame = InWorld->GetFrameCounter();
    Box.WorldTime = InWorld->GetTimeSeconds();
    Drawing->AddBox(Box);
}
