/*
 * Finds places where a user can stand to enter or leave a smart object slot.
 * FSmartObjectValidationContextData::Init first turns a request into fixed settings; if it fails,
 * no candidate is looked at. ValidateSlotCandidates then gathers a slot's candidates, sorts them
 * and validates them in that order, handing each outcome to a callback that ends the walk by
 * returning true. QueryAllValidatedEntranceLocations does this for the slots of a definition and
 * keeps failed outcomes too, while FindEntranceLocationForSlot takes one registered slot and keeps
 * the first valid one. Validation can move a candidate, so a result holds the adjusted location,
 * not the authored one.
 */
#include "AISystem/SmartObjects/RZ_SmartObjectSubsystem.h"

#include "AI/NavigationData.h"
#include "AI/NavigationQueryFilter.h"
#include "AI/NavigationSystem.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/NavMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "Physics/CollisionShape.h"
#include "SmartObjectComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <array>

DEFINE_LOG_CATEGORY(LogSmartObject);

IMPLEMENT_STRUCT(FSmartObjectValidationContextData)
    .Property("NavigationSearchExtents", &ThisStruct::NavigationSearchExtents)
    .Property("UserCapsuleParams", &ThisStruct::UserCapsuleParams)
    .Property("GroundTraceParameters", &ThisStruct::GroundTraceParameters)
    .Property("TransitionTraceParameters", &ThisStruct::TransitionTraceParameters);

IMPLEMENT_CLASS(URZ_SmartObjectSubsystem);

namespace
{
const TCHAR* const InitName = TEXT("FSmartObjectValidationContextData::Init");

// Null or a class outside USmartObjectSlotValidationFilter is refused, because Init reads the
// default object of this class as such a filter.
bool IsUsableFilterClass(UClass* Class)
{
    return Class && Class->IsChildOf(USmartObjectSlotValidationFilter::StaticClass());
}

// All three sizes must be positive; a request with radius 25, height 50 and step height 0 counts
// as giving no capsule.
bool HasSize(const FSmartObjectUserCapsuleParams& Capsule)
{
    return Capsule.Radius > 0.0f && Capsule.Height > 0.0f && Capsule.StepHeight > 0.0f;
}

FString NameOf(const AActor* Actor)
{
    return Actor ? Actor->GetName() : FString(TEXT("None"));
}

// The capsule of the user from its navigation agent; false when the agent's size is unknown.
bool CapsuleOfAgent(const UWorld* World, const AActor& User, FSmartObjectUserCapsuleParams& OutCapsule)
{
    const auto* Pawn = Cast<APawn>(&User);
    const UNavMovementComponent* Movement = Pawn ? Pawn->FindComponentByClass<UNavMovementComponent>() : nullptr;
    if (!Movement) return false;
    const FNavAgentProperties& Agent = Movement->NavAgentProps;
    // A negative radius or height is the engine's mark for a value that was not set.
    if (Agent.AgentRadius < 0.0f || Agent.AgentHeight < 0.0f) return false;
    float StepHeight = Agent.AgentStepHeight;
    // An unset step height need not fail the whole capsule: it is taken from the navigation data
    // for this agent, or becomes 0 when there is none.
    if (StepHeight < 0.0f)
    {
        const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(World);
        const ANavigationData* Data = Navigation ? Navigation->GetNavDataForActor(User) : nullptr;
        StepHeight = std::max(Data ? Data->AgentMaxStepHeight : 0.0f, 0.0f);
    }
    OutCapsule = FSmartObjectUserCapsuleParams{Agent.AgentRadius, Agent.AgentHeight, StepHeight};
    return true;
}

FCollisionQueryParams TraceQuery(const FSmartObjectTraceParams& Trace, const AActor* SkipActor, const AActor* User)
{
    FCollisionQueryParams Query(FName(TEXT("SmartObjectTrace")), Trace.bTraceComplex);
    Query.bReturnPhysicalMaterial = true;
    // SkipActor, which is the object's owner in FindEntranceLocationForSlot, and the user are left
    // out, since either could otherwise block traces that start or end on it.
    Query.AddIgnoredActor(SkipActor);
    Query.AddIgnoredActor(User);
    return Query;
}
}

bool FSmartObjectValidationContextData::Init(const UWorld* World, const FSmartObjectSlotEntranceLocationRequest& Request, const AActor* SkipActor)
{
    const AActor* User = Request.UserActor.Get();
    NavigationData = Request.NavigationData.Get();
    UClass* FilterClass = Request.ValidationFilter.Get();
    if (User)
    {
        const auto* UserComponent = User->FindComponentByClass<USmartObjectUserComponent>();
        // The user's own filter stands in only when the request names no usable one; it is checked
        // again below, so an unusable one from the component still fails.
        if (!IsUsableFilterClass(FilterClass) && UserComponent) FilterClass = UserComponent->ValidationFilter.Get();
        const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(World);
        if (!NavigationData && Navigation) NavigationData = Navigation->GetNavDataForActor(*User);
    }
    if (!IsUsableFilterClass(FilterClass))
    {
        UE_LOG(LogSmartObject, Warning, TEXT("%s: Invalid validation filter for user actor %s."), InitName, *NameOf(User));
        return false;
    }
    // The class default object is used, so no filter is created or owned here, and
    // ValidationParameters points into that shared object.
    ValidationFilter = GetDefault<USmartObjectSlotValidationFilter>(FilterClass);
    ValidationParameters = &ValidationFilter->GetParams(Request.LocationType);
    const FSmartObjectSlotValidationParams& Params = *ValidationParameters;

    // The capsule is worked out only when an overlap check is asked for; an agent of unknown size
    // is thus no failure for other requests.
    if (Request.bCheckEntranceLocationOverlap || Request.bCheckSlotLocationOverlap)
    {
        // The size comes from the first source that applies. With bUseNavigationCapsuleSize set, a
        // complete capsule in the request is used, else the one of the user's agent; with it
        // clear, or with neither request size nor user, the filter's UserCapsule is used.
        if (HasSize(Request.UserCapsuleParams)) UserCapsuleParams = Params.bUseNavigationCapsuleSize ? Request.UserCapsuleParams : Params.UserCapsule;
        else if (!User || !Params.bUseNavigationCapsuleSize) UserCapsuleParams = Params.UserCapsule;
        else if (!CapsuleOfAgent(World, *User, UserCapsuleParams))
        {
            UE_LOG(LogSmartObject, Error, TEXT("%s: Could not resolve user capsule size. Failed to access navigation parameters for user actor %s."), InitName,
                   *NameOf(User));
            return false;
        }
    }
    if (Request.bProjectNavigationLocation)
    {
        if (!NavigationData)
        {
            UE_LOG(LogSmartObject, Error, TEXT("%s: ProjectNavigationLocation is requested, expecting valid navigation data, NavigationData is not set."),
                   InitName);
            return false;
        }
        NavigationFilter = Params.NavigationFilter.Get();
        // A null filter is accepted and means none was named; a named filter that the data cannot
        // use fails the whole request instead of being ignored.
        if (NavigationFilter && !NavigationData->CanUseFilter(NavigationFilter, User))
        {
            UE_LOG(LogSmartObject, Error, TEXT("%s: Navigation filter was specified was failed to resolve it."), InitName);
            return false;
        }
    }
    NavigationSearchExtents = Params.SearchExtents;
    GroundTraceParameters = Params.GroundTraceParameters;
    TransitionTraceParameters = Params.TransitionTraceParameters;
    GroundTraceQueryParams = TraceQuery(GroundTraceParameters, SkipActor, User);
    TransitionTraceQueryParams = TraceQuery(TransitionTraceParameters, SkipActor, User);
    return true;
}

bool URZ_SmartObjectSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    // Clients get no instance, so code that runs on both sides has to expect none.
    if (!World || World->IsNetMode(NM_Client) || !UWorldSubsystem::ShouldCreateSubsystem(Outer)) return false;
    TArray<UClass*> Derived;
    GetDerivedClasses(URZ_SmartObjectSubsystem::StaticClass(), Derived, true);
    return Derived.IsEmpty();
}

namespace
{
// One place a user could stand to enter or leave a slot.
struct FCandidate
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // Points into the slot definition's EntranceAnnotations, so a candidate must not outlive that
    // array; null marks the slot's own location.
    const FSmartObjectSlotEntranceAnnotation* Annotation = nullptr;
    bool bTraceGround = true;
    bool bCheckTrajectory = false;
    uint8 Priority = 0;
    double DistanceSquared = 0.0;
    FSmartObjectSlotEntranceHandle Handle;
};

// Candidates of one slot: the first eight kept in place, more only on the heap.
class FCandidates
{
public:
    void Add(const FCandidate& Candidate)
    {
        if (Count < Inline.size() && Overflow.IsEmpty())
        {
            Inline[Count++] = Candidate;
            return;
        }
        // The ninth candidate first copies the eight held in place to the heap, so that the
        // elements stay in one contiguous run. From then on Overflow holds all of them and Inline
        // is no longer read.
        if (Overflow.IsEmpty())
        {
            for (size_t I = 0; I < Count; ++I) Overflow.Add(Inline[I]);
        }
        Overflow.Add(Candidate);
    }
    // These are plain pointers into whichever store is in use; an Add in between can switch the
    // store and leave them stale.
    FCandidate* begin() { return Overflow.IsEmpty() ? Inline.data() : Overflow.GetData(); }
    FCandidate* end() { return begin() + Num(); }
    int32 Num() const { return Overflow.IsEmpty() ? static_cast<int32>(Count) : Overflow.Num(); }

private:
    std::array<FCandidate, 8> Inline{};
    size_t Count = 0;
    TArray<FCandidate> Overflow;
};

double Wrap360(double Angle)
{
    // fmod keeps the sign of the angle, so negatives need a turn added: 450 gives 90, and -90
    // stays -90 and then becomes 270.
    const double Wrapped = std::fmod(Angle, 360.0);
    return Wrapped < 0.0 ? Wrapped + 360.0 : Wrapped;
}

bool WantsAnnotation(const FSmartObjectSlotEntranceAnnotation& Annotation, ESmartObjectSlotNavigationLocationType Type)
{
    const bool bEntry = Type == ESmartObjectSlotNavigationLocationType::Entry;
    return Annotation.bIsEntry == bEntry || Annotation.bIsExit == !bEntry;
}

void GatherCandidates(const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& Slot,
                      const FTransform& SlotTransform, const FSmartObjectSlotEntranceHandle* Restriction, FCandidates& Out)
{
    const bool bOnlyEntrance = Restriction && Restriction->Type == ESmartObjectEntranceType::Entrance;
    for (int32 Index = 0; Index < Slot.EntranceAnnotations.Num(); ++Index)
    {
        const FSmartObjectSlotEntranceAnnotation& Annotation = Slot.EntranceAnnotations[Index];
        if (bOnlyEntrance && Restriction->Index != Index) continue;
        if (!WantsAnnotation(Annotation, Request.LocationType)) continue;
        const FTransform World = Annotation.GetWorldTransform(SlotTransform);
        FCandidate Candidate;
        Candidate.Location = World.GetLocation();
        Candidate.Rotation = World.Rotator();
        Candidate.Annotation = &Annotation;
        Candidate.bTraceGround = Annotation.bTraceGroundLocation;
        Candidate.bCheckTrajectory = Annotation.bCheckTransitionTrajectory;
        Candidate.Priority = Annotation.SelectionPriority;
        Candidate.Handle = FSmartObjectSlotEntranceHandle{SlotHandle, ESmartObjectEntranceType::Entrance, static_cast<uint8>(Index)};
        Out.Add(Candidate);
    }
    const bool bSlotItself = Restriction && Restriction->Type == ESmartObjectEntranceType::Slot;
    // The slot location is tried only when no annotation was gathered, not when gathered ones
    // later fail validation. A restriction to the slot asks for it even without the fallback flag.
    if (Out.Num() == 0 && (Request.bUseSlotLocationAsFallback || bSlotItself))
    {
        FCandidate Candidate;
        Candidate.Location = SlotTransform.GetLocation();
        Candidate.Rotation = SlotTransform.Rotator();
        Candidate.Handle = FSmartObjectSlotEntranceHandle{SlotHandle, ESmartObjectEntranceType::Slot, 0};
        Out.Add(Candidate);
    }
}

void OrderCandidates(const FSmartObjectSlotEntranceLocationRequest& Request, FCandidates& Candidates)
{
    if (Candidates.Num() < 2) return;
    if (Request.SelectMethod == FSmartObjectSlotEntrySelectionMethod::NearestToSearchLocation)
    {
        // Distances are taken from the authored locations, before navigation or ground traces move
        // them.
        for (FCandidate& Candidate : Candidates) Candidate.DistanceSquared = FVector::DistSquared(Candidate.Location, Request.SearchLocation);
        std::stable_sort(Candidates.begin(), Candidates.end(), [](const FCandidate& A, const FCandidate& B) {
            // Priority outranks nearness: priority 2 at squared distance 900 comes before priority
            // 1 at 100. Equal entries keep the order of the annotations, as the sort is stable.
            return A.Priority != B.Priority ? A.Priority > B.Priority : A.DistanceSquared < B.DistanceSquared;
        });
        return;
    }
    std::stable_sort(Candidates.begin(), Candidates.end(), [](const FCandidate& A, const FCandidate& B) { return A.Priority > B.Priority; });
}

// The user's capsule standing on Feet: from the step height up to its height.
FCollisionShape UserShape(const FSmartObjectUserCapsuleParams& Capsule, const FVector& Feet, FVector& OutCenter)
{
    // With radius 30, height 180 and step height 40 the half height is 70 and the centre lies 110
    // above Feet, so the shape spans 40 to 180. Starting at the step height keeps low obstacles
    // that the user can step over from counting.
    const float HalfHeight = std::max(Capsule.Height - Capsule.StepHeight, 0.0f) * 0.5f;
    OutCenter = Feet + FVector(0.0, 0.0, Capsule.StepHeight + HalfHeight);
    // A capsule's half height includes its round ends and cannot be less than the radius; a short
    // span therefore turns into a sphere.
    return FCollisionShape::MakeCapsule(Capsule.Radius, std::max(HalfHeight, Capsule.Radius));
}

bool CapsuleOverlaps(const UWorld& World, const FSmartObjectValidationContextData& Context, const FVector& Feet)
{
    FVector Center;
    const FCollisionShape Shape = UserShape(Context.UserCapsuleParams, Feet, Center);
    return World.OverlapAnyTestByChannel(Center, FQuat::Identity, Context.TransitionTraceParameters.TraceChannel, Shape,
                                         Context.TransitionTraceQueryParams);
}

bool TraceGround(const UWorld& World, const FSmartObjectValidationContextData& Context, FVector& InOutLocation)
{
    // The trace covers the search extent both ways: at height 20 with a Z extent of 100 it runs
    // from 120 down to -80.
    const FVector Reach(0.0, 0.0, Context.NavigationSearchExtents.Z);
    FHitResult Hit;
    if (!World.LineTraceSingleByChannel(Hit, InOutLocation + Reach, InOutLocation - Reach, Context.GroundTraceParameters.TraceChannel,
                                        Context.GroundTraceQueryParams))
    {
        return false;
    }
    InOutLocation = Hit.ImpactPoint;
    return true;
}

// The user's way between the candidate and the slot: blocked when its capsule cannot be swept along it.
bool TrajectoryBlocked(const UWorld& World, const FSmartObjectValidationContextData& Context, const FVector& From, const FVector& SlotLocation)
{
    FVector Start;
    FVector End;
    const FCollisionShape Shape = UserShape(Context.UserCapsuleParams, From, Start);
    UserShape(Context.UserCapsuleParams, SlotLocation, End);
    return World.SweepTestByChannel(Start, End, FQuat::Identity, Context.TransitionTraceParameters.TraceChannel, Shape,
                                    Context.TransitionTraceQueryParams);
}

bool Validate(const UWorld& World, const FSmartObjectValidationContextData& Context, const FSmartObjectSlotEntranceLocationRequest& Request,
              const FTransform& SlotTransform, FCandidate& Candidate)
{
    if (Request.bProjectNavigationLocation)
    {
        FVector Projected;
        if (!Context.NavigationData ||
            !Context.NavigationData->ProjectPoint(Candidate.Location, Projected, Context.NavigationSearchExtents, Context.NavigationFilter,
                                                  Request.UserActor.Get()))
        {
            return false;
        }
        Candidate.Location = Projected;
    }
    if (Request.bCheckEntranceLocationOverlap && CapsuleOverlaps(World, Context, Candidate.Location)) return false;
    // The ground trace and the trajectory check each have to be wanted by both the request and the
    // candidate.
    if (Request.bTraceGroundLocation && Candidate.bTraceGround && !TraceGround(World, Context, Candidate.Location)) return false;
    const bool bTrajectory = Request.bCheckTransitionTrajectory && Candidate.bCheckTrajectory && Candidate.Annotation;
    return !bTrajectory || !TrajectoryBlocked(World, Context, Candidate.Location, SlotTransform.GetLocation());
}

FSmartObjectSlotEntranceLocationResult MakeResult(const FCandidate& Candidate, ESmartObjectSlotNavigationLocationType Type, bool bValid)
{
    FSmartObjectSlotEntranceLocationResult Result;
    Result.Location = Candidate.Location;
    FRotator Rotation = Candidate.Rotation;
    if (Type == ESmartObjectSlotNavigationLocationType::Exit)
    {
        // On exit the user turns round: an authored yaw of 270 becomes 450 and is wrapped to 90.
        // Entry rotations are passed on unwrapped.
        Rotation.Yaw += 180.0;
        Rotation = FRotator(Wrap360(Rotation.Pitch), Wrap360(Rotation.Yaw), Wrap360(Rotation.Roll));
    }
    Result.Rotation = Rotation;
    if (Candidate.Annotation) Result.Tags = Candidate.Annotation->Tags;
    Result.EntranceHandle = Candidate.Handle;
    Result.bIsValid = bValid;
    return Result;
}

FTransform SlotWorldTransform(const FSmartObjectSlotDefinition& Slot, const FTransform& ObjectTransform)
{
    // The object's scale moves the slot but is not handed on: with scale 2 an Offset of 50 lands
    // 100 from the object's origin, while annotation offsets are then applied at scale 1.
    return FTransform(ObjectTransform.GetRotation() * Slot.Rotation.Quaternion(), ObjectTransform.TransformPosition(Slot.Offset), FVector::OneVector);
}
}

void URZ_SmartObjectSubsystem::ValidateSlotCandidates(const UWorld& World, const FSmartObjectValidationContextData& Context,
                                                      const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle,
                                                      const FSmartObjectSlotDefinition& Slot, const FTransform& SlotTransform,
                                                      const FSmartObjectSlotEntranceHandle* Restriction, const FOnResult& OnResult)
{
    FCandidates Candidates;
    GatherCandidates(Request, SlotHandle, Slot, SlotTransform, Restriction, Candidates);
    OrderCandidates(Request, Candidates);
    // Slots carry no user-collision annotations here, so a slot is always clear of its own colliders.
    const bool bSlotClear = true;
    for (FCandidate& Candidate : Candidates)
    {
        // Validate changes Candidate, so the result is made afterwards; a failed one carries the
        // location it had reached.
        const bool bValid = bSlotClear && Validate(World, Context, Request, SlotTransform, Candidate);
        if (OnResult(MakeResult(Candidate, Request.LocationType, bValid))) return;
    }
}

bool URZ_SmartObjectSubsystem::QueryAllValidatedEntranceLocations(const UWorld* World, const USmartObjectDefinition& Definition,
                                                                  const FTransform& Transform, const AActor* SkipActor,
                                                                  const FSmartObjectSlotEntranceLocationRequest& Request,
                                                                  FSmartObjectSlotHandle SlotHandle,
                                                                  TArray<FSmartObjectSlotEntranceLocationResult>& OutResults)
{
    FSmartObjectValidationContextData Context;
    // The context is filled once and shared by all slots, as nothing in it depends on a slot.
    if (!World || !Context.Init(World, Request, SkipActor)) return false;
    const int32 Before = OutResults.Num();
    for (int32 Index = 0; Index < Definition.Slots.Num(); ++Index)
    {
        // Only SmartObjectHandle is taken from SlotHandle; its SlotIndex plays no part, as all
        // slots of the definition are walked.
        FSmartObjectSlotHandle Slot{SlotHandle.SmartObjectHandle, Index};
        const FSmartObjectSlotDefinition& SlotDefinition = Definition.Slots[Index];
        ValidateSlotCandidates(*World, Context, Request, Slot, SlotDefinition, SlotWorldTransform(SlotDefinition, Transform), nullptr,
                               [&OutResults](const FSmartObjectSlotEntranceLocationResult& Result) {
                                   // Failed candidates are added as well until the first valid one
                                   // ends the slot, so a caller has to test bIsValid on each
                                   // result. With three candidates of which the second passes, two
                                   // results are added.
                                   OutResults.Add(Result);
                                   return Result.bIsValid;
                               });
    }
    return OutResults.Num() > Before;
}

bool URZ_SmartObjectSubsystem::FindEntranceLocationForSlot(FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotEntranceLocationRequest& Request,
                                                           FSmartObjectSlotEntranceLocationResult& OutResult) const
{
    const USmartObjectComponent* Component = GetSmartObjectComponent(SlotHandle.SmartObjectHandle);
    const USmartObjectDefinition* Definition = Component ? Component->GetDefinition() : nullptr;
    const UWorld* World = GetWorld();
    if (!Definition || !Definition->Slots.IsValidIndex(SlotHandle.SlotIndex) || !World) return false;
    FSmartObjectValidationContextData Context;
    if (!Context.Init(World, Request, Component->GetOwner())) return false;
    bool bFound = false;
    ValidateSlotCandidates(*World, Context, Request, SlotHandle, Definition->Slots[SlotHandle.SlotIndex], Component->GetSlotTransform(SlotHandle.SlotIndex),
                           nullptr, [&](const FSmartObjectSlotEntranceLocationResult& Result) {
                               // Returning false moves on to the next candidate; OutResult is
                               // written only for a valid one and keeps its old content when none
                               // passes.
                               if (!Result.bIsValid) return false;
                               OutResult = Result;
                               bFound = true;
                               return true;
                           });
    return bFound;
}
