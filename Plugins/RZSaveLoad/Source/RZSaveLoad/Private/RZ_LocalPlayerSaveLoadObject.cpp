/*
 * Saves and restores one local player together with its local player subsystems. Saving writes the
 * player and then each subsystem into the shared document. Loading works in two passes: the first
 * resolves every record's class and pairs player and subsystem records with the live instances,
 * the second applies the data. The LocalPlayer reference must be set before either operation; the
 * player save component does so right after it creates the object.
 */
#include "RZ_LocalPlayerSaveLoadObject.h"

#include "Engine/LocalPlayer.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LocalPlayerSaveLoadObject).Property("LocalPlayer", &ThisClass::LocalPlayer, CPF_Transient);

void URZ_LocalPlayerSaveLoadObject::SaveData()
{
    ULocalPlayer* Player = LocalPlayer.Get();
    if (!IsValid(Player))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Attempting to save a local player save load object without a valid local player reference."));
        return;
    }
    SaveObjectToJson(Player, SerializedData);
    for (ULocalPlayerSubsystem* Subsystem : Player->GetSubsystemArray<ULocalPlayerSubsystem>())
    {
        SaveObjectToJson(Subsystem, SerializedData);
    }
}

void URZ_LocalPlayerSaveLoadObject::LoadData()
{
    FString Error;
    if (!RestoreLocalPlayerData(Error))
    {
        ReportFailure(Error);
    }
}

bool URZ_LocalPlayerSaveLoadObject::IsRecordCheckedBeforeLoad(const FRZ_SavedObjectEntry& Entry, const UClass* SavedClass) const
{
    // Player and subsystem records are left out because RestoreLocalPlayerData matches them to
    // live instances itself. A class that could not be resolved gives false too, and is reported
    // there with its path.
    return SavedClass && !SavedClass->IsChildOf(ULocalPlayer::StaticClass()) && !SavedClass->IsChildOf(ULocalPlayerSubsystem::StaticClass());
}

// Returns false with a message in OutError, which LoadData passes on as the failure. Since
// matching finishes before restoring starts, a missing class or instance in the last record stops
// the load before any record has been applied.
bool URZ_LocalPlayerSaveLoadObject::RestoreLocalPlayerData(FString& OutError)
{
    OutError.Reset();
    ULocalPlayer* Player = LocalPlayer.Get();
    if (!IsValid(Player))
    {
        OutError = TEXT("Cannot restore local player data without its owning player.");
        return false;
    }
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();

    struct FMatched
    {
        // Target is the live object that takes the record, or null for a record of another class,
        // which goes through the general loading path.
        FRZ_SavedObjectEntry Entry;
        UObject* Target = nullptr;
    };
    TArray<FMatched> Matched;
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        const FString Key = RZ_SaveUtilities::GuidToSaveText(Entry.Guid);
        FString ClassPath;
        Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Path, ClassPath);
        UClass* SavedClass = RZ_SaveUtilities::LoadClass(Entry.Record);
        if (!SavedClass)
        {
            OutError = FString(TEXT("Saved class is unavailable for ")) + Key + TEXT(": ") + ClassPath;
            return false;
        }
        UObject* Target = nullptr;
        const bool bLocalPlayerClass = SavedClass->IsChildOf(ULocalPlayer::StaticClass());
        const bool bSubsystemClass = SavedClass->IsChildOf(ULocalPlayerSubsystem::StaticClass());
        if (bLocalPlayerClass || bSubsystemClass)
        {
            Target = bLocalPlayerClass ? static_cast<UObject*>(Player) : static_cast<UObject*>(Player->GetSubsystemBase(SavedClass));
            // The live object must be of the saved class or derived from it. A record saved as a
            // base class fits a derived player, but a record of a derived class does not fit a
            // player of the base class.
            if (!IsValid(Target) || !Target->GetClass()->IsChildOf(SavedClass))
            {
                OutError = FString(TEXT("Local player has no matching saved instance for ")) + Key + TEXT(": ") + SavedClass->GetPathName() +
                           TEXT(" (current: ") + (Target ? Target->GetClass()->GetName() : FString(TEXT("None"))) + TEXT(")");
                return false;
            }
            // The live object takes over its saved guid during the matching pass, so every matched
            // object is already known by that guid when the first record is applied.
            if (Subsystem)
            {
                Subsystem->UpdateObjectGuid(Target, Entry.Guid);
            }
        }
        Matched.Add(FMatched{Entry, Target});
    }
    for (const FMatched& Item : Matched)
    {
        if (Item.Target)
        {
            RestoreRegisteredObject(Item.Target, Item.Entry.Guid, Item.Entry.Record);
        }
        else
        {
            StartLoadingObject(Item.Entry);
        }
    }
    // The restoring calls above return nothing that is checked here; their failures show up in the
    // shared operation result.
    if (!OperationResult.bSuccess)
    {
        OutError = OperationResult.Error;
        return false;
    }
    return true;
}
