/*
 * Holds the base that graph nodes run on: logging, seeds, typed metadata, data objects, and the
 * context and step that execute an element. Point data share their arrays and copy them on the
 * first write, so duplicating or forwarding data is cheap. The arrays come from a pool guarded by
 * a mutex and return to it when the last holder lets go. After an element finishes, Execute trims
 * the arrays of the data it made, because a pooled array can be far larger than its contents.
 */
#include "Metadata/PCGMetadata.h"
#include "Modules/ModuleManager.h"
#include "PCGCommon.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGPoint.h"
#include "PCGSettings.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY(LogPCG);

TAutoConsoleVariable<float> CVarPCGFrameTime(TEXT("pcg.FrameTime"), 5.0f,
                                             TEXT("Game-thread milliseconds per frame the PCG graph executor may use."), ECVF_Default);
TAutoConsoleVariable<bool> CVarPCGRuntimeGenerationEnable(TEXT("pcg.RuntimeGeneration.Enable"), true,
                                                          TEXT("Whether the scheduler generates runtime cells around generation sources."),
                                                          ECVF_Default);
TAutoConsoleVariable<int32> CVarPCGRuntimeGenerationNumGeneratingComponents(
    TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"), 2, TEXT("Runtime cells that generate at once."), ECVF_Default);

IMPLEMENT_MODULE(FDefaultModuleImpl, PCG)

FName PCGPinConstants::DefaultInputLabel()
{
    // Built on the first call, so code that runs during static initialisation can use the label
    // too.
    static const FName Label(TEXT("In"));
    return Label;
}

FName PCGPinConstants::DefaultOutputLabel()
{
    static const FName Label(TEXT("Out"));
    return Label;
}

// Accepts a null context and then logs under placeholder names.
void PCGLog::LogMessage(const FPCGContext* Context, ELogVerbosity::Type Verbosity, const FString& Message)
{
    const FString Source = Context ? Context->GetExecutionSourceName() : FString(TEXT("UnknownSource"));
    const FString Task = Context ? Context->GetTaskName() : FString(TEXT("UnknownTask"));
    const FString Line = FString::Printf("[%s - %s]: %s", *Source, *Task, *Message);
    // UE_LOG takes its verbosity as a token at compile time, so a run-time value needs one call
    // per level. Levels without a case are written as Log.
    switch (Verbosity)
    {
    case ELogVerbosity::Error:
        UE_LOG(LogPCG, Error, "%s", *Line);
        break;
    case ELogVerbosity::Warning:
        UE_LOG(LogPCG, Warning, "%s", *Line);
        break;
    case ELogVerbosity::Display:
        UE_LOG(LogPCG, Display, "%s", *Line);
        break;
    case ELogVerbosity::Verbose:
        UE_LOG(LogPCG, Verbose, "%s", *Line);
        break;
    default:
        UE_LOG(LogPCG, Log, "%s", *Line);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Points and seeds.

FBox FPCGPoint::GetWorldBounds() const
{
    // Scales and moves the local box; the point's rotation is not applied.
    const FVector Scale = Transform.GetScale3D();
    const FVector A = BoundsMin * Scale;
    const FVector B = BoundsMax * Scale;
    // A negative scale swaps the two ends, so they are sorted again: bounds from -50 to 100 with
    // scale -1 give 50 and -100, which become -100 to 50.
    const FVector Min(std::fmin(A.X, B.X), std::fmin(A.Y, B.Y), std::fmin(A.Z, B.Z));
    const FVector Max(std::fmax(A.X, B.X), std::fmax(A.Y, B.Y), std::fmax(A.Z, B.Z));
    return FBox(Min, Max).ShiftBy(Transform.GetLocation());
}

// Works in unsigned numbers because their overflow wraps, while signed overflow is undefined. A
// and B have different factors, so their order matters. Changing a constant changes every seed
// derived here and so the generated results.
int32 PCGHelpers::ComputeSeed(int32 A, int32 B)
{
    return static_cast<int32>((static_cast<uint32>(A) * 196314165u + 907633515u) ^ (static_cast<uint32>(B) * 73148459u + 453816763u));
}

int32 PCGHelpers::ComputeSeed(int32 A, int32 B, int32 C)
{
    return static_cast<int32>((static_cast<uint32>(A) * 196314165u + 907633515u) ^ (static_cast<uint32>(B) * 73148459u + 453816763u) ^
                              (static_cast<uint32>(C) * 34731343u + 453816743u));
}

int32 PCGHelpers::ComputeSeedFromPosition(const FVector& Position)
{
    // Whole centimetres, so the seed does not change with sub-centimetre noise.
    return ComputeSeed(static_cast<int32>(std::floor(Position.X)), static_cast<int32>(std::floor(Position.Y)),
                       static_cast<int32>(std::floor(Position.Z)));
}

// ---------------------------------------------------------------------------------------------
// Metadata.

FString TPCGMetadataTypeTraits<float>::ToString(const float& Value) { return FString::SanitizeFloat(Value); }
FString TPCGMetadataTypeTraits<double>::ToString(const double& Value) { return FString::SanitizeFloat(Value); }
FString TPCGMetadataTypeTraits<int32>::ToString(const int32& Value) { return FString::Printf("%d", Value); }
// The cast matches the format on platforms where int64 is a plain long.
FString TPCGMetadataTypeTraits<int64>::ToString(const int64& Value) { return FString::Printf("%lld", static_cast<long long>(Value)); }
FString TPCGMetadataTypeTraits<FVector2D>::ToString(const FVector2D& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FVector>::ToString(const FVector& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FVector4>::ToString(const FVector4& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FQuat>::ToString(const FQuat& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FTransform>::ToString(const FTransform& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FString>::ToString(const FString& Value) { return Value; }
FString TPCGMetadataTypeTraits<bool>::ToString(const bool& Value) { return Value ? TEXT("true") : TEXT("false"); }
FString TPCGMetadataTypeTraits<FRotator>::ToString(const FRotator& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FName>::ToString(const FName& Value) { return Value.ToString(); }
FString TPCGMetadataTypeTraits<FSoftObjectPath>::ToString(const FSoftObjectPath& Value) { return Value.ToString(); }

// Searches linearly and returns null if the name is unknown. The pointer survives the adding of
// other attributes, as each one is a separate allocation.
FPCGMetadataAttributeBase* UPCGMetadata::FindAttribute(FName AttributeName)
{
    for (const TUniquePtr<FPCGMetadataAttributeBase>& Attribute : Attributes)
    {
        if (Attribute->Name == AttributeName) return Attribute.get();
    }
    return nullptr;
}

bool UPCGMetadata::DeleteAttribute(FName AttributeName)
{
    for (auto It = Attributes.begin(); It != Attributes.end(); ++It)
    {
        if ((*It)->Name == AttributeName)
        {
            // Erasing invalidates the iterator, so the loop must end here.
            Attributes.erase(It);
            return true;
        }
    }
    return false;
}

// Returns a copy of the names, so a caller may delete attributes while walking it.
TArray<FName> UPCGMetadata::GetAttributeNames() const
{
    TArray<FName> Names;
    for (const TUniquePtr<FPCGMetadataAttributeBase>& Attribute : Attributes) Names.Add(Attribute->Name);
    return Names;
}

// Replaces everything with independent clones. Other must not be this object, because the
// attributes are cleared before the copying starts. The entry count comes along, so the entry keys
// of copied points keep their meaning.
void UPCGMetadata::CopyFrom(const UPCGMetadata& Other)
{
    Attributes.clear();
    for (const TUniquePtr<FPCGMetadataAttributeBase>& Attribute : Other.Attributes) Attributes.push_back(Attribute->Clone());
    NumEntries = Other.NumEntries;
}

// On a name clash the attribute already here wins.
void UPCGMetadata::AddAttributes(const UPCGMetadata& Other)
{
    for (const TUniquePtr<FPCGMetadataAttributeBase>& Attribute : Other.Attributes)
    {
        if (!FindAttribute(Attribute->Name)) Attributes.push_back(Attribute->Clone());
    }
    // The larger count covers the keys of both sides: 10 and 25 entries give 25.
    NumEntries = std::max(NumEntries, Other.NumEntries);
}

// ---------------------------------------------------------------------------------------------
// Data.

UPCGData::UPCGData()
{
    Metadata = CreateDefaultSubobject<UPCGMetadata>(TEXT("Metadata"));
}

UPCGData* UPCGData::DuplicateData(UObject* Outer) const
{
    // GetClass makes the copy the same concrete type as the source, and the virtual CopyContentTo
    // then fills in what each class level adds. A null Outer means the copy goes beside the
    // original.
    UPCGData* Copy = NewObject<UPCGData>(Outer ? Outer : GetOuter(), GetClass(), NAME_None, RF_Transient);
    CopyContentTo(*Copy);
    return Copy;
}

void UPCGData::CopyContentTo(UPCGData& Target) const
{
    if (Metadata && Target.Metadata) Target.Metadata->CopyFrom(*Metadata);
}

void UPCGSpatialData::InitializeFromData(const UPCGSpatialData* InSource, const UPCGMetadata* InMetadataParentOverride)
{
    // The override wins over the source's own metadata. With neither, the existing metadata stays
    // as it is.
    const UPCGMetadata* Parent = InMetadataParentOverride ? InMetadataParentOverride : (InSource ? InSource->ConstMetadata() : nullptr);
    // The stand-in keeps no parent chain: the parent's attributes and entries are copied.
    if (Parent && Metadata && Parent != Metadata) Metadata->CopyFrom(*Parent);
}

void UPCGPointData::CopyContentTo(UPCGData& Target) const
{
    Super::CopyContentTo(Target);
    // The array is shared, not copied; GetMutablePoints separates the two when one of them is
    // written.
    if (UPCGPointData* PointTarget = Cast<UPCGPointData>(&Target)) PointTarget->SharePoints(*this);
}

UPCGPointData::UPCGPointData() : Points(PCGPointBuffers::Acquire()) {}

// Gives an array that no other data object shares. After a duplication both sides share one array;
// the first to call this gets its own copy, and the other, now the sole holder, can write in
// place. Do not keep the returned reference across a duplication, since writes through it would
// then show in both.
TArray<FPCGPoint>& UPCGPointData::GetMutablePoints()
{
    if (Points.use_count() > 1)
    {
        TSharedPtr<TArray<FPCGPoint>> Own = PCGPointBuffers::Acquire();
        *Own = *Points;
        Points = MoveTemp(Own);
    }
    return *Points;
}

// Moves the points to an array of exact size when the current one has much spare room. With 100
// points the limit is 264: a capacity of 264 stays, 265 is replaced. A shared array is left alone,
// because this object is not its only holder.
void UPCGPointData::ReleaseUnusedRoom()
{
    const int32 Num = Points->Num();
    if (Points.use_count() > 1 || Points->Max() <= 2 * Num + 64) return;
    TArray<FPCGPoint> Fitted;
    Fitted.Reserve(Num);
    Fitted.Append(*Points);
    // Wrapped directly, because Acquire could hand back another oversized array. The assignment
    // drops the old array, which goes back to the pool.
    Points = PCGPointBuffers::Wrap(MoveTemp(Fitted));
}

void UPCGPointData::SetPoints(TArray<FPCGPoint> InPoints)
{
    // The old points are about to be replaced, so a shared array is swapped for another one
    // without copying its contents.
    if (Points.use_count() > 1) Points = PCGPointBuffers::Acquire();
    *Points = MoveTemp(InPoints);
}

namespace
{
// Point arrays nobody holds any more, kept with their capacity (largest first).
struct FPointBufferPool
{
    // Guards Kept and KeptBytes, which must change together: KeptBytes is the sum of BytesOf over
    // the kept arrays.
    std::mutex Mutex;
    std::vector<TArray<FPCGPoint>> Kept;
    int64 KeptBytes = 0;

    // Arrays that come back while statics are being torn down are freed at once.
    static inline std::atomic<bool> bDestroyed{false};
    // The flag is a static with a trivial destructor, so it can still be read after the pool
    // itself is gone.
    ~FPointBufferPool() { bDestroyed.store(true); }

    static FPointBufferPool& Get()
    {
        static FPointBufferPool Pool;
        return Pool;
    }

    // Counts capacity, not points, since capacity is what a kept array costs.
    static int64 BytesOf(const TArray<FPCGPoint>& Array) { return static_cast<int64>(Array.Max()) * static_cast<int64>(sizeof(FPCGPoint)); }

    void Give(TArray<FPCGPoint>* Array)
    {
        // Takes ownership at once, so every early return below frees the array.
        std::unique_ptr<TArray<FPCGPoint>> Owned(Array);
        const int64 Bytes = BytesOf(*Owned);
        if (Bytes == 0 || bDestroyed.load()) return;
        // Destroys the points but keeps the memory. It is done before the lock, to hold the lock
        // for less time.
        Owned->Reset();
        std::lock_guard Lock(Mutex);
        // Room is made by dropping the smallest kept arrays, as long as they are smaller than this one.
        while (!Kept.empty() && (static_cast<int32>(Kept.size()) >= PCGPointBuffers::MaxKept || KeptBytes + Bytes > PCGPointBuffers::MaxKeptBytes) &&
               BytesOf(Kept.back()) < Bytes)
        {
            // For example, with a limit of 100 bytes, kept arrays of 50 and 30 and a new one of
            // 40, the 30 is dropped; 50 and 40 then fit.
            KeptBytes -= BytesOf(Kept.back());
            Kept.pop_back();
        }
        // The remaining arrays are at least as large as this one, so if it still does not fit, it
        // is the one to be freed.
        if (static_cast<int32>(Kept.size()) >= PCGPointBuffers::MaxKept || KeptBytes + Bytes > PCGPointBuffers::MaxKeptBytes) return;
        // Inserting before the first smaller array keeps the order from largest to smallest, which
        // the eviction above and Take rely on: 50 put into 80, 50, 20 gives 80, 50, 50, 20.
        const auto Where = std::find_if(Kept.begin(), Kept.end(), [Bytes](const TArray<FPCGPoint>& Entry) { return BytesOf(Entry) < Bytes; });
        Kept.insert(Where, MoveTemp(*Owned));
        KeptBytes += Bytes;
    }

    // Hands out the largest kept array, which is at the front, or a new one if the pool is empty.
    // Kept arrays were emptied in Give, so the result holds no points.
    TArray<FPCGPoint> Take()
    {
        std::lock_guard Lock(Mutex);
        if (Kept.empty()) return TArray<FPCGPoint>();
        TArray<FPCGPoint> Taken = MoveTemp(Kept.front());
        Kept.erase(Kept.begin());
        KeptBytes -= BytesOf(Taken);
        return Taken;
    }
};
}

// The array is empty but may have a large capacity left from earlier use.
TSharedPtr<TArray<FPCGPoint>> PCGPointBuffers::Acquire()
{
    return Wrap(FPointBufferPool::Get().Take());
}

TSharedPtr<TArray<FPCGPoint>> PCGPointBuffers::Wrap(TArray<FPCGPoint> Points)
{
    auto GiveBack = [](TArray<FPCGPoint>* Array)
    {
        // The flag is tested before Get, since the static pool may already be destroyed at exit.
        // In that case the temporary owner deletes the array right here.
        if (FPointBufferPool::bDestroyed.load()) std::unique_ptr<TArray<FPCGPoint>>{Array};
        else FPointBufferPool::Get().Give(Array);
    };
    return TSharedPtr<TArray<FPCGPoint>>(std::make_unique<TArray<FPCGPoint>>(MoveTemp(Points)).release(), GiveBack);
}

int32 PCGPointBuffers::GetNumKept()
{
    FPointBufferPool& Pool = FPointBufferPool::Get();
    std::lock_guard Lock(Pool.Mutex);
    return static_cast<int32>(Pool.Kept.size());
}

int64 PCGPointBuffers::GetKeptBytes()
{
    FPointBufferPool& Pool = FPointBufferPool::Get();
    std::lock_guard Lock(Pool.Mutex);
    return Pool.KeptBytes;
}

void PCGPointBuffers::Trim()
{
    FPointBufferPool& Pool = FPointBufferPool::Get();
    // Declared outside the locked block, so the memory is freed after the lock is released and
    // other threads do not wait for it.
    std::vector<TArray<FPCGPoint>> Freed;
    {
        std::lock_guard Lock(Pool.Mutex);
        Freed.swap(Pool.Kept);
        Pool.KeptBytes = 0;
    }
}

// Keeps the order of the collection. The items are copied, but the data objects they point to are
// not.
TArray<FPCGTaggedData> FPCGDataCollection::GetInputsByPin(FName PinLabel) const
{
    TArray<FPCGTaggedData> Result;
    for (const FPCGTaggedData& Item : TaggedData)
    {
        if (Item.Pin == PinLabel) Result.Add(Item);
    }
    return Result;
}

TArray<const UPCGPointData*> FPCGDataCollection::GetPointInputsByPin(FName PinLabel) const
{
    TArray<const UPCGPointData*> Result;
    for (const FPCGTaggedData& Item : TaggedData)
    {
        if (Item.Pin != PinLabel) continue;
        // Data of other kinds is left out without a message; use GetInputsByPin where a wrong type
        // must be noticed.
        if (const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data)) Result.Add(Points);
    }
    return Result;
}

// The items hold plain pointers, so the owner of a collection must call this during garbage
// collection to keep the data alive.
void FPCGDataCollection::AddReferencedObjects(FReferenceCollector& Collector, const UObject* Referencer) const
{
    for (const FPCGTaggedData& Item : TaggedData)
    {
        UObject* Object = const_cast<UPCGData*>(Item.Data);
        if (Object) Collector.AddReferencedObject(Object, Referencer);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings, contexts and elements.

TArray<FPCGPinProperties> UPCGSettings::InputPinProperties() const
{
    FPCGPinProperties Pin(PCGPinConstants::DefaultInputLabel(), EPCGDataType::Point);
    Pin.SetRequiredPin();
    return {Pin};
}

TArray<FPCGPinProperties> UPCGSettings::OutputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel(), EPCGDataType::Point)};
}

FPCGElementPtr UPCGSettings::GetElement() const
{
    // Created on first use and then shared by all runs of these settings, so an element must keep
    // its state in the context.
    if (!CachedElement) CachedElement = CreateElement();
    return CachedElement;
}

// Mixes the settings' seed with the component's when both apply, so two components running the
// same node get different random streams if their seeds differ. With one of them, that seed is
// used unchanged; with neither, a constant keeps the result repeatable.
int32 FPCGContext::GetSeed() const
{
    const UPCGComponent* Component = SourceComponent.Get();
    const bool bSettingsSeed = Settings && Settings->bUseSeed;
    if (bSettingsSeed && Component) return PCGHelpers::ComputeSeed(Settings->Seed, Component->Seed);
    if (bSettingsSeed) return Settings->Seed;
    if (Component) return Component->Seed;
    return 42;
}

FString FPCGContext::GetTaskName() const
{
    // The node's title comes first, then the class name of the settings.
    if (Node && !Node->NodeTitle.IsNone()) return Node->NodeTitle.ToString();
    if (Settings) return Settings->GetClass()->GetName();
    return TEXT("UnknownTask");
}

FString FPCGContext::GetExecutionSourceName() const
{
    const UPCGComponent* Component = SourceComponent.Get();
    if (!Component) return TEXT("UnknownSource");
    if (const AActor* Owner = Component->GetOwner()) return Owner->GetName();
    return Component->GetName();
}

UWorld* FPCGContext::GetWorld() const
{
    const UPCGComponent* Component = SourceComponent.Get();
    return Component ? Component->GetWorld() : nullptr;
}

bool FPCGContext::ShouldStop() const
{
    // EndTime must be measured on the same clock, in seconds. Reaching it exactly already counts
    // as out of time.
    const double Time = Clock ? Clock() : FPlatformTime::Seconds();
    return Time >= EndTime;
}

UPCGData* FPCGContext::NewDataOfClass(UClass* Class) const
{
    UObject* Outer = SourceComponent.Get();
    // Without a live component the object goes into the transient package. Class must be UPCGData
    // or derived from it.
    return NewObject<UPCGData>(Outer ? Outer : GetTransientPackage(), Class, NAME_None, RF_Transient);
}

// Returns false while the element is unfinished, and is then to be called again with the same
// context. bPrepared remembers that preparation is complete, so later calls go straight on to
// ExecuteInternal.
bool IPCGElement::Execute(FPCGContext* Context) const
{
    if (!Context->bPrepared)
    {
        if (!PrepareDataInternal(Context)) return false;
        Context->bPrepared = true;
    }
    if (!ExecuteInternal(Context)) return false;
    // Point data the node made may sit in a kept array far larger than its points: hand the room back.
    for (const FPCGTaggedData& Output : Context->OutputData.TaggedData)
    {
        const UPCGPointData* Points = Cast<UPCGPointData>(Output.Data);
        // Data that is also an input was made elsewhere and may be in use by others, so it is
        // recognised by pointer and not touched. Only then is the const_cast below acceptable.
        const bool bPassedOn = std::any_of(Context->InputData.TaggedData.begin(), Context->InputData.TaggedData.end(),
                                           [&Output](const FPCGTaggedData& Input) { return Input.Data == Output.Data; });
        if (Points && !bPassedOn) const_cast<UPCGPointData*>(Points)->ReleaseUnusedRoom();
    }
    return true;
}

IMPLEMENT_ENUM(EPCGDataType)
    .Value("None", EPCGDataType::None)
    .Value("Point", EPCGDataType::Point)
    .Value("Param", EPCGDataType::Param)
    .Value("Any", EPCGDataType::Any);
IMPLEMENT_ENUM(EPCGPinStatus).Value("Normal", EPCGPinStatus::Normal).Value("Required", EPCGPinStatus::Required);
IMPLEMENT_ENUM(EPCGComponentGenerationTrigger)
    .Value("GenerateOnLoad", EPCGComponentGenerationTrigger::GenerateOnLoad)
    .Value("GenerateOnDemand", EPCGComponentGenerationTrigger::GenerateOnDemand)
    .Value("GenerateAtRuntime", EPCGComponentGenerationTrigger::GenerateAtRuntime);
IMPLEMENT_ENUM(EPCGMetadataTypes)
    .Value("Float", EPCGMetadataTypes::Float)
    .Value("Double", EPCGMetadataTypes::Double)
    .Value("Integer32", EPCGMetadataTypes::Integer32)
    .Value("Integer64", EPCGMetadataTypes::Integer64)
    .Value("Vector2", EPCGMetadataTypes::Vector2)
    .Value("Vector", EPCGMetadataTypes::Vector)
    .Value("Vector4", EPCGMetadataTypes::Vector4)
    .Value("Quaternion", EPCGMetadataTypes::Quaternion)
    .Value("Transform", EPCGMetadataTypes::Transform)
    .Value("String", EPCGMetadataTypes::String)
    .Value("Boolean", EPCGMetadataTypes::Boolean)
    .Value("Rotator", EPCGMetadataTypes::Rotator)
    .Value("Name", EPCGMetadataTypes::Name)
    .Value("SoftObjectPath", EPCGMetadataTypes::SoftObjectPath)
    .Value("Unknown", EPCGMetadataTypes::Unknown);

IMPLEMENT_CLASS(UPCGMetadata);
IMPLEMENT_CLASS(UPCGData).Property("Metadata", &ThisClass::Metadata, CPF_Transient);
IMPLEMENT_CLASS(UPCGSpatialData);
IMPLEMENT_CLASS(UPCGPointData);
IMPLEMENT_CLASS(UPCGParamData);
// CachedElement is not registered as a property, because GetElement builds it again on demand.
IMPLEMENT_CLASS(UPCGSettings)
    .Property("Seed", &ThisClass::Seed, CPF_Edit)
    .Property("bUseSeed", &ThisClass::bUseSeed, CPF_Edit)
    .Property("bEnabled", &ThisClass::bEnabled, CPF_Edit);
