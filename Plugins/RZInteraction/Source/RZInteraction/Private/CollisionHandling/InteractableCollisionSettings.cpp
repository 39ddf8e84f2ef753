/*
 * Exposes the channel to reflection and tells whether a component blocks it; overlapping, ignoring
 * and a null component all count as no.
 */
#include "CollisionHandling/InteractableCollisionSettings.h"

#include "Components/PrimitiveComponent.h"
#include "PhysicsEngine/BodySetup.h"

IMPLEMENT_STRUCT(FInteractableCollisionSettings)
    .Property("CollisionChannel", &ThisStruct::CollisionChannel, CPF_Edit | CPF_BlueprintVisible);

bool FInteractableCollisionSettings::RespondsToChannel(const UPrimitiveComponent* Component) const
{
    return Component && Component->GetCollisionResponseToChannel(CollisionChannel) == ECR_Block;
}
