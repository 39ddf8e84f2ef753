/*
 * Limits how many save files stay on disk for players who are not in play and whose files hold
 * nothing worth keeping. PruneDepartedStrangers gathers the candidates in a folder, asks
 * HoldsDataWorthKeeping about each, sorts the rest by age and deletes those beyond the limit.
 * HoldsDataWorthKeeping in turn relies on IsEmptyValue to tell stored data from defaults. Whatever
 * cannot be read or judged counts as worth keeping.
 */
#include "Save/RZ_DepartedPlayerFiles.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HAL/FileManager.h"
#include "Misc/DateTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_SaveLoadFieldNames.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "TarnwickGameLog.h"

#include <algorithm>

namespace
{
// Works down through arrays and objects: {"a": 0, "b": [false, ""]} is empty, while {"a": [0, 1]}
// is not, because one filled element is enough.
bool IsEmptyValue(const TSharedPtr<FJsonValue>& Value)
{
    if (!Value) return true;
    switch (Value->Type)
    {
    case EJson::None:
    case EJson::Null:
        return true;
    case EJson::Boolean:
        return !Value->AsBool();
    case EJson::Number:
        return Value->AsNumber() == 0.0;
    case EJson::String:
        return Value->AsString().IsEmpty();
    case EJson::Array:
        for (const TSharedPtr<FJsonValue>& Element : Value->AsArray())
        {
            if (!IsEmptyValue(Element)) return false;
        }
        return true;
    case EJson::Object:
    {
        const TSharedPtr<FJsonObject> Object = Value->AsObject();
        if (!Object) return true;
        for (const auto& [Name, Member] : Object->Values)
        {
            if (!IsEmptyValue(Member)) return false;
        }
        return true;
    }
    }
    // A value type not handled above counts as filled, so its file is kept.
    return false;
}
}

bool RZ_DepartedPlayerFiles::HoldsDataWorthKeeping(const FString& File, const TSet<FString>& GivenOnJoin)
{
    FString Text;
    TSharedPtr<FJsonObject> Document;
    if (!FFileHelper::LoadFileToString(Text, *File) ||
        !FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(MoveTemp(Text)), Document) || !Document)
    {
        // A file that cannot be read or parsed may still hold a player's progress, so it is never
        // offered for deletion.
        return true;
    }
    for (const auto& [Key, Member] : Document->Values)
    {
        const TSharedPtr<FJsonObject> Record = Member && Member->Type == EJson::Object ? Member->AsObject() : nullptr;
        // Object records name their class; the header, the layouts and the checksum do not.
        if (!Record || !Record->HasField(RZ_SaveLoadFieldNames::Path)) continue;
        // Data of these classes is given to players when they join, so it says nothing about what
        // this player did.
        if (GivenOnJoin.Contains(Record->GetStringField(RZ_SaveLoadFieldNames::Path))) continue;
        // A record without a data field gives a null value here, which counts as empty.
        if (!IsEmptyValue(Record->TryGetField(RZ_SaveLoadFieldNames::Data))) return true;
    }
    return false;
}

int32 RZ_DepartedPlayerFiles::PruneDepartedStrangers(const FString& PlayersFolder, const TSet<FString>& InPlay, int32 MaxStrangers,
                                                     const TSet<FString>& GivenOnJoin, TSet<FString>* OutPruned)
{
    IFileManager& Files = IFileManager::Get();
    // A negative limit turns pruning off, while 0 keeps no stranger's file at all.
    if (MaxStrangers < 0 || !Files.DirectoryExists(*PlayersFolder)) return 0;
    TArray<FString> Names;
    Files.FindFiles(Names, *PlayersFolder, TEXT(".json"));
    struct FStranger
    {
        FString Path;
        FDateTime WrittenAt;
    };
    TArray<FStranger> Strangers;
    for (const FString& Name : Names)
    {
        if (!Name.EndsWith(TEXT(".json"))) continue;
        // InPlay holds file names without folder or extension, so "Ana" protects "Ana.json".
        if (InPlay.Contains(FPaths::GetBaseFilename(Name))) continue;
        const FString Path = FPaths::Combine(PlayersFolder, Name);
        if (HoldsDataWorthKeeping(Path, GivenOnJoin)) continue;
        Strangers.Add({Path, Files.GetTimeStamp(*Path)});
    }
    if (Strangers.Num() <= MaxStrangers) return 0;
    // Newest first; files written at the same moment by name, so the choice is the same every time.
    std::sort(Strangers.begin(), Strangers.end(), [](const FStranger& A, const FStranger& B) {
        return A.WrittenAt.GetTicks() != B.WrittenAt.GetTicks() ? A.WrittenAt.GetTicks() > B.WrittenAt.GetTicks() : A.Path < B.Path;
    });
    int32 Pruned = 0;
    // The sort put the newest first, so the first MaxStrangers entries stay: with a limit of 2 and
    // 5 strangers, indexes 2, 3 and 4 are deleted.
    for (int32 Index = MaxStrangers; Index < Strangers.Num(); ++Index)
    {
        const FString& Path = Strangers[Index].Path;
        // If the file cannot be deleted, its backup stays too, and the name is neither counted nor
        // reported to the caller.
        if (!Files.Delete(*Path, false, false, true)) continue;
        Files.Delete(*(Path + TEXT(".bak")), false, false, true);
        // The same form of name as in InPlay, which lets the caller match it against encoded
        // player slot names.
        if (OutPruned) OutPruned->Add(FPaths::GetBaseFilename(Path));
        ++Pruned;
    }
    UE_LOG(LogTarnwick, Log, TEXT("Kept the newest %d files of players who came and went with nothing worth keeping in %s; deleted %d older"),
           MaxStrangers, *PlayersFolder, Pruned);
    return Pruned;
}
