/*
 * Builds and tears down the world the locations tests play in, and supplies the levels, types and
 * console settings they need. StartWorld fills World and Subsystem, which Tick, Place, SpawnSource
 * and Active use without checking, so it has to run first; EndWorld clears both again. The scoped
 * helpers take a global value in their constructor and put it back in their destructor, so nested
 * ones must end in reverse order.
 */
#include "LocationTestSupport.h"

#include "Engine/URL.h"
#include "Engine/World.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "PCGPoint.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <filesystem>
#include <unistd.h>

IMPLEMENT_CLASS(ARZTestLocationProp);
IMPLEMENT_CLASS(ARZTestGenSourceActor).Property("Source", &ThisClass::Source, CPF_None);

void URZTestActivationCounter::HandleActivated()
{
    ++Activations;
    const std::vector<const ANSICHAR*>& Stack = FCpuProfilerTrace::GetScopeStack();
    // Each activation replaces the list, and the names are copied into strings so that they can be
    // read after the scopes have closed.
    ScopesAtActivation.assign(Stack.begin(), Stack.end());
}
// AddDynamic finds the handler by this name, so the string has to change together with the
// method's name.
IMPLEMENT_CLASS(URZTestActivationCounter).Function("HandleActivated", &ThisClass::HandleActivated, FUNC_None);

FScopedCVar::FScopedCVar(TAutoConsoleVariable<FString>& InVariable, const TCHAR* Value) : Variable(InVariable->AsVariable())
{
    // Read before the Set below, or the old value would be lost. Keeping it as text lets one
    // destructor serve both string and bool variables.
    Saved = Variable->GetString();
    Variable->Set(Value, ECVF_SetByCode);
}

FScopedCVar::FScopedCVar(TAutoConsoleVariable<bool>& InVariable, bool bValue) : Variable(InVariable->AsVariable())
{
    Saved = Variable->GetString();
    Variable->Set(bValue ? TEXT("1") : TEXT("0"), ECVF_SetByCode);
}

FScopedCVar::~FScopedCVar() { Variable->Set(*Saved, ECVF_SetByCode); }

FScopedLocationsProject::FScopedLocationsProject(const char* Prefix) : PreviousProjectDir(FPaths::ProjectDir())
{
    // The process id keeps test programs running side by side apart. Within one process, two
    // projects alive at once need different prefixes, as they would otherwise share a folder that
    // the first to end deletes.
    ProjectDir = (std::filesystem::temp_directory_path() / (std::string(Prefix) + std::to_string(::getpid()))).string().c_str();
    FPaths::SetProjectDir(ProjectDir + TEXT("/"));
}

FScopedLocationsProject::~FScopedLocationsProject()
{
    FPaths::SetProjectDir(PreviousProjectDir);
    // With an error code remove_all reports failure instead of throwing, which matters in a
    // destructor.
    std::error_code Ignored;
    std::filesystem::remove_all(std::filesystem::path(*ProjectDir), Ignored);
}

bool FScopedLocationsProject::WriteLevel(const TCHAR* Name, const TCHAR* Text)
{
    // The path follows the project folder set at this moment, so a FScopedLocationsProject must be
    // alive when this static method runs.
    return FFileHelper::SaveStringToFile(Text, *FPaths::Combine(FPaths::ProjectContentDir(), FString(TEXT("Locations/")) + Name + TEXT(".json")));
}

TSoftObjectPtr<UWorld> LocationLevelRef(const TCHAR* Name)
{
    return TSoftObjectPtr<UWorld>(FSoftObjectPath(FString::Printf(TEXT("/Game/Locations/%s.%s"), Name, Name)));
}

FName UniqueTestName(const TCHAR* Name)
{
    static int32 Counter = 0;
    // The counter is shared by all names: asking for "A" and then "B" gives "A_1" and "B_2".
    return FName(*FString::Printf(TEXT("%s_%d"), Name, ++Counter));
}

URZ_LocationPrimaryDataAsset* MakeLocationType(FName Name, double HalfSize)
{
    URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), Name);
    // 50 gives a box from -50 to 50 on each axis, and 0 a box that is a single point.
    if (HalfSize >= 0.0) Type->LevelBounds = FBox(FVector(-HalfSize), FVector(HalfSize));
    return Type;
}

void FLocationsWorldTest::TearDown()
{
    EndWorld();
    CollectGarbage();
}

void FLocationsWorldTest::StartWorld(const TCHAR* MapName)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(MapName));
    // A failed ASSERT leaves this method only, so a caller that needs the world has to check for
    // itself.
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL());
    World->BeginPlay();
    Subsystem = URZ_LocationsWorldSubsystem::Get(World);
    ASSERT_NE(Subsystem, nullptr);
}

void FLocationsWorldTest::EndWorld()
{
    for (URZTestActivationCounter* Counter : Counters) Counter->RemoveFromRoot();
    Counters.Empty();
    if (World && IsValid(World)) World->DestroyWorld(false);
    World = nullptr;
    Subsystem = nullptr;
}

void FLocationsWorldTest::Tick(int32 Frames)
{
    for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
}

URZ_Location* FLocationsWorldTest::Place(URZ_LocationPrimaryDataAsset* Type, const FTransform& Transform)
{
    FPCGPoint Point;
    Point.Transform = Transform;
    URZ_Location* Location = Subsystem->RegisterLocation(Type, Point);
    EXPECT_NE(Location, nullptr);
    return Location;
}

URZ_Location* FLocationsWorldTest::Place(URZ_LocationPrimaryDataAsset* Type, const FVector& Position, const FRotator& Rotation)
{
    return Place(Type, FTransform(Rotation, Position));
}

URZTestActivationCounter* FLocationsWorldTest::CountActivations(URZ_Location* Location)
{
    URZTestActivationCounter* Counter = NewObject<URZTestActivationCounter>();
    // The event holds its listener weakly and the Counters array is unknown to the garbage
    // collector, so the root set is what keeps the counter alive.
    Counter->AddToRoot();
    Counters.Add(Counter);
    Location->OnActivated.AddDynamic(Counter, &URZTestActivationCounter::HandleActivated);
    return Counter;
}

ARZTestGenSourceActor* FLocationsWorldTest::SpawnSource(const FVector& Position)
{
    return World->SpawnActor<ARZTestGenSourceActor>(ARZTestGenSourceActor::StaticClass(), FTransform(Position));
}

TArray<URZ_Location*> FLocationsWorldTest::Active() const
{
    TArray<URZ_Location*> Found;
    Subsystem->GetActiveLocations(Found);
    return Found;
}
