#include "SmartObjectComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FSmartObjectSlotDefinition)
    .Property("Offset", &ThisStruct::Offset, CPF_Edit)
    .Property("Rotation", &ThisStruct::Rotation, CPF_Edit);

IMPLEMENT_CLASS(USmartObjectDefinition)
    .Property("Slots", &ThisClass::Slots, CPF_Edit);

IMPLEMENT_CLASS(USmartObjectComponent)
    .Property("DefinitionAsset", &ThisClass::DefinitionAsset, CPF_Edit);

TArray<FTransform> USmartObjectComponent::GetSlotEntranceTransforms() const
{
    TArray<FTransform> Entrances;
    const USmartObjectDefinition* Definition = GetDefinition();
    if (!IsValid(Definition)) return Entrances;
    const FTransform Owner = GetComponentTransform();
    for (const FSmartObjectSlotDefinition& Slot : Definition->Slots)
    {
        const FVector Location = Owner.TransformPosition(Slot.Offset);
        const FQuat Rotation = Owner.GetRotation() * Slot.Rotation.Quaternion();
        Entrances.Add(FTransform(Rotation, Location, FVector::OneVector));
    }
    return Entrances;
}
