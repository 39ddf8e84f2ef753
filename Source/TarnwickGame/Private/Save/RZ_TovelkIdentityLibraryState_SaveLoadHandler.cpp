/*
 * Passes the end of loading on to the identity library actor, which finishes its own restoring;
 * other objects and garbage ones are skipped.
 */
#include "Save/RZ_TovelkIdentityLibraryState_SaveLoadHandler.h"

#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_TovelkIdentityLibraryState_SaveLoadHandler);

void URZ_TovelkIdentityLibraryState_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    ARZ_TovelkIdentityLibraryState* State = Cast<ARZ_TovelkIdentityLibraryState>(Object);
    if (!State || State->IsGarbage()) return;
    State->OnLoadedFromSave();
}
