/*
 * Passes the save and load steps of an object on to script events where a script class overrides
 * them. The constructor finds out once which events are overridden and keeps the answers as flags.
 * CanSave, PrepareSave, OnSaved and OnLoaded test their flag first, so without an override no
 * event is dispatched. The K2_ bodies are the defaults behind those events: they allow everything
 * and do nothing.
 */
#include "RZ_SaveLoadHandler.h"

#include "RZ_SaveLoadObject.h"
#include "UObject/ReflectionBuilder.h"

// The name strings are the keys that the constructor and the ProcessEventWithArgs calls look up,
// so a renamed event has to change in all of these places.
IMPLEMENT_CLASS(URZ_SaveLoadHandler)
    .Event("K2_CanSave", &ThisClass::K2_CanSave, FUNC_BlueprintEvent | FUNC_Protected | FUNC_Const, {{TEXT("ObjectToSave")}})
    .Event("K2_PrepareSave", &ThisClass::K2_PrepareSave, FUNC_BlueprintEvent | FUNC_Protected | FUNC_Const, {{TEXT("ObjectToSave")}})
    .Event("K2_OnSaved", &ThisClass::K2_OnSaved, FUNC_BlueprintEvent | FUNC_Protected | FUNC_Const, {{TEXT("SavedObject")}})
    .Event("K2_OnLoaded", &ThisClass::K2_OnLoaded, FUNC_BlueprintEvent | FUNC_Protected | FUNC_Const, {{TEXT("LoadedObject")}})
    .Event("K2_ValidateSave", &ThisClass::K2_ValidateSave, FUNC_BlueprintEvent | FUNC_Protected | FUNC_Const, {{TEXT("Object")}})
    .Event("K2_ValidateLoaded", &ThisClass::K2_ValidateLoaded, FUNC_BlueprintEvent | FUNC_Protected | FUNC_Const, {{TEXT("Object")}})
    .Function("GetSaveLoadObject", &ThisClass::GetSaveLoadObject, FUNC_BlueprintCallable | FUNC_BlueprintPure);

// Inside a UObject constructor GetClass() already gives the final class, so overrides made by a
// subclass are found here.
URZ_SaveLoadHandler::URZ_SaveLoadHandler()
{
    bScriptCanSave = IsScriptOverride(FName(TEXT("K2_CanSave")));
    bScriptPrepareSave = IsScriptOverride(FName(TEXT("K2_PrepareSave")));
    bScriptOnSaved = IsScriptOverride(FName(TEXT("K2_OnSaved")));
    bScriptOnLoaded = IsScriptOverride(FName(TEXT("K2_OnLoaded")));
}

bool URZ_SaveLoadHandler::IsScriptOverride(FName FunctionName) const
{
    // A class made at run time (a script class, or one content brings) may override the event.
    const UClass* Class = GetClass();
    if (!Class || (Class->IsNative() && !Class->HasAnyClassFlags(CLASS_CompiledFromBlueprint)))
    {
        return false;
    }
    const UFunction* Function = Class->FindFunctionByName(FunctionName);
    if (!Function)
    {
        return false;
    }
    // The search also finds inherited functions, so the owner decides. If a Blueprint class
    // overrides just K2_OnSaved, that function belongs to the Blueprint class (true), while
    // K2_CanSave is found on this class (false).
    return Function->GetOwnerClass() != URZ_SaveLoadHandler::StaticClass();
}

bool URZ_SaveLoadHandler::CanSave(UObject* Object)
{
    if (!bScriptCanSave)
    {
        return true;
    }
    return ProcessEventWithArgs<bool>(this, FName(TEXT("K2_CanSave")), Object);
}

// The script event gets the object but not the record.
void URZ_SaveLoadHandler::PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    if (bScriptPrepareSave)
    {
        ProcessEventWithArgs<void>(this, FName(TEXT("K2_PrepareSave")), Object);
    }
}

void URZ_SaveLoadHandler::OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    if (bScriptOnSaved)
    {
        ProcessEventWithArgs<void>(this, FName(TEXT("K2_OnSaved")), Object);
    }
}

void URZ_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    if (bScriptOnLoaded)
    {
        ProcessEventWithArgs<void>(this, FName(TEXT("K2_OnLoaded")), Object);
    }
}

// Walks up the outer chain; null if no outer is a save object.
URZ_SaveLoadObject* URZ_SaveLoadHandler::GetSaveLoadObject() const
{
    return GetTypedOuter<URZ_SaveLoadObject>();
}

// Same answer as CanSave gives without an override; keep the two equal.
bool URZ_SaveLoadHandler::K2_CanSave(UObject* ObjectToSave) const
{
    return true;
}

void URZ_SaveLoadHandler::K2_PrepareSave(UObject* ObjectToSave) const
{
}

void URZ_SaveLoadHandler::K2_OnSaved(UObject* SavedObject) const
{
}

void URZ_SaveLoadHandler::K2_OnLoaded(UObject* LoadedObject) const
{
}

bool URZ_SaveLoadHandler::K2_ValidateSave(UObject* Object) const
{
    return true;
}

bool URZ_SaveLoadHandler::K2_ValidateLoaded(UObject* Object) const
{
    return true;
}
