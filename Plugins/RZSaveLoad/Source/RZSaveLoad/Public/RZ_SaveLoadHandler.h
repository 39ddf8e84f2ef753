#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "UObject/Object.h"

class URZ_SaveLoadObject;

// The base of per-class adapters through which a system takes part in saving and loading its
// objects. A save-load object makes one handler per class it meets (the handler's outer) and calls:
// CanSave before an object's record exists, PrepareSave once the record holds the object's kind,
// class and outer, OnSaved once its properties are written, and OnLoaded after a load applied the
// record. Native handlers override the virtuals and read or write their own members of the record;
// script handlers override the K2_ events and see only the object.
class URZ_SaveLoadHandler : public UObject
{
    DECLARE_CLASS(URZ_SaveLoadHandler, UObject)

public:
    URZ_SaveLoadHandler();

    // May this object be saved. Base: the script's K2_CanSave when it overrides it, else true.
    virtual bool CanSave(UObject* Object);
    virtual void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record);
    virtual void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record);
    virtual void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record);

    // The save-load object that owns this handler (its nearest outer of that class).
    URZ_SaveLoadObject* GetSaveLoadObject() const;

    bool ScriptOverridesCanSave() const { return bScriptCanSave; }
    bool ScriptOverridesPrepareSave() const { return bScriptPrepareSave; }
    bool ScriptOverridesOnSaved() const { return bScriptOnSaved; }
    bool ScriptOverridesOnLoaded() const { return bScriptOnLoaded; }

protected:
    // Script events. The native bodies are placeholders that scripts replace; the hooks above call
    // them only when the handler's script class overrides them.
    bool K2_CanSave(UObject* ObjectToSave) const;
    void K2_PrepareSave(UObject* ObjectToSave) const;
    void K2_OnSaved(UObject* SavedObject) const;
    void K2_OnLoaded(UObject* LoadedObject) const;
    // Declared for scripts; the native save and load paths do not call them.
    bool K2_ValidateSave(UObject* Object) const;
    bool K2_ValidateLoaded(UObject* Object) const;

    // True when this handler's class is compiled from script and a class other than this base
    // declares the event FunctionName (found on the class or its supers).
    bool IsScriptOverride(FName FunctionName) const;

private:
    bool bScriptCanSave = false;
    bool bScriptPrepareSave = false;
    bool bScriptOnSaved = false;
    bool bScriptOnLoaded = false;
};
