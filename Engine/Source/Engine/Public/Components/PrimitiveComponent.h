#pragma once

#include "Components/SceneComponent.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Math/Box.h"
#include "Math/Vector4.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtr.h"

class UPrimitiveComponent;

// Raised on both components when two primitives start to overlap (see UpdateOverlaps).
DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(FComponentBeginOverlapSignature, UPrimitiveComponent*, OverlappedComponent, AActor*, OtherActor,
                                             UPrimitiveComponent*, OtherComp, int32, OtherBodyIndex, bool, bFromSweep, const FHitResult&,
                                             SweepResult);
// Raised on both components when two overlapping primitives part (see UpdateOverlaps).
DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(FComponentEndOverlapSignature, UPrimitiveComponent*, OverlappedComponent, AActor*, OtherActor,
                                              UPrimitiveComponent*, OtherComp, int32, OtherBodyIndex);

// The per-primitive floats a component hands its materials, by index. Setting an index past the
// end grows the list with zeros.
struct FCustomPrimitiveData
{
    TArray<float> Data;
};

// Whether a primitive takes part in collision queries, in simulation, in both, or in neither.
namespace ECollisionEnabled
{
enum Type : uint8
{
    NoCollision,
    QueryOnly,
    PhysicsOnly,
    QueryAndPhysics,
    // The probe modes: contacts are reported, nothing is stopped. Bodies here are never simulated or
    // queried through them; they are kept so that content can name them.
    ProbeOnly,
    QueryAndProbe,
};
}
DECLARE_ENUM(ECollisionEnabled::Type)

// A scene component with a shape that collides. Its shape (CalcCollisionShape: a box, sphere or
// capsule placed by the component's transform) is what the world's collision queries see when query
// collision is enabled, with the component's object type and responses to each channel (all Block
// unless set; a profile sets all three). There is no simulation: physics-only collision is never seen.
class UPrimitiveComponent : public USceneComponent
{
    DECLARE_CLASS(UPrimitiveComponent, USceneComponent)

public:
    UPrimitiveComponent() { bCanEverAffectNavigation = true; }

    void SetCollisionEnabled(ECollisionEnabled::Type NewType) { CollisionEnabled = NewType; }
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    // Collision of any kind.
    bool IsCollisionEnabled() const { return CollisionEnabled != ECollisionEnabled::NoCollision; }
    // Found by queries: QueryOnly or QueryAndPhysics.
    bool IsQueryCollisionEnabled() const
    {
        return CollisionEnabled == ECollisionEnabled::QueryOnly || CollisionEnabled == ECollisionEnabled::QueryAndPhysics;
    }

    // Object type and responses. Changing either leaves the profile ("Custom").
    void SetCollisionObjectType(ECollisionChannel Channel);
    ECollisionChannel GetCollisionObjectType() const { return ObjectType; }
    void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
    void SetCollisionResponseToAllChannels(ECollisionResponse NewResponse);
    void SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses);
    ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const { return ResponseToChannels.GetResponse(Channel); }
    const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return ResponseToChannels; }
    // Takes a profile's collision-enabled value, object type and responses; an unknown name changes
    // nothing (and is logged).
    void SetCollisionProfileName(FName InCollisionProfileName);
    FName GetCollisionProfileName() const { return CollisionProfileName; }

    // The world-aligned box around the shape placed by LocalToWorld; an invalid box for a primitive
    // without a shape of its own.
    virtual FBox CalcBounds(const FTransform& LocalToWorld) const { return FBox(); }
    // The box around the shape where the component is now.
    FBox GetCollisionBounds() const { return CalcBounds(GetComponentTransform()); }
    // The world-aligned box around what the component shows (its mesh) placed by LocalToWorld; an
    // invalid box for a primitive that shows no mesh. Collision never sees it.
    virtual FBox CalcMeshBounds(const FTransform& LocalToWorld) const { return FBox(); }
    // The query shape placed by LocalToWorld (scale folded into its size, centred on the transform's
    // location, turned by its rotation); false for a primitive without a shape of its own.
    virtual bool CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const { return false; }
    // The shape where the component is now, grown by Inflation (a line without a shape).
    FCollisionShape GetCollisionShape(float Inflation = 0.0f) const;

    TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer ResponseToChannels{ECR_Block};
    FName CollisionProfileName;
    // Overlap events (Private/PrimitiveOverlaps.cpp). Two primitives of different actors overlap when
    // both generate overlap events and take query collision, neither ignores the other's object
    // type, at least one answers it with Overlap (two Blocks block instead), and their shapes
    // intersect. Pairs are tested when a component moves (its own placement changes) or calls
    // UpdateOverlaps; a component whose begin- or end-overlap event is bound when it updates is
    // watched from then on: it is tested against every primitive of its world, the others only
    // against the watched ones (so a world with no listener pays nothing). A pair that starts to
    // overlap raises OnComponentBeginOverlap on both, once; a pair that parts raises
    // OnComponentEndOverlap on both, once, and may begin again. A pair parts when the shapes no
    // longer meet, when either side stops generating overlap events, and when either side is
    // unregistered (its actor ending play or being destroyed). There is no sweep (bFromSweep is
    // false), and components attached below a moved one are not updated with it.
    FComponentBeginOverlapSignature OnComponentBeginOverlap;
    FComponentEndOverlapSignature OnComponentEndOverlap;
    void UpdateOverlaps();
    bool IsOverlappingComponent(const UPrimitiveComponent* Other) const;
    void OnRegister() override;
    void OnUnregister() override;
    // The components this one overlaps now (recorded on both sides of each pair).
    TArray<TWeakObjectPtr<UPrimitiveComponent>> OverlappingComponents;

    // Whether overlaps with this component are reported.
    // A registered component updates its overlaps when the setting changes: switching it off ends
    // the pairs it is in, switching it on may begin new ones.
    void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents);
    bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }

    // Drawn only for the owner's view (recorded only: nothing is drawn).
    void SetOnlyOwnerSee(bool bNewOnlyOwnerSee) { bOnlyOwnerSee = bNewOnlyOwnerSee; }
    bool bOnlyOwnerSee = false;

    // Whether the primitive is relevant to navigation now (with bCanEverAffectNavigation, on by
    // default for primitives). No navigation mesh is built from primitives.
    bool bNavigationRelevant = true;
    bool IsNavigationRelevant() const override { return bCanEverAffectNavigation && bNavigationRelevant; }

    // Sweeps made to move this component test complex collision.
    bool bTraceComplexOnMove = false;
    bool bGenerateOverlapEvents = true;
    // Continuous collision detection for fast movers (recorded only: there is no simulation).
    bool bUseCCD = false;

    // The run-time custom primitive data (what a playing game changes) and the default data (what
    // the component is saved with). A negative index changes nothing; a vector takes four indices.
    void SetCustomPrimitiveDataFloat(int32 DataIndex, float Value);
    void SetCustomPrimitiveDataVector4(int32 DataIndex, const FVector4& Value);
    void SetDefaultCustomPrimitiveDataFloat(int32 DataIndex, float Value);
    void SetDefaultCustomPrimitiveDataVector4(int32 DataIndex, const FVector4& Value);
    const FCustomPrimitiveData& GetCustomPrimitiveData() const { return CustomPrimitiveData; }
    const FCustomPrimitiveData& GetDefaultCustomPrimitiveData() const { return CustomPrimitiveDataInternal; }

    // The world's game time when the primitive was last drawn on screen; -1000 while it never was.
    // Nothing draws in the stand-in, so only code that records a draw sets it.
    float LastRenderTimeOnScreen = -1000.0f;
    float GetLastRenderTimeOnScreen() const { return LastRenderTimeOnScreen; }

private:
    FCustomPrimitiveData CustomPrimitiveData;
    FCustomPrimitiveData CustomPrimitiveDataInternal;
};
