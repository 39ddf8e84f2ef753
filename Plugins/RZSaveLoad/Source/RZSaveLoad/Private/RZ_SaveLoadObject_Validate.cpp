/*
 * Two checks run over a loaded document's records, and either stops at the first bad one with a
 * reported failure. ValidateLoadedData looks only at the records themselves: components need a
 * name, an owner and a unique pairing of the two. CheckRecordsBeforeLoad then works out which
 * object or class each record would be restored into, first by its GUID, otherwise by its saved
 * class, and checks its values against that class. CheckRecordValues and CheckActorComponentList
 * serve all its branches. Both checks read the entries from GetSavedObjectEntries, so that
 * document must be in place beforehand.
 */
#include "Components/ActorComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/StructuredLog.h"
#include "RZSaveLoadLog.h"
#include "RZ_JsonUtilities.h"
#include "RZ_ObjectFlag.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveUtilities.h"
#include "Subsystems/Subsystem.h"
#include "UObject/UObjectGlobals.h"

bool URZ_SaveLoadObject::ValidateLoadedData()
{
    // Component identities: an owner GUID and a name, unique per owner.
    TSet<FString> Identities;
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        // A record without a numeric type keeps 0.0 here; CheckRecordsBeforeLoad is the one to
        // reject it.
        double TypeNumber = 0.0;
        Entry.Record->TryGetNumberField(RZ_SaveLoadFieldNames::Type, TypeNumber);
        if (static_cast<int32>(TypeNumber) != static_cast<int32>(ERZ_ObjectFlag::Component))
        {
            continue;
        }
        FString Name;
        FString OuterText;
        const bool bHasName = Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, Name);
        Entry.Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        const FGuid Outer = RZ_SaveUtilities::ParseSaveGuid(OuterText);
        // The text "None" in any case would become the engine's empty name, so it counts as no
        // name at all.
        if (!bHasName || Name.IsEmpty() || Name.Equals(TEXT("None"), ESearchCase::IgnoreCase) || !Outer.IsValid())
        {
            ReportFailure(FString(TEXT("Unnamed or ownerless saved component; restore a known-good save: ")) +
                          RZ_SaveUtilities::GuidToSaveText(Entry.Guid));
            return false;
        }
        // Names compare as the engine's names do, without case (FString keys ignore case).
        const FString Identity = RZ_SaveUtilities::GuidToSaveText(Outer) + TEXT("/") + Name;
        // Under owner A, "Mesh" and "mesh" give one key, so the second record fails; "Mesh" under
        // owner B is a different key. The owner part is rebuilt from the parsed GUID, so its
        // spelling in the document plays no part.
        if (Identities.Contains(Identity))
        {
            ReportFailure(FString(TEXT("Duplicate saved component identity; restore a known-good save: ")) + Name);
            return false;
        }
        Identities.Add(Identity);
    }
    return true;
}

namespace
{
bool IsLiveObject(const UObject* Object)
{
    // A garbage object still has a non-null pointer, so both tests are needed.
    return Object && !Object->IsGarbage();
}
}

// Settings assigned to this object take precedence over the class defaults. Null and garbage
// objects are refused inside CanSaveObject, so callers may pass them.
bool URZ_SaveLoadObject::IsRestoreAllowed(const UObject* Object) const
{
    const URZ_SaveSettings* Settings = SaveSettings ? SaveSettings.Get() : URZ_SaveSettings::Get();
    return Settings && Settings->CanSaveObject(Object);
}

// Checks the record against the SaveGame properties of the class that would receive it. Callers
// pass the class of the live object where there is one, since it may derive from the saved class.
// Without a class there is nothing to compare, and the record passes.
bool URZ_SaveLoadObject::CheckRecordValues(const FRZ_SavedObjectEntry& Entry, const UClass* TargetClass)
{
    if (!TargetClass)
    {
        return true;
    }
    const FGuid Previous = LoadingRecordGuid;
    // The check is handed this object, so the record in progress is published for its duration.
    // The former value goes back on success and on failure alike, leaving an enclosing load with
    // its own record.
    LoadingRecordGuid = Entry.Guid;
    const bool bUsable = FRZ_JsonUtilities::CheckStructJson(TargetClass, Entry.Record, this, CPF_SaveGame);
    LoadingRecordGuid = Previous;
    return bUsable;
}

// Entries that are not text, hold no valid GUID or have no record are passed over, and an actor
// without the list passes.
bool URZ_SaveLoadObject::CheckActorComponentList(const FRZ_SavedObjectEntry& Entry)
{
    // What LoadActor meets in the actor's "Components": each listed record must be owned by this
    // actor and named.
    const TArray<TSharedPtr<FJsonValue>>* Components = nullptr;
    if (!Entry.Record->TryGetArrayField(RZ_SaveLoadFieldNames::Components, Components) || !Components)
    {
        return true;
    }
    for (const TSharedPtr<FJsonValue>& Value : *Components)
    {
        FString GuidText;
        if (!Value || !Value->TryGetString(GuidText))
        {
            continue;
        }
        const FGuid ComponentGuid = RZ_SaveUtilities::ParseSaveGuid(GuidText);
        const TSharedPtr<FJsonObject> ComponentRecord = ComponentGuid.IsValid() ? FindSavedRecord(ComponentGuid) : nullptr;
        if (!ComponentRecord)
        {
            continue;
        }
        FString OuterText;
        // Both sides must agree: if actor A lists component C but C's own outer is B, the load is
        // refused.
        if (!ComponentRecord->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText) ||
            RZ_SaveUtilities::ParseSaveGuid(OuterText) != Entry.Guid)
        {
            ReportFailure(FString(TEXT("Saved component belongs to a different actor: ")) + GuidText);
            return false;
        }
        // Only the presence of the field is tested here; ValidateLoadedData examines the text for
        // records typed as components.
        if (!ComponentRecord->HasField(RZ_SaveLoadFieldNames::Name))
        {
            ReportFailure(FString(TEXT("Cannot restore an unnamed component: ")) + GuidText);
            return false;
        }
    }
    return true;
}

bool URZ_SaveLoadObject::CheckRecordsBeforeLoad()
{
    // Records whose outer chain was found usable (true) or not (false), so that long chains are
    // walked once.
    TMap<FGuid, bool> OuterChains;
    // Follows outers from record to record until something answers for the whole chain. If C lies
    // in B and B in a live actor A, asking for C stores true for C and B; a later record whose
    // outer is B is then answered by the first lookup. An invalid GUID, a missing record or an
    // unavailable class makes the chain unusable.
    auto IsOuterUsable = [this, &OuterChains](const FGuid& First) -> bool
    {
        TArray<FGuid> Walked;
        TSet<FGuid> Seen;
        bool bUsable = false;
        for (FGuid Current = First;;)
        {
            // Seen ends circular chains: with A inside B and B inside A, the third step meets A
            // again, and both are stored as unusable.
            if (!Current.IsValid() || Seen.Contains(Current))
            {
                break;
            }
            if (const bool* Known = OuterChains.Find(Current))
            {
                bUsable = *Known;
                break;
            }
            if (IsLiveObject(FindSavedObject(Current)))
            {
                bUsable = true;
                break;
            }
            const TSharedPtr<FJsonObject> Record = FindSavedRecord(Current);
            UClass* Class = Record ? RZ_SaveUtilities::LoadAdmittedClass(Record, nullptr) : nullptr;
            if (!Class)
            {
                break;
            }
            Walked.Add(Current);
            Seen.Add(Current);
            if (Class->IsChildOf(AActor::StaticClass()) || Class->IsChildOf(UGameInstance::StaticClass()) ||
                Class->IsChildOf(USubsystem::StaticClass()))
            {
                // Made without an outer of the document (the level, the world, the engine).
                bUsable = true;
                break;
            }
            FString OuterText;
            Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
            Current = RZ_SaveUtilities::ParseSaveGuid(OuterText);
        }
        // The result holds for each record passed on the way, because they all lead to the same
        // end.
        for (const FGuid& Guid : Walked)
        {
            OuterChains.Add(Guid, bUsable);
        }
        return bUsable;
    };

    // The kinds a record may be of: one bit each.
    const auto IsKnownKind = [](const TSharedPtr<FJsonObject>& Record)
    {
        const TSharedPtr<FJsonValue> Type = Record->TryGetField(RZ_SaveLoadFieldNames::Type);
        // A number written as JSON text is refused too.
        if (!Type || Type->Type != EJson::Number)
        {
            return false;
        }
        const double Number = Type->AsNumber();
        // The range is tested before the cast, since converting a double that does not fit an
        // int32 is undefined. The last comparison refuses fractions such as 2.5.
        if (Number < 1.0 || Number > 65536.0 || Number != static_cast<double>(static_cast<int32>(Number)))
        {
            return false;
        }
        const int32 Kind = static_cast<int32>(Number);
        // A single bit leaves nothing after the AND: 8 & 7 is 0 and passes, while 6 & 5 is 4 and
        // fails.
        return (Kind & (Kind - 1)) == 0;
    };

    UWorld* World = GetWorld();
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        const TSharedPtr<FJsonObject>& Record = Entry.Record;
        if (!IsKnownKind(Record))
        {
            ReportFailure(FString(TEXT("Saved record has no known kind: ")) + RZ_SaveUtilities::GuidToSaveText(Entry.Guid));
            return false;
        }
        // A live object registered under the GUID decides the target; the class named in the
        // record is not consulted then.
        if (UObject* Existing = FindSavedObject(Entry.Guid); IsLiveObject(Existing))
        {
            if (!IsRecordCheckedBeforeLoad(Entry, Existing->GetClass()))
            {
                continue;
            }
            // Scope comes before the settings, so an object of another level fails the load even
            // if the settings would have skipped it.
            if (!IsObjectInScope(Existing))
            {
                ReportFailure(FString(TEXT("Saved object belongs to another level: ")) + Existing->GetPathName());
                return false;
            }
            // Objects other than actors get their record only when the settings allow them.
            if (!Existing->IsA<AActor>() && !IsRestoreAllowed(Existing))
            {
                continue;
            }
            if ((Existing->IsA<AActor>() && !CheckActorComponentList(Entry)) || !CheckRecordValues(Entry, Existing->GetClass()))
            {
                return false;
            }
            continue;
        }
        UClass* SavedClass = RZ_SaveUtilities::LoadAdmittedClass(Record, nullptr);
        // Asked before the null test below, so a record exempted from these checks does not fail
        // merely because its class is unavailable.
        if (!IsRecordCheckedBeforeLoad(Entry, SavedClass))
        {
            continue;
        }
        if (!SavedClass)
        {
            ReportFailure(TEXT("Saved class is unavailable."));
            return false;
        }
        FString OuterText;
        Record->TryGetStringField(RZ_SaveLoadFieldNames::Outer, OuterText);
        const FGuid OuterGuid = RZ_SaveUtilities::ParseSaveGuid(OuterText);

        if (SavedClass->IsChildOf(AActor::StaticClass()))
        {
            FString ActorName;
            // Actor records take one of three routes: singleton lookup, lookup by name in the
            // level, or a new actor when neither field is present. A name wins over the singleton
            // field.
            const bool bNamed = Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, ActorName);
            if (!bNamed && Record->HasField(RZ_SaveLoadFieldNames::Singleton))
            {
                AActor* Singleton = FindSingletonActor(Record);
                if (!Singleton)
                {
                    ReportFailure(FString(TEXT("Could not restore actor: ")) + SavedClass->GetName());
                    return false;
                }
                // The actor found may be of the saved class or derived from it, but not of a base
                // class, which could lack saved properties.
                if (!Singleton->GetClass()->IsChildOf(SavedClass) || !IsObjectInScope(Singleton))
                {
                    ReportFailure(FString(TEXT("Saved actor identity does not match its level or class: ")) + Singleton->GetPathName());
                    return false;
                }
                if (!CheckActorComponentList(Entry) || !CheckRecordValues(Entry, Singleton->GetClass()))
                {
                    return false;
                }
                continue;
            }
            if (bNamed)
            {
                ULevel* Level = GetLoadLevel();
                const FName Name(*ActorName);
                AActor* Placed = Level ? Cast<AActor>(StaticFindObjectFast(AActor::StaticClass(), Level, Name)) : nullptr;
                // When the direct lookup finds nothing, the level's actor list is compared by name
                // alone. That may yield a garbage actor, hence the IsLiveObject tests below.
                // Without a level nothing is found and the record fails.
                if (!Placed && Level)
                {
                    for (AActor* Candidate : Level->Actors)
                    {
                        if (Candidate && Candidate->GetFName() == Name) Placed = Candidate;
                    }
                }
                if (!Placed)
                {
                    ReportFailure(FString(TEXT("Could not restore actor: ")) + SavedClass->GetName());
                    return false;
                }
                if (IsLiveObject(Placed) && (!Placed->GetClass()->IsChildOf(SavedClass) || !IsObjectInScope(Placed)))
                {
                    ReportFailure(FString(TEXT("Saved actor identity does not match its level or class: ")) + Placed->GetPathName());
                    return false;
                }
                // A placed actor recorded as destroyed is destroyed, not restored: its values are not read.
                if (IsLiveObject(Placed) && IsPlacedActorRecordedDestroyed(Placed))
                {
                    continue;
                }
                // A garbage actor's class is not used; the values are then checked against the
                // saved class, as for an actor yet to be made.
                if (!CheckActorComponentList(Entry) || !CheckRecordValues(Entry, IsLiveObject(Placed) ? Placed->GetClass() : SavedClass))
                {
                    return false;
                }
                continue;
            }
            // With nothing existing to look up, the actor has to be created, which takes a world
            // and a class that can be instantiated.
            if (!World || SavedClass->HasAnyClassFlags(CLASS_Abstract))
            {
                ReportFailure(FString(TEXT("Could not restore actor: ")) + SavedClass->GetName());
                return false;
            }
            if (!CheckActorComponentList(Entry) || !CheckRecordValues(Entry, SavedClass))
            {
                return false;
            }
            continue;
        }
        if (SavedClass->IsChildOf(UActorComponent::StaticClass()))
        {
            FString ComponentName;
            // Converting to FName catches both an empty text and "None" in any case.
            if (!Record->TryGetStringField(RZ_SaveLoadFieldNames::Name, ComponentName) || FName(*ComponentName).IsNone())
            {
                ReportFailure(FString(TEXT("Cannot restore an unnamed component: ")) + SavedClass->GetName());
                return false;
            }
            UObject* OuterObject = FindSavedObject(OuterGuid);
            // The owner may be a live object or only another record in the document. The record is
            // looked up only when no live object answers to the GUID, and either way the class
            // must be an actor class.
            const TSharedPtr<FJsonObject> OuterRecord = IsLiveObject(OuterObject) ? nullptr : FindSavedRecord(OuterGuid);
            UClass* OuterClass = IsLiveObject(OuterObject) ? OuterObject->GetClass()
                                 : OuterRecord                ? RZ_SaveUtilities::LoadAdmittedClass(OuterRecord, nullptr)
                                                              : nullptr;
            if (!OuterClass || !OuterClass->IsChildOf(AActor::StaticClass()))
            {
                ReportFailure(FString(TEXT("Saved component has no actor: ")) + ComponentName);
                return false;
            }
            // The values go into the actor's component of that name; one the actor no longer has (or
            // of another class) is skipped when restoring, and its values are not read.
            const UClass* TargetClass = SavedClass;
            // If the owner exists only as a record, there is no component to inspect yet and
            // TargetClass stays the saved class.
            if (AActor* OuterActor = Cast<AActor>(OuterObject); IsLiveObject(OuterActor))
            {
                UActorComponent* Component = RZ_SaveUtilities::FindComponentByName(OuterActor, FName(*ComponentName));
                if (!IsLiveObject(Component) || !Component->GetClass()->IsChildOf(SavedClass) || !IsRestoreAllowed(Component))
                {
                    continue;
                }
                TargetClass = Component->GetClass();
            }
            if (!CheckRecordValues(Entry, TargetClass))
            {
                return false;
            }
            continue;
        }
        if (SavedClass->IsChildOf(UGameInstance::StaticClass()))
        {
            // The running game instance is the only possible target, so without a world or with an
            // unrelated class the record cannot be placed.
            UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
            if (!IsLiveObject(GameInstance) || !GameInstance->GetClass()->IsChildOf(SavedClass))
            {
                ReportFailure(FString(TEXT("Current GameInstance does not match the saved class: ")) + SavedClass->GetName());
                return false;
            }
            if (!CheckRecordValues(Entry, GameInstance->GetClass()))
            {
                return false;
            }
            continue;
        }
        if (SavedClass->IsChildOf(USubsystem::StaticClass()))
        {
            // A subsystem its owner chose not to create is skipped quietly; any other missing one
            // fails the load.
            bool bDeclined = false;
            // Three outcomes follow: a subsystem found has its values checked, a declined one is
            // skipped, and null without bDeclined ends the load.
            UObject* Subsystem = FindRestorableSubsystem(SavedClass, bDeclined);
            if (!Subsystem && !bDeclined)
            {
                ReportMissingSubsystem(SavedClass);
                return false;
            }
            if (Subsystem && !CheckRecordValues(Entry, Subsystem->GetClass()))
            {
                return false;
            }
            continue;
        }
        // What remains are plain objects that live inside another object. Their outer must be live
        // or obtainable from the document, directly or through further records.
        if (!IsOuterUsable(OuterGuid))
        {
            ReportFailure(FString(TEXT("Saved object has a missing outer: ")) + SavedClass->GetName());
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "LoadObjectFromJson: Outer with GUID {0} not found for object of class {1}.", OuterText,
                      SavedClass->GetName());
            return false;
        }
        // An abstract class cannot be instantiated, so no object could be made for the record.
        if (SavedClass->HasAnyClassFlags(CLASS_Abstract))
        {
            ReportFailure(FString(TEXT("Could not restore object: ")) + SavedClass->GetName());
            return false;
        }
        if (!CheckRecordValues(Entry, SavedClass))
        {
            return false;
        }
    }
    return true;
}
