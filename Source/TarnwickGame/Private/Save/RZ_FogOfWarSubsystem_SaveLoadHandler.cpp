/*
 * Stores the explored fog of war as one text field in the subsystem's save record and restores it
 * on load. Saving and restoring are left to the server or standalone game; a pure client does
 * neither. A failed capture is reported to the save object, whereas bad data on load only resets
 * the exploration, so that the rest of the save can still load.
 */
#include "Save/RZ_FogOfWarSubsystem_SaveLoadHandler.h"

#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "RZ_FogOfWarSubsystem.h"
#include "RZ_SaveLoadObject.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_FogOfWarSubsystem_SaveLoadHandler);

// OnSaved and OnLoaded share this key. If it changes, fog stored under the old key is no longer
// found and exploration starts afresh.
const TCHAR* const URZ_FogOfWarSubsystem_SaveLoadHandler::FogOfWarField = TEXT("FogOfWar");

namespace
{
// A listen server is not a pure client. An object without a world is not treated as one either.
bool IsOnPureClient(const UObject* Object)
{
    const UWorld* World = Object ? Object->GetWorld() : nullptr;
    return World && World->GetNetMode() == NM_Client;
}

// Used only to name the save in warnings; without a save object the path is empty.
FString FogSavePathOf(const URZ_SaveLoadHandler& Handler)
{
    const URZ_SaveLoadObject* Save = Handler.GetSaveLoadObject();
    return Save ? Save->GetSaveFilePath() : FString();
}
}

bool URZ_FogOfWarSubsystem_SaveLoadHandler::CanSave(UObject* Object)
{
    return !IsOnPureClient(Object) && Super::CanSave(Object);
}

void URZ_FogOfWarSubsystem_SaveLoadHandler::OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnSaved(Object, Record);
    const URZ_FogOfWarSubsystem* Fog = Cast<URZ_FogOfWarSubsystem>(Object);
    if (!Fog || !Record) return;
    FString Text;
    if (Fog->SerializeFogOfWar(Text))
    {
        Record->SetStringField(FogOfWarField, Text);
        return;
    }
    // The field is left out of the record, and the failure goes to the save object instead of
    // passing unnoticed.
    if (URZ_SaveLoadObject* Save = GetSaveLoadObject()) Save->ReportFailure(TEXT("Could not capture fog of war for the world save."));
}

void URZ_FogOfWarSubsystem_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    URZ_FogOfWarSubsystem* Fog = Cast<URZ_FogOfWarSubsystem>(Object);
    if (!Fog || IsOnPureClient(Fog)) return;
    FString Text;
    // With no record or no field, Text stays empty and is still passed on below, so fog from
    // before the load is not simply left as it was.
    if (const TSharedPtr<FJsonValue> Field = Record ? Record->TryGetField(FogOfWarField) : nullptr)
    {
        if (Field->Type == EJson::String)
        {
            Text = Field->AsString();
        }
        else
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Invalid fog of war data in '%s'; resetting exploration."), *FogSavePathOf(*this));
        }
    }
    if (Fog->DeserializeFogOfWar(Text)) return;
    UE_LOG(LogTarnwick, Warning, TEXT("Could not restore fog of war from '%s'; resetting exploration and continuing with player data."),
           *FogSavePathOf(*this));
    // Second attempt, with empty text as the reset. If this fails as well, it is only logged and
    // loading goes on.
    if (!Fog->DeserializeFogOfWar(FString()))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("Could not reset fog of war while loading '%s'."), *FogSavePathOf(*this));
    }
}
