/*
 * Lists the save objects of a game world as debug entries and, on request, compares one object's
 * already serialized data with its file on disk. A comparison copies the snapshot, path and key
 * into a request, lets a job read the file and compare, and posts the message back to the game
 * thread. The session's bComparisonRunning flag spans that whole path and admits one comparison at
 * a time. The job works on the copies alone, so the save object may change or go away meanwhile.
 */
#include "Capture/RZ_WorldDebugPersistence.h"

#include "Async/Async.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_SaveLoadObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/UObjectIterator.h"

namespace
{
const TCHAR* const AbsentMessage = TEXT("Disk file absent. No equality claim.");
const TCHAR* const TooLargeMessage = TEXT("Not compared: file exceeds the 32 MiB debug read limit.");
const TCHAR* const ChangedMessage = TEXT("Disk read failed or file changed during the read; retry.");
const TCHAR* const InvalidMessage = TEXT("Not compared: invalid JSON snapshot.");
const TCHAR* const NoSnapshotMessage = TEXT("No serialized memory snapshot available. Live state was not serialized or modified.");

// The object iterator also returns class default objects and objects of other worlds, such as a
// second play session in the editor; both are kept out here. An object without a file name has
// nothing to compare with.
bool IsPersistenceObjectOf(const URZ_SaveLoadObject* Object, const UWorld* World)
{
    return IsValid(Object) && !Object->HasAnyFlags(RF_ClassDefaultObject) && !Object->GetSaveFileName().IsEmpty() && Object->GetWorld() == World;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GPersistenceHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Persistence"),
                                                                              [] {
                                                                                  FRZ_WorldDebugCaptureHook Hook;
                                                                                  Hook.Capture = &FRZ_WorldDebugPersistenceProvider::Capture;
                                                                                  Hook.Phase = 1;
                                                                                  Hook.bStats = false;
                                                                                  return Hook;
                                                                              }(),
                                                                              8);
}

void FRZ_WorldDebugPersistenceProvider::Capture(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PersistenceProvider");
    if (!IsWorldDebugGameWorld(World) || !Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Persistence)) return;
    for (TObjectIterator<URZ_SaveLoadObject> It; It; ++It)
    {
        URZ_SaveLoadObject* Object = *It;
        if (!IsPersistenceObjectOf(Object, World)) continue;
        // Asked before the entry is built, so a refused object costs no further work.
        if (!Frame.AdmitObservation(ERZ_WorldDebugLayer::Persistence, WorldDebugObjectKey(Object))) continue;
        FRZ_WorldDebugEntry Entry;
        // A save object has no place in the world. The zero position is a filler, and the captured
        // area is not used to cull these entries.
        MakeWorldDebugActorEntry(Entry, Object, ERZ_WorldDebugLayer::Persistence, FVector::ZeroVector);
        Entry.Label = Object->GetSaveFileName();
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey))
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            Entry.AddFact(TEXT("Comparison scope: existing serialized memory snapshot versus disk"));
            Entry.AddFact(TEXT("Live object fields: not compared; running save hooks could modify gameplay state"));
            Entry.AddFact(TEXT("Path: ") + Object->GetSaveFilePath());
        }
        Frame.AddEntry(MoveTemp(Entry));
    }
}

// The button is the last operand of the condition, so it is drawn only while the object is alive
// and no comparison runs. The flag is read again below it, so the text can change in the same draw
// as the click.
std::optional<FString> DrawWorldDebugPersistenceInspector(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    if (Entry.Layer != ERZ_WorldDebugLayer::Persistence) return std::nullopt;
    if (Entry.Object.IsValid() && !Session.bComparisonRunning &&
        DrawWorldDebugToggleButton(TEXT("Compare serialized snapshot / disk"), TEXT("compare:") + Entry.Key))
    {
        StartWorldDebugPersistenceComparison(Session);
    }
    DrawWorldDebugMutedText(Session.bComparisonRunning ? FString(TEXT("Comparing captured snapshot...")) : Session.InspectorMessage, FString());
    return std::nullopt;
}

// Returns true only when a comparison was started. Every false return happens before the flag is
// raised, so a refused start never blocks the next one.
bool StartWorldDebugPersistenceComparison(URZ_WorldDebugSession& Session)
{
    const FRZ_WorldDebugEntry* Selected = Session.GetSelectedEntry();
    URZ_SaveLoadObject* Object = Selected ? Cast<URZ_SaveLoadObject>(Selected->Object.Get()) : nullptr;
    if (!IsValid(Object) || Session.bComparisonRunning) return false;
    FString Snapshot;
    // Serialization happens here, on the caller's thread, so that the job never touches the
    // UObject. Only data already held in SerializedData is written out; no save is triggered.
    if (!Object->HasSerializedData() || !URZ_SaveLoadObject::SerializeSaveDocument(Object->SerializedData, Snapshot) || Snapshot.IsEmpty())
    {
        Session.InspectorMessage = NoSnapshotMessage;
        return false;
    }
    FRZ_WorldDebugPersistenceRequest Request;
    Request.Session = &Session;
    Request.Path = Object->GetSaveFilePath();
    Request.Key = Session.SelectedKey;
    Request.Snapshot = MoveTemp(Snapshot);
    Request.CapturedAt = WorldDebugNow();
    // Raised before the job is launched, so the finishing step cannot clear it too early.
    Session.bComparisonRunning = true;
    auto Job = [Request = MoveTemp(Request)]() {
        FRZ_WorldDebugPersistenceResult Result;
        Result.Session = Request.Session;
        Result.Key = Request.Key;
        Result.CapturedAt = Request.CapturedAt;
        Result.Message = CompareWorldDebugPersistenceSnapshot(Request);
        // The session is changed only on the game thread; the job itself just produces a message.
        AsyncTask(ENamedThreads::GameThread, [Result = MoveTemp(Result)]() { FinishWorldDebugPersistenceComparison(Result); });
    };
    if (FPlatformProcess::SupportsMultithreading())
    {
        Async(EAsyncExecution::ThreadPool, MoveTemp(Job));
    }
    else
    {
        // Without threads the file is read and compared right here, and the caller waits for it.
        Job();
    }
    return true;
}

FString CompareWorldDebugPersistenceSnapshot(const FRZ_WorldDebugPersistenceRequest& Request)
{
    IFileManager& Files = IFileManager::Get();
    // FileSize gives a negative value for a missing file, so absence is settled before anything is
    // read. A file of exactly the limit is still compared.
    const int64 Size = Files.FileSize(*Request.Path);
    if (Size < 0) return AbsentMessage;
    if (Size > RZWorldDebug::MaxComparedSaveFileBytes) return TooLargeMessage;
    // Taken before the read and checked again after it. Without this, a save written in between
    // could be reported as a real difference.
    const FDateTime Before = Files.GetTimeStamp(*Request.Path);

    TSharedPtr<FJsonObject> Disk;
    int64 ReadSize = 0;
    FString Reason;
    const URZ_SaveLoadObject::EInspectedFile Read =
        URZ_SaveLoadObject::ReadSaveFileForInspection(Request.Path, RZWorldDebug::MaxComparedSaveFileBytes, Disk, ReadSize, Reason);
    if (Read == URZ_SaveLoadObject::EInspectedFile::TooLarge) return TooLargeMessage;
    // Missing counts as changed here, as the file existed a moment ago. This check comes before
    // the one for damage, so a file caught in the middle of a write is reported as changed and not
    // as invalid.
    if (Read == URZ_SaveLoadObject::EInspectedFile::Missing || Files.GetTimeStamp(*Request.Path) != Before) return ChangedMessage;
    // A damaged file is reported with the reason the save system gives, never read further.
    if (Read != URZ_SaveLoadObject::EInspectedFile::Usable) return FString(InvalidMessage) + TEXT(" Disk file: ") + Reason + TEXT(".");

    TSharedPtr<FJsonObject> Memory;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Request.Snapshot), Memory) || !Memory) return InvalidMessage;
    // The file list is written into the file beside the data, not part of it.
    Memory->RemoveField(URZ_SaveLoadObject::SaveFileListName());

    // Keys match without regard to case (the map's key comparison).
    TMap<FString, const FJsonValue*> MemoryFields;
    // The map holds raw pointers into Memory, so Memory must stay alive and unmodified until the
    // counting is done.
    for (const auto& Member : Memory->Values) MemoryFields.Add(Member.Key, Member.Value.get());
    TSet<FString> DiskKeys;
    int32 Changed = 0;
    int32 DiskOnly = 0;
    // With A=1, B=2, C=3 on disk and A=1, B=5, D=4 in memory, B is changed, C is disk-only and D
    // memory-only. Any number of differences inside one nested object counts as a single changed
    // entry.
    for (const auto& Member : Disk->Values)
    {
        DiskKeys.Add(Member.Key);
        const FJsonValue* const* InMemory = MemoryFields.Find(Member.Key);
        if (!InMemory)
        {
            ++DiskOnly;
            continue;
        }
        // CompareEqual needs two real values. If either pointer is null, the entries are equal
        // only when both are.
        const bool bEqual = Member.Value && *InMemory ? FJsonValue::CompareEqual(*Member.Value, **InMemory) : Member.Value.get() == *InMemory;
        if (!bEqual) ++Changed;
    }
    int32 MemoryOnly = 0;
    for (const auto& Member : Memory->Values) MemoryOnly += DiskKeys.Contains(Member.Key) ? 0 : 1;
    return FString::Printf(TEXT("Serialized snapshot / disk: %d changed top-level entries, %d disk-only, %d memory-only. Live UObject fields are not part "
                                "of this comparison."),
                           Changed, DiskOnly, MemoryOnly);
}

bool URZ_WorldDebugSession::StartPersistenceComparison()
{
    return StartWorldDebugPersistenceComparison(*this);
}

// The flag is cleared before the selection is checked; otherwise selecting another entry during a
// run would leave the button hidden for good.
void FinishWorldDebugPersistenceComparison(const FRZ_WorldDebugPersistenceResult& Result)
{
    URZ_WorldDebugSession* Session = Result.Session.Get();
    if (!Session) return;
    Session->bComparisonRunning = false;
    // A result for an entry that is no longer selected is dropped, so its message cannot appear
    // under another object.
    if (!Session->SelectedKey.Equals(Result.Key, ESearchCase::IgnoreCase)) return;
    Session->InspectorMessage =
        Result.Message + FString::Printf(TEXT(" Snapshot captured %.1f s before comparison completed."), FMath::Max(0.0, WorldDebugNow() - Result.CapturedAt));
}
