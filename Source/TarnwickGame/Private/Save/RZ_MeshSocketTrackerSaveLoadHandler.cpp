/*
 * After the base class has handled a loaded record, tells the mesh socket tracker to take up its
 * restored states, unless it is garbage.
 */
#include "Save/RZ_MeshSocketTrackerSaveLoadHandler.h"

#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MeshSocketTrackerSaveLoadHandler);

void URZ_MeshSocketTrackerSaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    URZ_MeshSocketTrackerComponent* Tracker = Cast<URZ_MeshSocketTrackerComponent>(Object);
    if (!Tracker || Tracker->IsGarbage()) return;
    Tracker->TakeUpRestoredStates();
}
