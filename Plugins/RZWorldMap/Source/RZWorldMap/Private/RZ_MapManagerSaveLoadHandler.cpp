/*
 * Once a map manager has been loaded, has it rebuild its markers from the saved specs; other
 * objects are ignored.
 */
#include "RZ_MapManagerSaveLoadHandler.h"

#include "RZ_MapManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MapManager_SaveLoadHandler);

void URZ_MapManager_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    if (URZ_MapManager* Manager = Cast<URZ_MapManager>(Object)) Manager->RestorePersistentMarkers();
}
