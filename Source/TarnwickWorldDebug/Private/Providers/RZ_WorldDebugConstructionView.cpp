/*
 * Collects the structure records of every grid actor in a world and presents them either as rows
 * of a stat table or as single debug entries. The hook at the end checks the wanted layer, then
 * the capture takes a snapshot that is read once per capture context and kept in its cache, so
 * stats and entries work from the same data. Whether a piece is rendered comes from a reader class
 * found by name at run time. When no reader answers, the renderer state is carried along as
 * unknown and is not treated as absent.
 */
#include "Providers/RZ_WorldDebugConstructionView.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Engine/World.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// CollectWithReader calls this event through reflection by the text "Collect", so the two names
// must stay equal. FUNC_BlueprintEvent is what lets a subclass answer in place of the native body.
IMPLEMENT_CLASS(URZ_WorldDebugConstructionReader)
    .Event("Collect", &ThisClass::Collect_Implementation, FUNC_BlueprintEvent | FUNC_Const | FUNC_Public, {"Grid", "OutIds"});

// Shared by the row note, the capture issues and the note of single entries, so all three report
// an unknown renderer in the same words.
const FString ConstructionRendererUnavailableText = TEXT("Structure records counted; renderer state is unavailable or not initialized.");

namespace RZConstructionView
{
// Tried first as a direct lookup. The bare class name below serves the slower search when this
// path finds nothing.
const TCHAR* const ReaderClassPath = TEXT("/Script/Angelscript.WorldDebugConstructionReader");
const TCHAR* const ReaderClassName = TEXT("WorldDebugConstructionReader");
// The package root of every script host's classes ("/Script/Angelscript", then "/Script/Angelscript2", ...).
const TCHAR* const ScriptPackageRoot = TEXT("/Script/Angelscript");
// The serial of the script host a package belongs to: 1 for "/Script/Angelscript/...", N for
// "/Script/Angelscript<N>/..."; 0 for a package of no script host.
int32 ScriptHostSerialOf(const FString& PackageName)
{
    if (!PackageName.StartsWith(ScriptPackageRoot)) return 0;
    // For "/Script/Angelscript2/Foo" the rest is "2/Foo" and the serial is 2; for
    // "/Script/Angelscript/Foo" it is "/Foo", the digits are empty and the serial is 1.
    const FString Rest = PackageName.Mid(FString(ScriptPackageRoot).Len());
    int32 Slash = INDEX_NONE;
    // The bare root package has no slash after the root and yields 0. The direct path lookup
    // covers a class that sits there.
    if (!Rest.FindChar('/', Slash)) return 0;
    const FString Digits = Rest.Left(Slash);
    if (Digits.IsEmpty()) return 1;
    // Nine digits at most keep the value inside int32. IsNumeric also accepts a minus sign and a
    // decimal point, so both are refused separately; a package such as
    // "/Script/AngelscriptTools/Foo" fails the numeric test.
    if (Digits.Len() > 9 || !Digits.IsNumeric() || Digits.Contains(TEXT("-")) || Digits.Contains(TEXT("."))) return 0;
    return FCString::Atoi(*Digits);
}
const FName ConstructionCacheName(TEXT("game.Construction"));
const FName ObservedColumn(TEXT("Observed"));
const FName ActiveColumn(TEXT("Active"));
const FName PendingColumn(TEXT("Pending"));
// Capture issues name at most this many pieces one by one; the rest are counted together.
constexpr int32 NamedUnknownRecords = 8;
// A finite limit instead of no limit, so that infinite and NaN positions drop out of the stats.
constexpr double WholeWorld = 1e15;

bool IsInBounds(const FBox2D& Bounds, double X, double Y)
{
    // NaN fails every comparison, so a piece without a number position is never inside.
    return X >= Bounds.Min.X && X <= Bounds.Max.X && Y >= Bounds.Min.Y && Y <= Bounds.Max.Y;
}

bool IsInWholeWorld(double X, double Y)
{
    return X >= -WholeWorld && X <= WholeWorld && Y >= -WholeWorld && Y <= WholeWorld;
}

// Gives "Type:Name", or an empty string when either half is missing. ReadConstructionSnapshot uses
// the same test to decide which ids share the empty label.
FString LabelOf(const FPrimaryAssetId& AssetId)
{
    if (!AssetId.PrimaryAssetType.IsValid() || AssetId.PrimaryAssetName.IsNone()) return FString();
    return AssetId.PrimaryAssetType.ToString() + TEXT(":") + AssetId.PrimaryAssetName.ToString();
}

// False means the renderer state is unknown; true with an empty list means it is known that
// nothing is rendered. Callers must keep these two cases apart.
bool CollectWithReader(UClass* ReaderClass, ARZ_StructureGridActor* Grid, TArray<int32>& OutIds)
{
    OutIds.Reset();
    if (!ReaderClass || !Grid) return false;
    // The event runs on the class default object, so no reader instance has to be created or kept
    // alive.
    UObject* Reader = ReaderClass->GetDefaultObject();
    if (!Reader) return false;
    TArray<int32> Ids;
    const TReflectedCallResult<bool> Known = ProcessEventWithArgs<bool>(Reader, TEXT("Collect"), Grid, Ids);
    if (!Known.WasCalled()) return false;
    // The ids are handed over even when the reader answers false. Records can then be flagged as
    // present in a grid whose renderer is unknown, so bRendererKnown has to be tested before
    // bInstancePresent.
    OutIds = MoveTemp(Ids);
    return Known.GetValue();
}

// Runs just for the entry whose key equals the selected key, which spares the other entries the
// string formatting.
void AddDetails(FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugConstructionGrid& Grid, const FRZ_WorldDebugConstructionRecord& Record,
                bool bInitialRecords)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.Facts.Reset();
    Entry.AddFact(FString::Printf(TEXT("Structure id: %d"), Record.StructureId));
    Entry.AddFact(TEXT("Record: present"));
    if (Grid.bRendererKnown)
    {
        Entry.AddFact(Record.bInstancePresent ? TEXT("Rendered ISM instance: present") : TEXT("Rendered ISM instance: absent"));
    }
    else
    {
        Entry.AddFact(TEXT("Rendered ISM instance: unavailable / renderer not ready"));
    }
    Entry.AddFact(bInitialRecords ? TEXT("Initial records: received or authority") : TEXT("Initial records: not received"));
    Entry.AddFact(TEXT("Disk comparison: not captured"));
    Entry.AddFact(TEXT("Instance present does not imply camera visibility"));
    Entry.Command = TEXT("tw.Construction.DumpStructureGrid");
    Entry.Arguments.Reset();
    Entry.AddFact(TEXT("Console dump scope: all structure grids"));
}

// The returned reference stays valid as long as the context keeps the cached pointer, so callers
// must not hold it beyond the context.
const FRZ_WorldDebugConstructionSnapshot& GetSnapshot(FRZ_WorldDebugCaptureContext& Context)
{
    if (const std::shared_ptr<void>* Cached = Context.GameCaches.Find(ConstructionCacheName); Cached && *Cached)
    {
        // The cache stores untyped pointers, so this cast relies on the name being used for this
        // snapshot type alone.
        return *static_cast<const FRZ_WorldDebugConstructionSnapshot*>(Cached->get());
    }
    std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> Read = ReadConstructionSnapshot(Context);
    // Bound before the move below, which leaves Read empty. The object itself stays where it is,
    // owned by the cache.
    const FRZ_WorldDebugConstructionSnapshot& Snapshot = *Read;
    Context.GameCaches.Add(ConstructionCacheName, MoveTemp(Read));
    return Snapshot;
}
}

// The native answer is "unknown": no ids and false. An overriding class has to return true for its
// list to count.
bool URZ_WorldDebugConstructionReader::Collect_Implementation(ARZ_StructureGridActor* /*Grid*/, TArray<int32>& OutIds) const
{
    OutIds.Reset();
    return false;
}

// Grid "G" and id 42 give "G:structure:42". Stat rows and entries both build their keys here, so a
// row's selection key matches the entry of the same piece. The grid name is needed because ids may
// repeat between grids.
FString MakeConstructionObservationKey(const FString& GridName, int32 StructureId)
{
    return FString::Printf(TEXT("%s:structure:%d"), *GridName, StructureId);
}

UClass* FindWorldDebugConstructionReaderClass()
{
    using namespace RZConstructionView;
    UClass* Found = FindObject<UClass>(nullptr, ReaderClassPath);
    // Script classes live in the package of their script file under their host's root; a class of a
    // host that has ended stays loaded, so the newest host's class wins. No object was ever named so
    // while the name is unknown, and then nothing is searched.
    const FName Wanted(ReaderClassName, FNAME_Find);
    if (!Found && !Wanted.IsNone())
    {
        // Starting at 0 makes the comparison below reject packages of no script host, whose serial
        // is 0. With hosts 1 and 3 loaded, 3 wins in whichever order they are visited.
        int32 Newest = 0;
        ForEachObjectOfClass(UClass::StaticClass(), [&](UObject* Object) {
            if (Object->GetFName() != Wanted) return;
            const int32 Serial = ScriptHostSerialOf(Object->GetOutermost()->GetName());
            if (Serial <= Newest) return;
            Newest = Serial;
            // The search visits only UClass objects, so the cast needs no check.
            Found = static_cast<UClass*>(Object);
        });
    }
    // The base class is checked after the choice. If the newest class of that name has another
    // base, the result is null and no older host is tried.
    return Found && Found->IsChildOf(URZ_WorldDebugConstructionReader::StaticClass()) ? Found : nullptr;
}

// Looks the class up on each call. ReadConstructionSnapshot goes to CollectWithReader directly so
// that one lookup serves all its grids.
bool CollectRenderedStructureIds(ARZ_StructureGridActor* Grid, TArray<int32>& OutIds)
{
    using namespace RZConstructionView;
    return CollectWithReader(FindWorldDebugConstructionReaderClass(), Grid, OutIds);
}

// Copies positions, ids and presence out of the actors, so later stats and entries need no further
// renderer query. Grids without records are left out.
std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> ReadConstructionSnapshot(FRZ_WorldDebugCaptureContext& Context)
{
    using namespace RZConstructionView;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ConstructionRead");
    auto Snapshot = std::make_shared<FRZ_WorldDebugConstructionSnapshot>();
    const bool bGameWorld = IsWorldDebugGameWorld(Context.World);
    // Looked up once per read; only game worlds ask it.
    UClass* ReaderClass = nullptr;
    // Kept apart from the pointer because null is a valid outcome of the lookup. Testing the
    // pointer alone would repeat the whole object search for each grid when no reader exists.
    bool bReaderLooked = false;
    // Every unset asset id shares the one empty label.
    TMap<FPrimaryAssetId, int32> LabelIndex;
    TArray<int32> Ids;
    TSet<int32> Rendered;
    for (AActor* Actor : Context.GetActors())
    {
        ARZ_StructureGridActor* GridActor = Cast<ARZ_StructureGridActor>(Actor);
        if (!GridActor || GridActor->StructureRecords.Items.IsEmpty()) continue;
        FRZ_WorldDebugConstructionGrid& Grid = Snapshot->Grids.AddDefaulted_GetRef();
        Grid.Grid = GridActor;
        Grid.Name = WorldDebugObjectKey(GridActor);
        // The list is reused between grids. Outside game worlds nothing else clears it, and
        // leftover ids would mark the wrong pieces as rendered.
        Ids.Reset();
        if (bGameWorld)
        {
            if (!bReaderLooked)
            {
                ReaderClass = FindWorldDebugConstructionReaderClass();
                bReaderLooked = true;
            }
            Grid.bRendererKnown = CollectWithReader(ReaderClass, GridActor, Ids);
        }
        Rendered.Reset();
        for (const int32 Id : Ids) Rendered.Add(Id);

        const TArray<FStructureRecord>& Records = GridActor->StructureRecords.Items;
        Grid.Records.Reserve(Records.Num());
        for (const FStructureRecord& Record : Records)
        {
            // An id with only a type or only a name is replaced by the default id. Otherwise each
            // such id would add its own empty label, and the stats would show several rows with
            // the same empty key.
            const bool bSetId = Record.AssetId.PrimaryAssetType.IsValid() && !Record.AssetId.PrimaryAssetName.IsNone();
            const FPrimaryAssetId LabelKey = bSetId ? Record.AssetId : FPrimaryAssetId();
            int32 Label = INDEX_NONE;
            if (const int32* Known = LabelIndex.Find(LabelKey))
            {
                Label = *Known;
            }
            else
            {
                Label = Snapshot->Labels.Add(LabelOf(LabelKey));
                LabelIndex.Add(LabelKey, Label);
            }
            // Records hold their transform in authored form, so the grid actor has to turn it into
            // world space before it can be compared with the view bounds.
            const FVector At = GridActor->GetAuthoredRecordWorldTransform(Record.Transform).GetTranslation();
            FRZ_WorldDebugConstructionRecord& Read = Grid.Records.AddDefaulted_GetRef();
            Read.X = At.X;
            Read.Y = At.Y;
            Read.Z = At.Z;
            Read.StructureId = Record.StructureId.Id;
            Read.LabelIndex = Label;
            Read.bInstancePresent = Rendered.Contains(Record.StructureId.Id);
        }
    }
    return Snapshot;
}

// Adds one row per label that has a counted piece. Rows are found through an array parallel to the
// snapshot's labels, which cannot grow here because the snapshot is const.
void FillConstructionStats(const FRZ_WorldDebugConstructionSnapshot& Snapshot, FRZ_WorldDebugStatGroup& Table)
{
    using namespace RZConstructionView;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ConstructionStats");
    TArray<int32> RowOfLabel;
    RowOfLabel.Init(INDEX_NONE, Snapshot.Labels.Num());
    int32 Unknown = 0;
    TSet<int32> Seen;
    for (const FRZ_WorldDebugConstructionGrid& Grid : Snapshot.Grids)
    {
        Seen.Reset();
        for (const FRZ_WorldDebugConstructionRecord& Record : Grid.Records)
        {
            // Tested before the id is marked as seen, so a record with an unusable position does
            // not hide a later one with the same id.
            if (!IsInWholeWorld(Record.X, Record.Y)) continue;
            // A piece counts once per grid; the same id in another grid counts again.
            if (Seen.Contains(Record.StructureId)) continue;
            Seen.Add(Record.StructureId);
            const FString& Label = Snapshot.Labels[Record.LabelIndex];
            // A reference, so that the row number assigned below is stored for the next piece with
            // this label.
            int32& RowIndex = RowOfLabel[Record.LabelIndex];
            if (RowIndex == INDEX_NONE)
            {
                RowIndex = Table.Rows.Num();
                FRZ_WorldDebugStatRow& Added = Table.AddRow(Label, Label);
                // The first counted piece stands for the whole row: selecting the row leads to its
                // key and position.
                Added.SelectionKey = MakeConstructionObservationKey(Grid.Name, Record.StructureId);
                Added.ObjectPath = Grid.Name;
                Added.Position = FVector(Record.X, Record.Y, Record.Z);
                Added.bHasPosition = true;
            }
            // Fetched by index for each piece, since adding rows can move the array and leave an
            // older reference dangling.
            FRZ_WorldDebugStatRow& Row = Table.Rows[RowIndex];
            Row.AddCount(ObservedColumn, 1);
            if (Grid.bRendererKnown)
            {
                // Once an unknown piece has cleared these columns they stay empty, so no partial
                // sum is shown. Three pieces from a known grid and two from an unknown one give
                // Observed 5 with Active and Pending blank.
                if (Row.HasValue(ActiveColumn)) Row.AddCount(ActiveColumn, Record.bInstancePresent ? 1 : 0);
                if (Row.HasValue(PendingColumn)) Row.AddCount(PendingColumn, Record.bInstancePresent ? 0 : 1);
                continue;
            }
            Row.ClearValue(ActiveColumn);
            Row.ClearValue(PendingColumn);
            Row.Note = ConstructionRendererUnavailableText;
            ++Unknown;
            if (Unknown <= NamedUnknownRecords)
            {
                Table.AddCaptureIssue(ConstructionRendererUnavailableText, ERZ_WorldDebugCaptureState::Unavailable, 1, TEXT("records"),
                                      MakeConstructionObservationKey(Grid.Name, Record.StructureId), FString(), Row.Label);
            }
        }
    }
    if (Unknown > NamedUnknownRecords)
    {
        // With 11 unknown pieces, eight are named above and this one issue covers the remaining 3.
        Table.AddCaptureIssue(ConstructionRendererUnavailableText, ERZ_WorldDebugCaptureState::Unavailable, Unknown - NamedUnknownRecords,
                              TEXT("records"), FString());
    }
}

void CaptureConstructionView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds)
{
    using namespace RZConstructionView;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ConstructionProvider");
    if (!World) return;
    const FRZ_WorldDebugConstructionSnapshot& Snapshot = GetSnapshot(Frame.GetCaptureContext(World));

    // With an entry sink set, this call only fills the first table of this layer and returns
    // without adding entries. Bounds are not applied to the stats.
    if (Frame.EntrySink)
    {
        for (FRZ_WorldDebugStatGroup& Table : Frame.Stats)
        {
            if (Table.Layer != static_cast<int32>(ERZ_WorldDebugLayer::Construction)) continue;
            FillConstructionStats(Snapshot, Table);
            break;
        }
        return;
    }

    // A selection has to be matched by key, so then the key must exist before admission is asked.
    // Without one an empty key is passed and the real key is built afterwards.
    const bool bSelection = !Frame.Query.SelectedKey.IsEmpty() || !Frame.Query.SelectedKeys.IsEmpty();
    for (const FRZ_WorldDebugConstructionGrid& Grid : Snapshot.Grids)
    {
        const bool bInitialRecords = Grid.Grid && Grid.Grid->HasReceivedInitialRecords();
        for (const FRZ_WorldDebugConstructionRecord& Record : Grid.Records)
        {
            if (!IsInBounds(Bounds, Record.X, Record.Y)) continue;
            // Without a selection only admitted pieces cost a key.
            FString Key = bSelection ? MakeConstructionObservationKey(Grid.Name, Record.StructureId) : FString();
            if (!Frame.AdmitObservation(ERZ_WorldDebugLayer::Construction, Key)) continue;
            if (!bSelection) Key = MakeConstructionObservationKey(Grid.Name, Record.StructureId);

            FRZ_WorldDebugEntry Entry;
            Entry.Key = MoveTemp(Key);
            // Carries no grid name, unlike the entry key, and stays unset for negative ids or
            // before the grid has its initial records.
            if (Record.StructureId >= 0 && bInitialRecords) Entry.ReceiptKey = FString::Printf(TEXT("structure:%d"), Record.StructureId);
            Entry.Label = Snapshot.Labels[Record.LabelIndex];
            Entry.Layer = ERZ_WorldDebugLayer::Construction;
            Entry.Position = FVector(Record.X, Record.Y, Record.Z);
            Entry.Object = Grid.Grid;
            if (Grid.bRendererKnown)
            {
                Entry.State = Record.bInstancePresent ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Pending;
                Entry.bActive = Record.bInstancePresent;
            }
            else
            {
                Entry.State = ERZ_WorldDebugState::Unknown;
                Entry.bActive = false;
                Entry.UnavailableNote = ConstructionRendererUnavailableText;
            }
            // Compares with the single selected key, ignoring case; keys listed only in
            // SelectedKeys get no details. It has to come before the entry is moved into the
            // frame.
            if (Entry.Key.Equals(Frame.Query.SelectedKey, ESearchCase::IgnoreCase)) AddDetails(Entry, Grid, Record, bInitialRecords);
            Frame.AddEntry(MoveTemp(Entry));
        }
    }
}

// Skips the snapshot read when the layer is not wanted. Worlds that are not game worlds pass
// through, and their pieces are shown without a renderer query.
void GameConstructionHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    if (!Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Construction)) return;
    CaptureConstructionView(World, Frame, Bounds);
}

namespace RZConstructionView
{
FRZ_WorldDebugCaptureHook ConstructionHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &GameConstructionHook;
    Hook.bStats = true;
    Hook.Phase = 0;
    return Hook;
}

// Constructing this static object registers the hook, so no other code has to call into this
// provider.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GConstructionHook(GetWorldDebugCaptureHookRegistry(), TEXT("game.Construction"),
                                                                             ConstructionHook(), 20);
}
