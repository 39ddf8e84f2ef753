/*
 * Describes the reference status, the stored reference, the binding and the consumer marker
 * component to the reflection system. The reference's Id is flagged for save games, while a
 * binding's Id and Generation are read-only to Blueprints and not saved.
 */
#include "RZ_PersistentReferenceTypes.h"

#include "RZ_ReferenceConsumerLifetimeComponent.h"

IMPLEMENT_ENUM(ERZ_ReferenceStatus)
    .Value("Empty", ERZ_ReferenceStatus::Empty)
    .Value("Unavailable", ERZ_ReferenceStatus::Unavailable)
    .Value("Initializing", ERZ_ReferenceStatus::Initializing)
    .Value("TypeMismatch", ERZ_ReferenceStatus::TypeMismatch)
    .Value("MissingComponent", ERZ_ReferenceStatus::MissingComponent)
    .Value("AmbiguousComponent", ERZ_ReferenceStatus::AmbiguousComponent)
    .Value("Available", ERZ_ReferenceStatus::Available)
    .Value("Removed", ERZ_ReferenceStatus::Removed);

IMPLEMENT_STRUCT(FRZ_PersistentReference).Property("Id", &ThisStruct::Id, CPF_SaveGame | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ReferenceBinding)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Generation", &ThisStruct::Generation, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

URZ_ReferenceConsumerLifetimeComponent::URZ_ReferenceConsumerLifetimeComponent()
{
    // The marker does no work per frame; observations only read its play and destruction state.
    PrimaryComponentTick.bCanEverTick = false;
}

IMPLEMENT_CLASS(URZ_ReferenceConsumerLifetimeComponent);
