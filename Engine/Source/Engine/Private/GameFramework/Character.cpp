#include "GameFramework/Character.h"

#include "Components/CapsuleComponent.h"
#include "UObject/ReflectionBuilder.h"

const FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));

IMPLEMENT_CLASS(ACharacter)
    .Property("CapsuleComponent", &ThisClass::CapsuleComponent, CPF_None)
    .Property("BaseEyeHeight", &ThisClass::BaseEyeHeight, CPF_Edit)
    .Property("bIsCrouched", &ThisClass::bIsCrouched, CPF_None)
        .Replicated();

ACharacter::ACharacter()
{
    bReplicateMovement = true;
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(CapsuleComponentName);
    CapsuleComponent->SetCapsuleSize(34.0f, 88.0f);
    RootComponent = CapsuleComponent.Get();
}
