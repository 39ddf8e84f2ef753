/*
 * Gives materials, montages, skeletal meshes and debug shapes their run-time state and the means
 * to read it back. A skeletal mesh component creates its anim instance when it registers and
 * advances it on each tick, which moves the montage positions. Material instances keep their set
 * values apart from the parent's defaults. The debug functions reduce shapes to boxes, lines and
 * points stamped with the frame and time; the world's debug subsystem holds them and judges by
 * that stamp whether each is still shown.
 */
#include "Animation/AnimInstance.h"
#include "Animation/AnimMontage.h"
#include "Animation/AnimSequence.h"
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
// The parameter maps are transient: values set while running are not saved with the instance.
IMPLEMENT_CLASS(UMaterialInstanceDynamic)
    .Property("Parent", &ThisClass::Parent)
    .Property("ScalarParameterValues", &ThisClass::ScalarParameterValues, CPF_Transient)
    .Property("VectorParameterValues", &ThisClass::VectorParameterValues, CPF_Transient)
    .Property("TextureParameterValues", &ThisClass::TextureParameterValues, CPF_Transient);
IMPLEMENT_STRUCT(FAnimNotifyEvent)
    .Property("NotifyName", &ThisStruct::NotifyName, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("Time", &ThisStruct::Time, CPF_Edit)
    .Property("TriggerTimeOffset", &ThisStruct::TriggerTimeOffset, CPF_Edit)
    .Property("EndTriggerTimeOffset", &ThisStruct::EndTriggerTimeOffset, CPF_Edit)
    .Property("Duration", &ThisStruct::Duration, CPF_Edit);
IMPLEMENT_CLASS(UAnimSequenceBase)
    .Property("SequenceLength", &ThisClass::SequenceLength, CPF_Edit)
    .Property("Notifies", &ThisClass::Notifies, CPF_Edit);
IMPLEMENT_CLASS(UAnimSequence);
IMPLEMENT_CLASS(UAnimMontage);
IMPLEMENT_CLASS(UAnimInstance);
IMPLEMENT_CLASS(USkeletalMesh)
    .Property("Materials", &ThisClass::Materials, CPF_Edit)
    .Property("BoundingBox", &ThisClass::BoundingBox, CPF_Edit)
    .Property("AssetUserData", &ThisClass::AssetUserData, CPF_Edit)
    .Implements<UInterface_AssetUserData, IInterface_AssetUserData>();
// AnimScriptInstance is transient because InitAnim rebuilds it from AnimClass on registration.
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

// Answers for global scalar parameters alone, and only when the flags ask for values that are not
// overrides. OutResult is written only on success.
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

// An index counts only for a parameter that also has a default here; a negative stored index is
// reported as INDEX_NONE.
int32 UMaterial::GetScalarParameterPrimitiveDataIndex(FName ParameterName) const
{
    if (!ScalarParameterDefaults.Contains(ParameterName)) return INDEX_NONE;
    const int32* Found = ScalarParameterPrimitiveDataIndices.Find(ParameterName);
    return Found && *Found >= 0 ? *Found : INDEX_NONE;
}

// Chooses between the value set on this instance and the default, as the flags allow. With default
// 1.0 and a set value of 0.3, both flags give 0.3 and CheckNonOverrides alone gives 1.0. With
// CheckInstanceOverrides alone and nothing set, the call fails.
bool UMaterialInstanceDynamic::GetParameterValue(EMaterialParameterType Type, const FMemoryImageMaterialParameterInfo& ParameterInfo,
                                                 FMaterialParameterMetadata& OutResult, EMaterialGetParameterValueFlags Flags) const
{
    if (Type != EMaterialParameterType::Scalar || ParameterInfo.Association != GlobalParameter) return false;
    float Default = 0.0f;
    // Comes first so that a value set under a name with no default is never reported.
    if (!GetScalarParameterDefaultValue(ParameterInfo.Name, Default)) return false;
    const float* Set = ScalarParameterValues.Find(ParameterInfo.Name);
    const bool bOverride = Set && !!(Flags & EMaterialGetParameterValueFlags::CheckInstanceOverrides);
    if (!bOverride && !(Flags & EMaterialGetParameterValueFlags::CheckNonOverrides)) return false;
    OutResult.ScalarValue = bOverride ? *Set : Default;
    OutResult.PrimitiveDataIndex = GetScalarParameterPrimitiveDataIndex(ParameterInfo.Name);
    return true;
}

// Returns null without a parent. Without an outer, the instance goes into the transient package,
// where nothing but a reference keeps it alive.
UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* Parent, UObject* Outer, FName Name)
{
    if (!Parent)
    {
        return nullptr;
    }
    UObject* InstanceOuter = Outer ? Outer : GetTransientPackage();
    if (Name.IsNone())
    {
        // Derives a free name such as MID_Rock from the parent's name, so several instances of one
        // material can share an outer.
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

// Reads just the values set on this instance. A parameter left unset gives the caller's Default,
// not the parent material's value; the vector version below works the same way.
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

// Has no default to pass in, so an unset parameter gives null.
UTexture* UMaterialInstanceDynamic::K2_GetTextureParameterValue(FName ParameterName) const
{
    const TObjectPtr<UTexture>* Found = TextureParameterValues.Find(ParameterName);
    return Found ? Found->Get() : nullptr;
}

// Empties the instance's own values, after which GetParameterValue falls back to the defaults.
void UMaterialInstanceDynamic::ClearParameterValues()
{
    ScalarParameterValues.Reset();
    VectorParameterValues.Reset();
    TextureParameterValues.Reset();
}

// ---- Animation.

USkeletalMeshComponent* UAnimInstance::GetOwningComponent() const
{
    // Relies on InitAnim, which creates the instance with the component as its outer. Under
    // another outer the cast gives null, and so does GetOwningActor.
    return Cast<USkeletalMeshComponent>(GetOuter());
}

AActor* UAnimInstance::GetOwningActor() const
{
    const USkeletalMeshComponent* Component = GetOwningComponent();
    return Component ? Component->GetOwner() : nullptr;
}

// Starts a new play and cuts off the current one, so that at most one is playing. Returns the full
// play time: a 3 second montage at rate -1.5 gives 2. A null montage or a zero rate, which would
// divide by zero, returns 0 and leaves the running play alone.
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
            // Marks a play that was cut off; one that reaches its end in UpdateAnimation does not
            // get this mark.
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

// Stops matching plays immediately, or every running play when Montage is null. The unnamed first
// parameter has no effect.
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

// Here a null montage gives false and does not stand for any montage; IsAnyMontagePlaying answers
// that question.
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
    // Searches from the newest play back, so a montage played twice reports its latest run.
    // Stopped plays count too, and give the position where they ended.
    for (int32 Index = MontagePlays.Num() - 1; Index >= 0; --Index)
    {
        if (Montage && MontagePlays[Index].Montage.Get() == Montage) return MontagePlays[Index].Position;
    }
    return 0.0f;
}

UAnimMontage* UAnimInstance::GetCurrentActiveMontage() const
{
    // The first hit is enough, since Montage_Play leaves no more than one entry playing.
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
        // The montage may no longer be there; the play then ends without being marked as
        // interrupted.
        if (!Montage)
        {
            Play.bPlaying = false;
            continue;
        }
        Play.Position += DeltaSeconds * Play.PlayRate;
        // Both ends are tested because a negative rate runs backwards. A 2 second montage at 1.9
        // advanced by 0.2 reaches 2.1, is clamped to 2.0 and stops.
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

// Override materials stay in place and apply by index to the new mesh.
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
        // Grows the list just far enough. Setting element 2 on an empty list makes three slots; 0
        // and 1 are null and still show the mesh's own materials.
        OverrideMaterials.SetNum(ElementIndex + 1);
    }
    OverrideMaterials[ElementIndex] = Material;
}

// Holds one entry per exact class: a new one replaces the old of the same class but leaves entries
// of parent or derived classes alone.
void USkeletalMesh::AddAssetUserData(UAssetUserData* InUserData)
{
    if (!InUserData) return;
    AssetUserData.RemoveAll([InUserData](const TObjectPtr<UAssetUserData>& Held) { return Held && Held->GetClass() == InUserData->GetClass(); });
    AssetUserData.Add(InUserData);
}

// Also accepts derived classes, so asking for a base class returns the first match in the order of
// adding.
UAssetUserData* USkeletalMesh::GetAssetUserDataOfClass(UClass* InUserDataClass) const
{
    if (!InUserDataClass) return nullptr;
    for (const TObjectPtr<UAssetUserData>& Held : AssetUserData)
    {
        if (Held && Held->GetClass()->IsChildOf(InUserDataClass)) return Held.Get();
    }
    return nullptr;
}

// Removes derived classes as well, which is wider than the exact match used when adding.
void USkeletalMesh::RemoveUserDataOfClass(UClass* InUserDataClass)
{
    if (!InUserDataClass) return;
    AssetUserData.RemoveAll([InUserDataClass](const TObjectPtr<UAssetUserData>& Held) { return Held && Held->GetClass()->IsChildOf(InUserDataClass); });
}

// A null override does not hide the mesh's material, so setting null on a slot restores the mesh's
// own. Null comes back when neither list has the index.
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

// Overrides may be set past the mesh's last slot, so the longer of the two lists counts.
int32 USkeletalMeshComponent::GetNumMaterials() const
{
    return FMath::Max(OverrideMaterials.Num(), SkeletalMesh ? SkeletalMesh->Materials.Num() : 0);
}

// Takes effect at once through InitAnim, without waiting for registration.
void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
    AnimClass = NewClass;
    InitAnim();
}

// Brings AnimScriptInstance in line with AnimClass: no class drops the instance, the same class
// keeps it, and another class replaces it.
void USkeletalMeshComponent::InitAnim()
{
    UClass* Class = AnimClass.Get();
    if (!Class)
    {
        AnimScriptInstance = nullptr;
        return;
    }
    // Keeping an instance of the same class preserves its montage plays when the component
    // registers again.
    if (AnimScriptInstance && AnimScriptInstance->GetClass() == Class)
    {
        return;
    }
    // The component must be the outer, because GetOwningComponent finds it that way.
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


// Persistence wins over lifetime, and lifetime over frame. A shape added at time 10 with a
// lifetime of 2 shows while the world time is below 12; with a lifetime of zero or less it shows
// only in the frame it was added.
bool UDebugDrawSubsystem::IsShown(bool bPersistent, float LifeTime, uint64 Frame, double WorldTime) const
{
    if (bPersistent) return true;
    const UWorld* World = GetWorld();
    // Without a world there is no clock to compare with, so only persistent shapes still count as
    // shown.
    if (!World) return false;
    if (LifeTime > 0.0f) return World->GetTimeSeconds() < WorldTime + LifeTime;
    return Frame == World->GetFrameCounter();
}

// Discards expired shapes, scanning the lists at most once per frame number however many shapes
// are added. It runs only when something is added, so expired shapes can stay stored until then.
void UDebugDrawSubsystem::PruneForFrame()
{
    const UWorld* World = GetWorld();
    const uint64 Frame = World ? World->GetFrameCounter() : 0;
    if (Frame == PrunedFrame) return;
    PrunedFrame = Frame;
    Boxes.RemoveAll([this](const FDebugDrawnBox& Held) { return !IsShown(Held.bPersistent, Held.LifeTime, Held.Frame, Held.WorldTime); });
    Lines.RemoveAll([this](const FDebugDrawnLine& Held) { return !IsShown(Held.bPersistent, Held.LifeTime, Held.Frame, Held.WorldTime); });
    Points.RemoveAll([this](const FDebugDrawnPoint& Held) { return !IsShown(Held.bPersistent, Held.LifeTime, Held.Frame, Held.WorldTime); });
}

void UDebugDrawSubsystem::AddBox(const FDebugDrawnBox& Box)
{
    PruneForFrame();
    Boxes.Add(Box);
}

void UDebugDrawSubsystem::AddLine(const FDebugDrawnLine& Line)
{
    PruneForFrame();
    Lines.Add(Line);
}

void UDebugDrawSubsystem::AddPoint(const FDebugDrawnPoint& Point)
{
    PruneForFrame();
    Points.Add(Point);
}

// Returns copies, so the caller's array is unaffected by shapes added or pruned later. Lines and
// points are handed out the same way.
TArray<FDebugDrawnBox> UDebugDrawSubsystem::GetShownBoxes() const
{
    TArray<FDebugDrawnBox> Shown;
    ForEachShownBox([&Shown](const FDebugDrawnBox& Box) { Shown.Add(Box); });
    return Shown;
}

TArray<FDebugDrawnLine> UDebugDrawSubsystem::GetShownLines() const
{
    TArray<FDebugDrawnLine> Shown;
    ForEachShownLine([&Shown](const FDebugDrawnLine& Line) { Shown.Add(Line); });
    return Shown;
}

TArray<FDebugDrawnPoint> UDebugDrawSubsystem::GetShownPoints() const
{
    TArray<FDebugDrawnPoint> Shown;
    ForEachShownPoint([&Shown](const FDebugDrawnPoint& Point) { Shown.Add(Point); });
    return Shown;
}

// Removes persistent shapes only; timed and single-frame shapes run out by themselves.
void UDebugDrawSubsystem::FlushPersistentDebugLines()
{
    Boxes.RemoveAll([](const FDebugDrawnBox& Held) { return Held.bPersistent; });
    Lines.RemoveAll([](const FDebugDrawnLine& Held) { return Held.bPersistent; });
    Points.RemoveAll([](const FDebugDrawnPoint& Held) { return Held.bPersistent; });
}

namespace
{
// Gives null for a null world, which turns each of the drawing functions below into a no-op.
UDebugDrawSubsystem* DebugDrawingOf(const UWorld* InWorld)
{
    return InWorld ? InWorld->GetSubsystem<UDebugDrawSubsystem>() : nullptr;
}

void AddDebugLine(UDebugDrawSubsystem& Drawing, const UWorld& World, const FVector& Start, const FVector& End, const FColor& Color, bool bPersistent,
                  float LifeTime, uint8 DepthPriority, float Thickness)
{
    FDebugDrawnLine Line;
    Line.Start = Start;
    Line.End = End;
    Line.Color = Color;
    Line.Thickness = Thickness;
    Line.DepthPriority = DepthPriority;
    Line.bPersistent = bPersistent;
    Line.LifeTime = LifeTime;
    // IsShown later compares this frame and time with the world's, so both must come from the
    // world that owns the subsystem.
    Line.Frame = World.GetFrameCounter();
    Line.WorldTime = World.GetTimeSeconds();
    Drawing.AddLine(Line);
}

// Approximates an arc with straight lines. It starts on YAxis and turns towards ZAxis, so the two
// axes fix both the plane and the direction. They should be perpendicular unit vectors; otherwise
// the curve is not circular.
void AddArc(UDebugDrawSubsystem& Drawing, const UWorld& World, const FVector& Center, float Radius, int32 Segments, double Angle, const FColor& Color,
            bool bPersistent, float LifeTime, uint8 DepthPriority, float Thickness, const FVector& YAxis, const FVector& ZAxis)
{
    // At least four segments, which also rules out dividing by zero or a negative count below.
    Segments = FMath::Max(Segments, 4);
    // A full circle in 8 segments steps by a quarter of pi, or 45 degrees.
    const double Step = Angle / Segments;
    FVector Previous = Center + YAxis * Radius;
    for (int32 Index = 1; Index <= Segments; ++Index)
    {
        const double At = Step * Index;
        const FVector Next = Center + (YAxis * FMath::Cos(At) + ZAxis * FMath::Sin(At)) * Radius;
        AddDebugLine(Drawing, World, Previous, Next, Color, bPersistent, LifeTime, DepthPriority, Thickness);
        Previous = Next;
    }
}
}

// Stores an unrotated box as a single record. The overload taking a rotation stores lines instead,
// so its result appears among the lines and not the boxes.
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FColor& Color, bool bPersistentLines, float LifeTime,
                  uint8 DepthPriority, float Thickness)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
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

void DrawDebugLine(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines, float LifeTime,
                   uint8 DepthPriority, float Thickness)
{
    if (UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld))
    {
        AddDebugLine(*Drawing, *InWorld, LineStart, LineEnd, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
    }
}

// Size is stored as given; the point is not broken into lines.
void DrawDebugPoint(const UWorld* InWorld, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines, float LifeTime,
                    uint8 DepthPriority)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
    if (!Drawing) return;
    FDebugDrawnPoint Point;
    Point.Position = Position;
    Point.Size = Size;
    Point.Color = PointColor;
    Point.DepthPriority = DepthPriority;
    Point.bPersistent = bPersistentLines;
    Point.LifeTime = LifeTime;
    Point.Frame = InWorld->GetFrameCounter();
    Point.WorldTime = InWorld->GetTimeSeconds();
    Drawing->AddPoint(Point);
}

// Draws the shaft and then two strokes for the head, three line records in all.
void DrawDebugDirectionalArrow(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
                               bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
    if (!Drawing) return;
    AddDebugLine(*Drawing, *InWorld, LineStart, LineEnd, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
    const FVector Direction = (LineEnd - LineStart).GetSafeNormal();
    // A line of almost no length has no direction, so it gets no head.
    if (Direction.IsNearlyZero()) return;
    // Two strokes back from the tip, in the plane of the line and a side axis.
    const FVector Side = FMath::Abs(Direction.Z) < 0.99 ? (Direction ^ FVector(0.0, 0.0, 1.0)).GetSafeNormal() : FVector(0.0, 1.0, 0.0);
    const FVector Back = -Direction * ArrowSize;
    // For an arrow along X ending at (100, 0, 0) with size 10, Back is (-10, 0, 0) and Spread is 5
    // along Y, so the strokes end at (90, -5, 0) and (90, 5, 0).
    const FVector Spread = Side * (ArrowSize * 0.5);
    AddDebugLine(*Drawing, *InWorld, LineEnd, LineEnd + Back + Spread, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
    AddDebugLine(*Drawing, *InWorld, LineEnd, LineEnd + Back - Spread, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

// Rotates the eight corners about the centre and joins them with twelve separate lines.
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FQuat& Rotation, const FColor& Color,
                  bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
    if (!Drawing) return;
    FVector Corners[8];
    for (int32 Index = 0; Index < 8; ++Index)
    {
        // Each bit of the index picks the sign on one axis: 5 is binary 101, so it is the corner
        // at +X, -Y, +Z.
        const FVector Local((Index & 1) ? Extent.X : -Extent.X, (Index & 2) ? Extent.Y : -Extent.Y, (Index & 4) ? Extent.Z : -Extent.Z);
        Corners[Index] = Center + Rotation.RotateVector(Local);
    }
    // Corners differ in one bit along each edge.
    for (int32 Index = 0; Index < 8; ++Index)
    {
        for (const int32 Bit : {1, 2, 4})
        {
            // Going only from a clear bit to a set one draws each edge once. Corner 1 leads to 3
            // and 5, and corner 7 starts no edge.
            if (Index & Bit) continue;
            AddDebugLine(*Drawing, *InWorld, Corners[Index], Corners[Index | Bit], Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
        }
    }
}

void DrawDebugCircle(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
                     float LifeTime, uint8 DepthPriority, float Thickness, const FVector& YAxis, const FVector& ZAxis)
{
    if (UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld))
    {
        AddArc(*Drawing, *InWorld, Center, Radius, Segments, 2.0 * UE_PI, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, YAxis,
               ZAxis);
    }
}

// Begins at YAxis and turns towards ZAxis; a negative angle turns the other way. Segments covers
// the arc itself, not a full circle.
void DrawDebugCircleArc(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, float AngleRadians, const FColor& Color,
                        bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness, const FVector& YAxis, const FVector& ZAxis)
{
    if (UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld))
    {
        AddArc(*Drawing, *InWorld, Center, Radius, Segments, AngleRadians, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, YAxis, ZAxis);
    }
}

// Shows a sphere as three great circles, one in each plane of the rotated axes. With 16 segments
// that makes 48 lines.
void DrawDebugSphere(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
                     float LifeTime, uint8 DepthPriority, float Thickness, const FQuat& Rotation)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
    if (!Drawing) return;
    const FVector X = Rotation.GetAxisX(), Y = Rotation.GetAxisY(), Z = Rotation.GetAxisZ();
    const double Full = 2.0 * UE_PI;
    AddArc(*Drawing, *InWorld, Center, Radius, Segments, Full, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, X, Y);
    AddArc(*Drawing, *InWorld, Center, Radius, Segments, Full, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, X, Z);
    AddArc(*Drawing, *InWorld, Center, Radius, Segments, Full, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, Y, Z);
}

// Builds the capsule from two rings, four side lines and four half circles for the caps. With 16
// segments that is 32, 4 and 32 lines, 68 in all.
void DrawDebugCapsule(const UWorld* InWorld, const FVector& Center, float HalfHeight, float Radius, const FQuat& Rotation, const FColor& Color,
                      bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness, int32 Segments)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
    if (!Drawing) return;
    const FVector X = Rotation.GetAxisX(), Y = Rotation.GetAxisY(), Z = Rotation.GetAxisZ();
    // HalfHeight includes the cap. With 90 and radius 30 the ring centres lie 60 from the middle;
    // when the radius is the larger, the straight part shrinks to zero and the shape becomes a
    // sphere.
    const double Straight = FMath::Max(static_cast<double>(HalfHeight) - Radius, 0.0);
    const FVector Top = Center + Z * Straight;
    const FVector Bottom = Center - Z * Straight;
    const double Full = 2.0 * UE_PI;
    AddArc(*Drawing, *InWorld, Top, Radius, Segments, Full, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, X, Y);
    AddArc(*Drawing, *InWorld, Bottom, Radius, Segments, Full, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, X, Y);
    for (const FVector& Side : {X, -X, Y, -Y})
    {
        AddDebugLine(*Drawing, *InWorld, Top + Side * Radius, Bottom + Side * Radius, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
    }
    // A half circle gets half the segments, so its pieces match the rings in length, but no fewer
    // than four.
    const int32 Half = FMath::Max(Segments / 2, 4);
    AddArc(*Drawing, *InWorld, Top, Radius, Half, UE_PI, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, X, Z);
    AddArc(*Drawing, *InWorld, Top, Radius, Half, UE_PI, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, Y, Z);
    // Negating Z bends the lower half circles downwards; the upper ones pass over the top from one
    // side of the ring to the other.
    AddArc(*Drawing, *InWorld, Bottom, Radius, Half, UE_PI, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, X, -Z);
    AddArc(*Drawing, *InWorld, Bottom, Radius, Half, UE_PI, Color, bPersistentLines, LifeTime, DepthPriority, Thickness, Y, -Z);
}

// Draws the rotated X, Y and Z axes in red, green and blue, each Scale units long from AxisLoc.
void DrawDebugCoordinateSystem(const UWorld* InWorld, const FVector& AxisLoc, const FRotator& AxisRot, float Scale, bool bPersistentLines,
                               float LifeTime, uint8 DepthPriority, float Thickness)
{
    UDebugDrawSubsystem* Drawing = DebugDrawingOf(InWorld);
    if (!Drawing) return;
    const FQuat Rotation = AxisRot.Quaternion();
    AddDebugLine(*Drawing, *InWorld, AxisLoc, AxisLoc + Rotation.GetAxisX() * Scale, FColor::Red, bPersistentLines, LifeTime, DepthPriority, Thickness);
    AddDebugLine(*Drawing, *InWorld, AxisLoc, AxisLoc + Rotation.GetAxisY() * Scale, FColor::Green, bPersistentLines, LifeTime, DepthPriority, Thickness);
    AddDebugLine(*Drawing, *InWorld, AxisLoc, AxisLoc + Rotation.GetAxisZ() * Scale, FColor::Blue, bPersistentLines, LifeTime, DepthPriority, Thickness);
}
