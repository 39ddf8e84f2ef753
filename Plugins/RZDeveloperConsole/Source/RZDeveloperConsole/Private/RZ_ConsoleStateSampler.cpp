/*
 * Collects the console variables and declared cheat states that differ from their defaults and
 * publishes them as an ordered list of limited size. Sample drives everything: a new controller,
 * world, registry, mask or side restarts the work, BuildStep gathers the matching items over as
 * many calls as it needs, and SamplePass reads them in rotation within a time budget. The cursors,
 * Items and NonDefault carry progress from call to call, and NonDefault is keyed by an item's
 * position in Items. Reader results pass through one shared Context, so each must be used before
 * the next reader runs.
 */
#include "RZ_ConsoleStateSampler.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/LexicalConversion.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleCVarInventory.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"

#include <cmath>

namespace
{
// Bits 0 to 6 of a mask select project categories and bits 7 to 13 engine ones. The offset must
// not drop below NumCategories, or the two ranges would overlap.
constexpr int32 EngineCategoryBit = 7;
constexpr int32 NumCategories = 7;
const TCHAR* const CVarDetail =
    TEXT("Process-wide CVar. Compared with its authored/project-config/constructor default; shared by single-process PIE worlds.");
const TCHAR* const StoredArgumentDetail = TEXT("Stored command argument; not the effective live state.");
const TCHAR* const ReaderDetail = TEXT("Current state from a read-only cheat reader.");
const TCHAR* const NoStateReturned = TEXT("No state was returned by the reader.");
const TCHAR* const SomeActorsFailed = TEXT("Some actors could not be sampled.");

// The packages of the engine's own modules; every other native package is the project's.
const TCHAR* const EngineModules[] = {
    TEXT("AssetManager"), TEXT("CommonGame"), TEXT("CommonLoadingScreen"), TEXT("CommonUI"), TEXT("ControlFlows"), TEXT("Core"),
    TEXT("CoreUObject"), TEXT("Engine"), TEXT("EnhancedInput"), TEXT("GameplayAbilities"), TEXT("GameplayInteractions"),
    TEXT("GameplayTags"), TEXT("ImGui"), TEXT("Json"), TEXT("LevelSequence"), TEXT("Net"), TEXT("PCG"), TEXT("Physics"),
    TEXT("PocketWorlds"), TEXT("Script"), TEXT("Slate"), TEXT("SmartObjects"), TEXT("StateTree"), TEXT("UMG"), TEXT("Voxel")};

// The whole module name has to match, ignoring case: "/Script/Engine" is an engine package, while
// "/Script/EngineExtras" is not, although it begins the same way.
bool IsEngineModulePackage(const FString& PackageName)
{
    static const FString ScriptPrefix = TEXT("/Script/");
    if (!PackageName.StartsWith(ScriptPrefix)) return false;
    const FString Module = PackageName.Mid(ScriptPrefix.Len());
    for (const TCHAR* Engine : EngineModules)
    {
        if (Module.Equals(Engine, ESearchCase::IgnoreCase)) return true;
    }
    return false;
}

FString Cut(const FString& Text)
{
    return Text.Len() > FRZ_ConsoleStateEntry::MaxTextLength ? Text.Left(FRZ_ConsoleStateEntry::MaxTextLength) : Text;
}

// The fallback accepts "nan" and "-nan" in any case and with spaces around them, after the
// ordinary parse has refused the text. Out is meaningful only when the result is true.
bool ParseDouble(const FString& Text, double& Out)
{
    if (LexTryParseString(Out, *Text)) return true;
    const FString Trimmed = Text.TrimStartAndEnd();
    if (Trimmed.Equals(TEXT("nan"), ESearchCase::IgnoreCase) || Trimmed.Equals(TEXT("-nan"), ESearchCase::IgnoreCase))
    {
        Out = std::nan("");
        return true;
    }
    return false;
}

// Equal texts match without being parsed. Otherwise both must parse: "1" and "1.0" are the same
// number. Two NaNs count as equal although == denies it, so a variable whose default is NaN is not
// listed as changed.
bool SameNumber(const FString& A, const FString& B)
{
    if (A.Equals(B, ESearchCase::IgnoreCase)) return true;
    double X = 0.0;
    double Y = 0.0;
    if (!ParseDouble(A, X) || !ParseDouble(B, Y)) return false;
    return X == Y || (FMath::IsNaN(X) && FMath::IsNaN(Y));
}

// ToBool accepts several spellings, so "1" and "true" agree, and an empty text counts as false.
bool SameBoolean(const FString& A, const FString& B)
{
    return A.ToBool() == B.ToBool();
}

// The controller the sampler examines: a debug camera controller stands for the player controller
// it took over from, and a controller that is being destroyed counts as none. So the camera's own
// authority never lets a client sample server states, toggling the camera keeps the build, and
// readers see the player's own controller.
APlayerController* EffectiveController(APlayerController* Controller)
{
    return Cast<APlayerController>(RZ_Console::GetOwningController(Controller));
}

// Whether the command's handler, found by name, may only run on the server.
bool HandlerRunsOnServer(const URZ_ConsoleCommandBuilder& Command)
{
    // Class and function name are picked from the same pair, since the name is looked up in that
    // class alone. A handler that is not found counts as not bound to the server.
    const UClass* Class = Command.HandlerClass ? Command.HandlerClass : Command.ExecClass;
    const FName Function = Command.HandlerClass ? Command.HandlerFunction : Command.ExecFunction;
    const UFunction* Handler = Class && !Function.IsNone() ? Class->FindFunctionByName(Function) : nullptr;
    return Handler && Handler->HasAnyFunctionFlags(FUNC_NetServer | FUNC_BlueprintAuthorityOnly);
}

// An explicit scope on the state overrides the command's route. Only with Inherit does the route
// decide, and an inferred route falls back to the function flags of the handler.
bool IsServerState(const URZ_ConsoleCommandBuilder& Command, const URZ_ConsoleStateBuilder& State)
{
    if (State.Scope != ERZ_ConsoleStateScope::Inherit) return State.Scope == ERZ_ConsoleStateScope::Server;
    switch (Command.Route)
    {
    case ERZ_ConsoleRoute::Server: return true;
    case ERZ_ConsoleRoute::Local:
    case ERZ_ConsoleRoute::HandlerManaged: return false;
    case ERZ_ConsoleRoute::Inferred: return HandlerRunsOnServer(Command);
    }
    return false;
}

// The first source that is set wins: the origin given on the command, then the exec class, then
// the handler class. The name decides only when there is no class to judge by.
ERZ_ConsoleOrigin OriginOfCommand(const URZ_ConsoleCommandBuilder& Command)
{
    if (Command.CommandOrigin.IsSet()) return Command.CommandOrigin.GetValue();
    auto FromClass = [](const UClass* Class) { return RZ_Console::IsProjectClass(Class) ? ERZ_ConsoleOrigin::Project : ERZ_ConsoleOrigin::Unreal; };
    if (Command.ExecClass) return FromClass(Command.ExecClass);
    if (Command.HandlerClass) return FromClass(Command.HandlerClass);
    return RZ_Console::IsProjectConsoleName(Command.CommandName) ? ERZ_ConsoleOrigin::Project : ERZ_ConsoleOrigin::Unreal;
}
} // namespace

IMPLEMENT_STRUCT(FRZ_ConsoleStateCategories)
    .Property("Gameplay", &ThisStruct::Gameplay, CPF_Edit | CPF_BlueprintVisible)
    .Property("DebugTools", &ThisStruct::DebugTools, CPF_Edit | CPF_BlueprintVisible)
    .Property("Rendering", &ThisStruct::Rendering, CPF_Edit | CPF_BlueprintVisible)
    .Property("Scalability", &ThisStruct::Scalability, CPF_Edit | CPF_BlueprintVisible)
    .Property("Audio", &ThisStruct::Audio, CPF_Edit | CPF_BlueprintVisible)
    .Property("Networking", &ThisStruct::Networking, CPF_Edit | CPF_BlueprintVisible)
    .Property("Other", &ThisStruct::Other, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ConsoleStateEntry)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible)
    .Property("Label", &ThisStruct::Label, CPF_BlueprintVisible)
    .Property("Value", &ThisStruct::Value, CPF_BlueprintVisible)
    .Property("DefaultValue", &ThisStruct::DefaultValue, CPF_BlueprintVisible)
    .Property("Detail", &ThisStruct::Detail, CPF_BlueprintVisible)
    .Property("Origin", &ThisStruct::Origin, CPF_BlueprintVisible)
    .Property("bServer", &ThisStruct::bServer, CPF_BlueprintVisible)
    .Property("bAvailable", &ThisStruct::bAvailable, CPF_BlueprintVisible);

bool FRZ_ConsoleStateCategories::Has(ERZ_ConsoleStateCategory Category) const
{
    switch (Category)
    {
    case ERZ_ConsoleStateCategory::Gameplay: return Gameplay;
    case ERZ_ConsoleStateCategory::DebugTools: return DebugTools;
    case ERZ_ConsoleStateCategory::Rendering: return Rendering;
    case ERZ_ConsoleStateCategory::Scalability: return Scalability;
    case ERZ_ConsoleStateCategory::Audio: return Audio;
    case ERZ_ConsoleStateCategory::Networking: return Networking;
    case ERZ_ConsoleStateCategory::Other: return Other;
    }
    return false;
}

namespace RZ_Console
{
// Project category n sets bit n and engine category n sets bit 7 + n. Category 2 enabled on both
// sides gives (1 << 2) | (1 << 9) = 516. Nothing enabled gives 0, for which Sample does no work.
uint32 MakeStateCategoryMask(const FRZ_ConsoleStateCategories& ProjectStates, const FRZ_ConsoleStateCategories& EngineStates)
{
    uint32 Mask = 0;
    for (int32 Category = 0; Category < NumCategories; ++Category)
    {
        const ERZ_ConsoleStateCategory Value = static_cast<ERZ_ConsoleStateCategory>(Category);
        if (ProjectStates.Has(Value)) Mask |= 1u << Category;
        if (EngineStates.Has(Value)) Mask |= 1u << (EngineCategoryBit + Category);
    }
    return Mask;
}

// Has to mirror the layout of MakeStateCategoryMask: an origin other than Project is looked up in
// the upper range, so engine category 2 tests bit 9.
bool MaskSelects(uint32 Mask, ERZ_ConsoleOrigin Origin, ERZ_ConsoleStateCategory Category)
{
    const int32 Bit = static_cast<int32>(Category) + (Origin == ERZ_ConsoleOrigin::Project ? 0 : EngineCategoryBit);
    return (Mask & (1u << Bit)) != 0;
}

// A class that is not native, such as a Blueprint, counts as the project's wherever its package
// lies. Native classes are judged by package name, and null is not the project's.
bool IsProjectClass(const UClass* Class)
{
    if (!Class) return false;
    if (!Class->IsNative()) return true;
    const UPackage* Package = Class->GetOutermost();
    const FString PackageName = Package ? Package->GetName() : FString();
    if (PackageName.StartsWith(TEXT("/Game/"))) return true;
    return PackageName.StartsWith(TEXT("/Script/")) && !IsEngineModulePackage(PackageName);
}
} // namespace RZ_Console

// Decides whether an entry counts as changed. Texts that differ only in case are equal here. A
// field added to the struct must be compared too, or its changes would go unnoticed.
bool operator==(const FRZ_ConsoleStateEntry& A, const FRZ_ConsoleStateEntry& B)
{
    auto Same = [](const FString& X, const FString& Y) { return X.Equals(Y, ESearchCase::IgnoreCase); };
    return Same(A.Id, B.Id) && Same(A.Label, B.Label) && Same(A.Value, B.Value) && Same(A.DefaultValue, B.DefaultValue) &&
           Same(A.Detail, B.Detail) && A.Origin == B.Origin && A.bServer == B.bServer && A.bAvailable == B.bAvailable;
}

// The clock can be replaced by the sampler's owner. Budgets and resample times both follow it, so
// they stay consistent with the owner's own time.
FRZ_ConsoleStateSampler::FRZ_ConsoleStateSampler() : Clock([] { return FPlatformTime::Seconds(); }) {}

FRZ_ConsoleStateSampler::~FRZ_ConsoleStateSampler() = default;

// The sampler creates these objects itself, and reporting them here keeps them from being garbage
// collected between two calls.
void FRZ_ConsoleStateSampler::AddReferencedObjects(FReferenceCollector& Collector)
{
    Collector.AddReferencedObject(Context);
    for (TPair<UClass*, UObject*>& Pair : ReaderInstances) Collector.AddReferencedObject(Pair.Value);
}

// Returns true when the published list was rebuilt. A restart counts as a change even if nothing
// has been found yet, because Begin has emptied the list. A call refused early leaves the earlier
// entries in place.
bool FRZ_ConsoleStateSampler::Sample(APlayerController* InController, uint32 CategoryMask, bool bServer)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("DeveloperConsoleStateSample");
    APlayerController* Controller = EffectiveController(InController);
    UWorld* World = Controller ? Controller->GetWorld() : nullptr;
    URZ_ConsoleRegistry* Registry = RZ_DeveloperConsole::IsEnabled() && World && CategoryMask != 0 ? URZ_ConsoleRegistry::Get() : nullptr;
    if (!Registry) return false;
    const double Now = Clock();
    bool bChanged = false;
    const bool bSameKey = Key.Controller.Get() == Controller && Key.World.Get() == World && Key.Registry.Get() == Registry;
    if (!bSameKey || !Mask.IsSet() || Mask.GetValue() != CategoryMask || bForServer != bServer)
    {
        // The build reads bForServer to choose which states it takes, so it has to be set before
        // the first build step.
        bForServer = bServer;
        Begin(Controller, World, Registry, CategoryMask);
        bChanged = true;
    }
    // Both deadlines count from the same Now, so time spent building is taken from the sampling
    // budget too.
    if (bBuilding) BuildStep(Now + BuildBudgetSeconds);
    bChanged |= SamplePass(Now, Now + SampleBudgetSeconds);
    if (bChanged) Publish();
    return bChanged;
}

// Items, NonDefault and the cursors must be reset together: the keys of NonDefault are positions
// in Items, and a stale cursor would skip part of the new list.
void FRZ_ConsoleStateSampler::Begin(APlayerController* Controller, UWorld* World, URZ_ConsoleRegistry* Registry, uint32 InMask)
{
    Key = {Controller, World, Registry};
    Mask = InMask;
    Items.Reset();
    NonDefault.Reset();
    ReaderInstances.Reset();
    Entries.Reset();
    Deferred.Reset();
    TakenIds.Reset();
    Context = nullptr;
    Inventory = nullptr;
    CommandCursor = StateCursor = RowCursor = DeferredCursor = 0;
    ItemCursor = NumNotYetSampled = Omitted = 0;
    bBuilding = true;
}

// Runs three phases in order under one shared step count and deadline. A phase that runs out
// returns false and resumes at its cursor on the next call, while finished phases fall straight
// through because their cursors are at the end.
void FRZ_ConsoleStateSampler::BuildStep(double Deadline)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("DeveloperConsoleStateBuild");
    URZ_ConsoleRegistry* Registry = Key.Registry.Get();
    if (!Registry) return;
    int32 Steps = 0;
    if (!BuildDeclaredStates(*Registry, Steps, Deadline)) return;
    if (!BuildConsoleVariables(*Registry, Steps, Deadline)) return;
    if (!MoveDeferred(Steps, Deadline)) return;
    Deferred.Empty();
    TakenIds.Empty();
    bBuilding = false;
}

bool FRZ_ConsoleStateSampler::BuildDeclaredStates(URZ_ConsoleRegistry& Registry, int32& Steps, double Deadline)
{
    while (CommandCursor < Registry.Commands.Num())
    {
        const URZ_ConsoleCommandBuilder* Command = Registry.Commands[CommandCursor];
        // Passing over a finished, null or invalid command costs no step. StateCursor starts again
        // at zero for the next command.
        if (!Command || Command->bInvalid || StateCursor >= Command->States.Num())
        {
            ++CommandCursor;
            StateCursor = 0;
            continue;
        }
        if (Steps >= MaxBuildSteps || Clock() >= Deadline) return false;
        ++Steps;
        if (URZ_ConsoleStateBuilder* State = Command->States[StateCursor]) TakeDeclaredState(*Command, *State);
        ++StateCursor;
    }
    return true;
}

// CVar states are left to BuildConsoleVariables, which gets their builders from the inventory
// rows. Of several declarations with one id the first to pass the filters wins. The id is recorded
// only after the scope and mask checks, so a rejected declaration does not block a later one.
void FRZ_ConsoleStateSampler::TakeDeclaredState(const URZ_ConsoleCommandBuilder& Command, URZ_ConsoleStateBuilder& State)
{
    if (!State.bValid || State.Kind == ERZ_ConsoleStateKind::CVar) return;
    const FString Id = State.Id.ToString();
    if (TakenIds.Contains(Id)) return;
    const bool bServerState = IsServerState(Command, State);
    // A server-side sampler takes server states only. A local one takes local states, and server
    // states as well when its controller has authority, since the console then asks no server for
    // them.
    if (bForServer ? !bServerState : (bServerState && !HasAuthority())) return;
    const ERZ_ConsoleOrigin Origin = OriginOfCommand(Command);
    const ERZ_ConsoleStateCategory Category = State.StateCategory.Get(ERZ_ConsoleStateCategory::Gameplay);
    if (!RZ_Console::MaskSelects(Mask.Get(0), Origin, Category)) return;
    TakenIds.Add(Id);
    FRZ_ConsoleStateItem Item;
    Item.Id = Id;
    Item.Builder = &State;
    Item.Origin = Origin;
    Item.bServer = bServerState;
    // Project states that need a single reader call are sampled first. Engine states and states
    // that walk over actors wait in Deferred, behind the project's console variables as well.
    if (Origin == ERZ_ConsoleOrigin::Project && !State.ActorClass)
    {
        Items.Add(MoveTemp(Item));
        ++NumNotYetSampled;
    }
    else
    {
        Deferred.Add(MoveTemp(Item));
    }
}

bool FRZ_ConsoleStateSampler::BuildConsoleVariables(URZ_ConsoleRegistry& Registry, int32& Steps, double Deadline)
{
    // The inventory is fetched once per build and held by a shared pointer, so RowCursor refers to
    // the same rows when this phase spans several calls.
    if (!Inventory) Inventory = RZ_Console::GetInventory(&Registry).ToSharedPtr();
    while (RowCursor < Inventory->Rows.Num())
    {
        if (Steps >= MaxBuildSteps || Clock() >= Deadline) return false;
        ++Steps;
        const FRZ_ConsoleCVarRow& Row = RZ_Console::ClassifyRow(Inventory->Rows[RowCursor++], *Inventory);
        if (!RZ_Console::MaskSelects(Mask.Get(0), Row.Origin, Row.Category)) continue;
        FRZ_ConsoleStateItem Item;
        Item.Id = Row.Name;
        Item.ConfiguredDefault = Row.ConfiguredDefault;
        Item.ConstructorFloat = Row.ConstructorFloat;
        Item.Builder = Row.StateBuilder;
        Item.Origin = Row.Origin;
        Item.bCVar = true;
        // A console variable has no side of its own and belongs to whichever side is sampling it.
        Item.bServer = bForServer;
        if (Row.Origin == ERZ_ConsoleOrigin::Project)
        {
            Items.Add(MoveTemp(Item));
            ++NumNotYetSampled;
        }
        else
        {
            Deferred.Add(MoveTemp(Item));
        }
    }
    return true;
}

// Appends to the end of Items and moves nothing already there. SamplePass may run between two
// build steps, so the positions used as keys in NonDefault must stay valid.
bool FRZ_ConsoleStateSampler::MoveDeferred(int32& Steps, double Deadline)
{
    while (DeferredCursor < Deferred.Num())
    {
        if (Steps >= MaxBuildSteps || Clock() >= Deadline) return false;
        ++Steps;
        Items.Add(MoveTemp(Deferred[DeferredCursor++]));
        ++NumNotYetSampled;
    }
    return true;
}

// Limiting the visits to Count keeps an item from being visited twice in one call, and with no
// items the loop does not run, so the modulo never divides by zero. With 5 items and the cursor at
// 4, index 4 is visited and the cursor returns to 0.
bool FRZ_ConsoleStateSampler::SamplePass(double Now, double Deadline)
{
    const int32 Count = Items.Num();
    const int32 Visits = FMath::Min(Count, MaxVisitsPerCall);
    bool bChanged = false;
    for (int32 Visit = 0; Visit < Visits; ++Visit)
    {
        if (Clock() >= Deadline) break;
        const int32 Index = ItemCursor % Count;
        ItemCursor = (Index + 1) % Count;
        // The loop variable hides the method of the same name, hence the explicit this.
        bChanged |= this->Visit(Index, Now, Deadline);
    }
    return bChanged;
}

// The first visit takes the item off NumNotYetSampled even if the read yields nothing, so one full
// round brings the count to zero. An unset NextSampleTime means the item is due at once.
bool FRZ_ConsoleStateSampler::Visit(int32 Index, double Now, double Deadline)
{
    FRZ_ConsoleStateItem& Item = Items[Index];
    if (Item.bNotYetSampled)
    {
        Item.bNotYetSampled = false;
        --NumNotYetSampled;
    }
    if (Item.NextSampleTime.IsSet() && Now < Item.NextSampleTime.GetValue()) return false;
    return Item.bCVar ? ReadConsoleVariable(Index, Now) : ReadDeclared(Index, Now, Deadline);
}

// The default is the declared baseline, else the configured default, else the variable's own. A
// variable that is missing or unregistered loses its entry, and since the next sample time is set
// first, it is looked up again only after ResampleSeconds.
bool FRZ_ConsoleStateSampler::ReadConsoleVariable(int32 Index, double Now)
{
    FRZ_ConsoleStateItem& Item = Items[Index];
    Item.NextSampleTime = Now + ResampleSeconds;
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Item.Id, false);
    if (!Variable || Variable->TestFlags(ECVF_Unregistered)) return RemoveEntry(Index);

    const URZ_ConsoleStateBuilder* Builder = Item.Builder.Get();
    const bool bBaseline = Builder && Builder->Baseline.IsSet();
    FRZ_ConsoleStateEntry Entry;
    Entry.Value = Variable->GetString();
    Entry.DefaultValue = bBaseline ? Builder->Baseline.GetValue() : Item.ConfiguredDefault.Get(Variable->GetDefaultValue());
    bool bAtDefault = false;
    if (Variable->AsVariableFloat())
    {
        const float Current = Variable->GetFloat();
        float Default = 0.0f;
        bool bParsed = true;
        // Without an override the constructor's float is compared directly, with no detour through
        // text. Nine significant digits are enough to tell any two floats apart in the displayed
        // default.
        if (!bBaseline && !Item.ConfiguredDefault.IsSet() && Item.ConstructorFloat.IsSet())
        {
            Default = Item.ConstructorFloat.GetValue();
            Entry.DefaultValue = FString::Printf(TEXT("%.9g"), static_cast<double>(Default));
        }
        else
        {
            double Parsed = 0.0;
            bParsed = ParseDouble(Entry.DefaultValue, Parsed);
            // Narrowing puts both sides at float precision. A default of "0.1" parses to a double
            // that differs from the float 0.1f, but after the cast the two are equal. A text that
            // does not parse never counts as the default.
            Default = static_cast<float>(Parsed);
        }
        bAtDefault = bParsed && (Current == Default || (FMath::IsNaN(Current) && FMath::IsNaN(Default)));
    }
    else if (Variable->AsVariableInt())
    {
        bAtDefault = SameNumber(Entry.Value, Entry.DefaultValue);
    }
    else if (Variable->AsVariableBool())
    {
        bAtDefault = SameBoolean(Entry.Value, Entry.DefaultValue);
    }
    else
    {
        bAtDefault = Entry.Value.Equals(Entry.DefaultValue, ESearchCase::IgnoreCase);
    }
    // Most variables are at their defaults: those cost no more texts.
    if (bAtDefault) return RemoveEntry(Index);
    Entry.Detail = Builder && Builder->bStoredArgument ? StoredArgumentDetail : CVarDetail;
    Entry.bAvailable = true;
    return StoreEntry(Index, MoveTemp(Entry), bAtDefault);
}

// The context and one instance per reader class are created on first use and then reused.
// DefaultValue is cleared before the call so that a default reported by the previous reader is not
// taken for this one's. Actor is null for a state that is not counted over actors.
bool FRZ_ConsoleStateSampler::CallReader(URZ_ConsoleStateBuilder& Builder, AActor* Actor)
{
    if (!Context) Context = NewObject<URZ_ConsoleStateContext>(GetTransientPackage());
    UObject*& Instance = ReaderInstances.FindOrAdd(Builder.ReaderClass);
    if (!Instance) Instance = NewObject<UObject>(Context, Builder.ReaderClass);
    Context->Player = Key.Controller.Get();
    Context->Actor = Actor;
    Context->DefaultValue.Reset();
    Context->Prepare(NoStateReturned);
    return ProcessEventWithArgs(Instance, Builder.Reader, Context).WasCalled();
}

// Counts the actors for which the reader answers true. Cursors and totals live in the item, so
// false means the walk is unfinished and continues on a later visit. On true the Context holds the
// total as if a single reader had reported it. Leaving a level costs a step too: levels with 3 and
// 2 actors take 3 + 1 + 2 + 1 = 7 steps.
bool FRZ_ConsoleStateSampler::CountActors(FRZ_ConsoleStateItem& Item, URZ_ConsoleStateBuilder& Builder, double Deadline)
{
    const APlayerController* Controller = Key.Controller.Get();
    UWorld* World = Controller ? Controller->GetWorld() : nullptr;
    const TArray<TObjectPtr<ULevel>> Levels = World ? World->GetLevels() : TArray<TObjectPtr<ULevel>>();
    int32 Steps = 0;
    while (Item.LevelCursor < Levels.Num())
    {
        if (Steps++ >= MaxActorStepsPerVisit || Clock() >= Deadline) return false;
        const ULevel* Level = Levels[Item.LevelCursor];
        const int32 NumActors = Level ? Level->Actors.Num() : 0;
        // Also covers a null level, which has no actors, and a level whose list has shrunk below
        // the cursor since the last visit.
        if (Item.ActorCursor >= NumActors)
        {
            ++Item.LevelCursor;
            Item.ActorCursor = 0;
            continue;
        }
        AActor* Actor = Level->Actors[Item.ActorCursor++];
        if (!Actor || Actor->IsActorBeingDestroyed() || !Actor->IsA(Builder.ActorClass)) continue;
        const bool bCalled = CallReader(Builder, Actor);
        // A single actor without a boolean answer makes the whole total unavailable, instead of
        // giving a count that is too low.
        if (!bCalled || !Context->bHasValue || Context->ReportedKind != ERZ_ConsoleStateKind::Boolean) Item.bActorFailed = true;
        else if (Context->Value == TEXT("true")) ++Item.TrueActors;
    }
    // If no actor matched, no reader has run and the Context may not exist yet. If some did, a
    // default reported for the last actor must not be taken as the default of the total.
    if (!Context) Context = NewObject<URZ_ConsoleStateContext>(GetTransientPackage());
    Context->DefaultValue.Reset();
    if (Item.bActorFailed) Context->Unavailable(SomeActorsFailed);
    else Context->Number(Item.TrueActors);
    Item.LevelCursor = Item.ActorCursor = Item.TrueActors = 0;
    Item.bActorFailed = false;
    return true;
}

// A value is accepted only if the reader reported the kind that the builder declares. A default
// reported by the reader takes precedence over the builder's Baseline.
bool FRZ_ConsoleStateSampler::ReadDeclared(int32 Index, double Now, double Deadline)
{
    FRZ_ConsoleStateItem& Item = Items[Index];
    URZ_ConsoleStateBuilder* Builder = Item.Builder.Get();
    // A reader that cannot be found is tried again on the next visit.
    if (!Builder || !Builder->ReaderClass || !Builder->ReaderClass->FindFunctionByName(Builder->Reader)) return false;
    if (Builder->ActorClass)
    {
        // Leaving before NextSampleTime is set keeps the item due, so the next visit continues the
        // walk. The entry from the last complete walk stays listed meanwhile.
        if (!CountActors(Item, *Builder, Deadline)) return false;
    }
    else
    {
        CallReader(*Builder, nullptr);
    }
    Item.NextSampleTime = Now + ResampleSeconds;
    const bool bAvailable = Context->bHasValue && Context->ReportedKind == Builder->Kind;
    FRZ_ConsoleStateEntry Entry;
    Entry.DefaultValue = Context->DefaultValue.IsSet() ? Context->DefaultValue.GetValue() : Builder->Baseline.Get(FString());
    Entry.Value = bAvailable ? Context->Value : FString(TEXT("Unavailable"));
    Entry.Detail = bAvailable ? FString(ReaderDetail) : Context->Value;
    Entry.bAvailable = bAvailable;
    bool bAtDefault = false;
    switch (Builder->Kind)
    {
    case ERZ_ConsoleStateKind::Boolean: bAtDefault = SameBoolean(Entry.Value, Entry.DefaultValue); break;
    case ERZ_ConsoleStateKind::Number: bAtDefault = SameNumber(Entry.Value, Entry.DefaultValue); break;
    default: bAtDefault = Entry.Value.Equals(Entry.DefaultValue, ESearchCase::IgnoreCase); break;
    }
    // A failed read must not pass as a default: "Unavailable" converts to false, would match a
    // Boolean default of "false", and the failure would be hidden.
    return StoreEntry(Index, MoveTemp(Entry), bAvailable && bAtDefault);
}

// Returns true only if the stored entry changed. Texts are cut before the comparison because the
// stored ones are cut too; otherwise an overlong value would look changed on every sample.
bool FRZ_ConsoleStateSampler::StoreEntry(int32 Index, FRZ_ConsoleStateEntry&& Entry, bool bAtDefault)
{
    if (bAtDefault) return RemoveEntry(Index);
    const FRZ_ConsoleStateItem& Item = Items[Index];
    const URZ_ConsoleStateBuilder* Builder = Item.Builder.Get();
    Entry.Id = Cut(Item.Id);
    Entry.Label = Cut(Builder && !Builder->DisplayLabel.IsEmpty() ? Builder->DisplayLabel : Item.Id);
    Entry.Value = Cut(Entry.Value);
    Entry.DefaultValue = Cut(Entry.DefaultValue);
    Entry.Detail = Cut(Entry.Detail);
    Entry.Origin = Item.Origin;
    Entry.bServer = Item.bServer;
    if (const FRZ_ConsoleStateEntry* Stored = NonDefault.Find(Index); Stored && *Stored == Entry) return false;
    NonDefault.Add(Index, MoveTemp(Entry));
    return true;
}

// True only if there was an entry, so an item that stays at its default does not cause another
// publish.
bool FRZ_ConsoleStateSampler::RemoveEntry(int32 Index)
{
    return NonDefault.Remove(Index) > 0;
}

// The map yields its keys in no dependable order, so sorting restores the build order. When more
// than MaxEntries items differ, the ones built last are left out and only counted: three too many
// give Omitted = 3.
void FRZ_ConsoleStateSampler::Publish()
{
    TArray<int32> Indices;
    NonDefault.GenerateKeyArray(Indices);
    Indices.Sort();
    Entries.Reset();
    for (const int32 Index : Indices)
    {
        if (Entries.Num() >= MaxEntries) break;
        Entries.Add(NonDefault[Index]);
    }
    Omitted = FMath::Max(0, NonDefault.Num() - Entries.Num());
}

bool FRZ_ConsoleStateSampler::HasAuthority() const
{
    const APlayerController* Controller = Key.Controller.Get();
    return Controller && Controller->HasAuthority();
}
