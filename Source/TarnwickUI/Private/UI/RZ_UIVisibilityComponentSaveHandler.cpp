/*
 * Announces the component's tag set once a save record has been loaded into it, so that widgets
 * already listening follow the restored tags.
 */
#include "UI/RZ_UIVisibilityComponentSaveHandler.h"

#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_UIVisibilityComponentSaveHandler);

void URZ_UIVisibilityComponentSaveHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    URZ_UIVisibilityComponent* Component = Cast<URZ_UIVisibilityComponent>(Object);
    if (IsValid(Component) && !Component->IsBeingDestroyed()) Component->BroadcastVisibleUIGameplayTags();
}
