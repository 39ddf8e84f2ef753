/*
 * Hands mesh socket states that wait on a loaded structure over to its tracker component.
 */
#include "Save/RZ_PlaceableStructure_SaveLoadHandler.h"

#include "Actors/RZ_PlaceableStructureActor.h"
#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PlaceableStructure_SaveLoadHandler);

void URZ_PlaceableStructure_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    ARZ_PlaceableStructureActor* Structure = Cast<ARZ_PlaceableStructureActor>(Object);
    if (!Structure || Structure->IsGarbage() || Structure->PendingMeshSocketStates.IsEmpty()) return;
    URZ_MeshSocketTrackerComponent* Tracker = Structure->MeshSocketTracker;
    if (!IsValid(Tracker)) return;
    // States the tracker already holds win over the pending ones.
    if (Tracker->MeshSocketStates.Items.IsEmpty())
    {
        for (const FMeshSocketStateEntry& Entry : Structure->PendingMeshSocketStates) Tracker->UpdateMeshSocketState(Entry.SocketName, Entry.State);
    }
    // Cleared whether applied or not, so a later load does not apply them again; without a valid
    // tracker they stay pending.
    Structure->PendingMeshSocketStates.Reset();
}
