/*
 * Registers the primitive, shape and box components and keeps a primitive's collision settings.
 * These are set together from a named profile, or separately through the setters; a separate
 * change that takes effect switches the profile name to the custom one. GetCollisionShape builds
 * on the CalcCollisionShape of the concrete component and adds a margin.
 */
#include "Components/PrimitiveComponent.h"

#include "Components/BoxComponent.h"
#include "Components/ShapeComponent.h"
#include "Engine/CollisionProfile.h"
#include "PhysicsEngine/BodySetup.h"
#include "Logging/LogMacros.h"
#include "WorldLogs.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECollisionEnabled::Type)
    .Value("NoCollision", ECollisionEnabled::NoCollision)
    .Value("QueryOnly", ECollisionEnabled::QueryOnly)
    .Value("PhysicsOnly", ECollisionEnabled::PhysicsOnly)
    .Value("QueryAndPhysics", ECollisionEnabled::QueryAndPhysics)
    .Value("ProbeOnly", ECollisionEnabled::ProbeOnly)
    .Value("QueryAndProbe", ECollisionEnabled::QueryAndProbe);

IMPLEMENT_CLASS(UPrimitiveComponent)
    .CastFlags(CASTCLASS_UPrimitiveComponent)
    .Property("CollisionEnabled", &ThisClass::CollisionEnabled, CPF_Edit)
    .Property("bGenerateOverlapEvents", &ThisClass::bGenerateOverlapEvents, CPF_Edit)
    .Property("bUseCCD", &ThisClass::bUseCCD, CPF_Edit)
    .Property("bOnlyOwnerSee", &ThisClass::bOnlyOwnerSee, CPF_Edit)
    .Function("SetGenerateOverlapEvents", &ThisClass::SetGenerateOverlapEvents, FUNC_BlueprintCallable, {"bInGenerateOverlapEvents"})
    .Function("GetGenerateOverlapEvents", &ThisClass::GetGenerateOverlapEvents, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

IMPLEMENT_CLASS(UShapeComponent);

IMPLEMENT_CLASS(UBoxComponent)
    .Property("BoxExtent", &ThisClass::BoxExtent, CPF_Edit);

FBox UBoxComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The box is centred on the component's origin. The result is axis-aligned and encloses the
    // rotated box: extent 50 turned 45 degrees about Z reaches about 70.7 in X and Y.
    return FBox(-BoxExtent, BoxExtent).TransformBy(LocalToWorld);
}

bool UBoxComponent::CalcCollisionShape(const FTransform& LocalToWorld, FCollisionShape& OutShape) const
{
    // Only scale goes into the shape; location and rotation are left to the caller. The absolute
    // value keeps a mirrored box positive: extent 50 at scale -2 gives 100.
    OutShape = FCollisionShape::MakeBox(BoxExtent * LocalToWorld.GetScale3D().GetAbs());
    return true;
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
    // An out-of-range channel, or the one already set, leaves the profile name alone.
    if (Channel < 0 || Channel >= FCollisionResponseContainer::NumChannels || Channel == ObjectType) return;
    ObjectType = Channel;
    CollisionProfileName = UCollisionProfile::CustomCollisionProfileName;
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
    if (ResponseToChannels.GetResponse(Channel) == NewResponse) return;
    // The name turns custom only when SetResponse reports that it took the change.
    if (ResponseToChannels.SetResponse(Channel, NewResponse)) CollisionProfileName = UCollisionProfile::CustomCollisionProfileName;
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
    // Goes through the container setter so that its equality test and custom marking apply here
    // too.
    SetCollisionResponseToChannels(FCollisionResponseContainer(NewResponse));
}

void UPrimitiveComponent::SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
    if (ResponseToChannels == NewResponses) return;
    ResponseToChannels = NewResponses;
    CollisionProfileName = UCollisionProfile::CustomCollisionProfileName;
}

void UPrimitiveComponent::SetCollisionProfileName(FName InCollisionProfileName)
{
    FCollisionResponseTemplate Template;
    if (!UCollisionProfile::Get()->GetProfileTemplate(InCollisionProfileName, Template))
    {
        UE_LOG(LogActor, Warning, TEXT("SetCollisionProfileName: %s keeps its collision: there is no profile %s"), *GetName(),
               *InCollisionProfileName.ToString());
        return;
    }
    // The fields are written directly because the setters would mark the profile as custom.
    CollisionEnabled = Template.CollisionEnabled;
    ObjectType = Template.ObjectType;
    ResponseToChannels = Template.ResponseToChannels;
    CollisionProfileName = Template.Name;
}

FCollisionShape UPrimitiveComponent::GetCollisionShape(float Inflation) const
{
    FCollisionShape Shape;
    // A component without a collision shape returns a default shape, with no inflation applied.
    if (!CalcCollisionShape(GetComponentTransform(), Shape)) return FCollisionShape();
    switch (Shape.ShapeType)
    {
    case ECollisionShape::Box: return FCollisionShape::MakeBox(Shape.HalfExtent + FVector(Inflation));
    case ECollisionShape::Sphere: return FCollisionShape::MakeSphere(Shape.Radius + Inflation);
    // Inflation is added after scaling, to both measures: radius 34 and half height 88 with
    // inflation 2 give 36 and 90.
    case ECollisionShape::Capsule: return FCollisionShape::MakeCapsule(Shape.Radius + Inflation, Shape.HalfHeight + Inflation);
    default: return Shape;
    }
}
