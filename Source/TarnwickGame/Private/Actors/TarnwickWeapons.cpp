/*
 * Gives a melee weapon its collision shapes and a single switch that turns their overlap events on
 * or off together. The constructor builds a sphere root with a capsule attached, BeginPlay gathers
 * the actor's shape components into HitBoxes, and the two hitbox methods then work on the overlap
 * flags. The ranged weapon is only registered here.
 */
#include "Actors/TarnwickWeapons.h"

#include "Components/CapsuleComponent.h"
#include "Components/ShapeComponent.h"
#include "Components/SphereComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickMeleeWeapon)
    .Property("SphereComponent", &ThisClass::SphereComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CapsuleComponent", &ThisClass::CapsuleComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("SetHitboxActive", &ThisClass::SetHitboxActive, FUNC_BlueprintCallable, {"Activate"})
    .Function("GetHitboxActive", &ThisClass::GetHitboxActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

IMPLEMENT_CLASS(ARZ_RangedWeapon);

ATarnwickMeleeWeapon::ATarnwickMeleeWeapon()
{
    SetReplicates(true);
    PrimaryActorTick.bCanEverTick = false;
    SphereComponent = CreateDefaultSubobject<USphereComponent>(TEXT("Root"));
    RootComponent = SphereComponent.Get();
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(TEXT("HitBox"));
    CapsuleComponent->SetupAttachment(SphereComponent);
    CapsuleComponent->bUseCCD = true;
}

void ATarnwickMeleeWeapon::BeginPlay()
{
    Super::BeginPlay();
    TArray<UShapeComponent*> Shapes;
    GetComponents<UShapeComponent>(Shapes);
    for (UShapeComponent* Shape : Shapes) HitBoxes.Add(Shape);
    // Has to come after the loop: SetHitboxActive walks HitBoxes, so with an empty list it would
    // change nothing and the shapes would keep their default overlap flags.
    SetHitboxActive(false);
}

void ATarnwickMeleeWeapon::SetHitboxActive(bool Activate)
{
    for (const TWeakObjectPtr<UPrimitiveComponent>& HitBox : HitBoxes)
    {
        if (UPrimitiveComponent* Shape = HitBox.Get()) Shape->SetGenerateOverlapEvents(Activate);
    }
}

bool ATarnwickMeleeWeapon::GetHitboxActive() const
{
    // Asks only the sphere and the capsule, even if HitBoxes holds further shapes, and both must
    // have overlap events on.
    return SphereComponent && CapsuleComponent && SphereComponent->GetGenerateOverlapEvents() && CapsuleComponent->GetGenerateOverlapEvents();
}
