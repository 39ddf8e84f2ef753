/*
 * Flies a drone that borrows a player's controller and view and can either fly freely or orbit a
 * target. InitializeDrone takes the controller, binds input and moves the view; EjectDrone
 * releases the input, resets the character's camera and destroys the drone a tick later. In free
 * flight, input feeds the movement component. While a target is followed, the same input changes
 * an orbit's angles and radius, which Tick turns into a position. Actor ticking is needed only for
 * following, so CurrentFollowTarget and the tick state change together.
 */
#include "Construction/RZ_DronePawn.h"

#include "Components/RZ_CinematicSequenceComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/SphereComponent.h"
#include "Construction/RZ_DroneMovementComponent.h"
#include "Construction/TarnwickConstructionConsoleVariables.h"
#include "EngineUtils.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "InputAction.h"
#include "InputActionValue.h"
#include "InputMappingContext.h"
#include "TimerManager.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(ARZ_DronePawn)
    .Property("AxisModifiers", &ThisClass::AxisModifiers, CPF_Edit | CPF_BlueprintVisible)
    .Property("FollowTargetClass", &ThisClass::FollowTargetClass, CPF_Edit | CPF_BlueprintVisible)
    .Property("FollowSearchRadius", &ThisClass::FollowSearchRadius, CPF_Edit | CPF_BlueprintVisible)
    .Property("FollowInterpSpeed", &ThisClass::FollowInterpSpeed, CPF_Edit | CPF_BlueprintVisible)
    .Property("FollowOffset", &ThisClass::FollowOffset, CPF_Edit | CPF_BlueprintVisible)
    .Property("bFollowOffsetRelativeToTarget", &ThisClass::bFollowOffsetRelativeToTarget, CPF_Edit | CPF_BlueprintVisible)
    .Property("OrbitSpeed", &ThisClass::OrbitSpeed, CPF_Edit | CPF_BlueprintVisible)
    .Property("OrbitMinElevation", &ThisClass::OrbitMinElevation, CPF_Edit | CPF_BlueprintVisible)
    .Property("OrbitMaxElevation", &ThisClass::OrbitMaxElevation, CPF_Edit | CPF_BlueprintVisible)
    .Property("MovementComponent", &ThisClass::MovementComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("MeshHiddenInGame", &ThisClass::MeshHiddenInGame)
        .Replicated(COND_None, &ThisClass::OnRep_bMeshHiddenInGame, TEXT("OnRep_bMeshHiddenInGame"))
    .Property("CollisionComponent", &ThisClass::CollisionComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SkeletalMeshComponent", &ThisClass::SkeletalMeshComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CinematicSequenceComponent", &ThisClass::CinematicSequenceComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("InputMappingContext", &ThisClass::InputMappingContext, CPF_Edit)
    .Property("MovementInputAction", &ThisClass::MovementInputAction, CPF_Edit)
    .Property("LookInputAction", &ThisClass::LookInputAction, CPF_Edit)
    .Property("EjectDroneAction", &ThisClass::EjectDroneAction, CPF_Edit)
    .Property("ScrollInputAction", &ThisClass::ScrollInputAction, CPF_Edit)
    .Property("ToggleShowMeshAction", &ThisClass::ToggleShowMeshAction, CPF_Edit)
    .Property("FollowTargetAction", &ThisClass::FollowTargetAction, CPF_Edit)
    .Property("TeleportOwnerToDroneAction", &ThisClass::TeleportOwnerToDroneAction, CPF_Edit)
    .Property("BaseTurnRate", &ThisClass::BaseTurnRate, CPF_Edit | CPF_BlueprintVisible)
    .Property("OriginalPawn", &ThisClass::OriginalPawn, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CurrentFollowTarget", &ThisClass::CurrentFollowTarget, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("OrbitAzimuth", &ThisClass::OrbitAzimuth)
    .Property("OrbitElevation", &ThisClass::OrbitElevation)
    .Property("OrbitRadius", &ThisClass::OrbitRadius)
    .Property("MovementHandle", &ThisClass::MovementHandle)
    .Property("LookHandle", &ThisClass::LookHandle)
    .Property("EjectDroneHandle", &ThisClass::EjectDroneHandle)
    .Property("ToggleShowMeshHandle", &ThisClass::ToggleShowMeshHandle)
    .Property("ScrollHandle", &ThisClass::ScrollHandle)
    .Property("FollowTargetHandle", &ThisClass::FollowTargetHandle)
    .Property("TeleportOwnerToDroneHandle", &ThisClass::TeleportOwnerToDroneHandle)
    .Property("GlobalSpeedModifier", &ThisClass::GlobalSpeedModifier, CPF_BlueprintVisible)
    .Property("DroneInputComponent", &ThisClass::DroneInputComponent, CPF_Transient)
    .Function("InitializeDrone", &ThisClass::InitializeDrone, FUNC_BlueprintCallable, {"InOriginalPawn", "InPlayerController"})
    .Function("EjectDrone", &ThisClass::EjectDrone, FUNC_BlueprintCallable)
    .Function("GetFollowTarget", &ThisClass::GetFollowTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsFollowingTarget", &ThisClass::IsFollowingTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("DestroyDrone", &ThisClass::DestroyDrone, FUNC_None)
    .Function("ToggleFollowTarget", &ThisClass::ToggleFollowTarget, FUNC_None)
    .Function("TeleportOwnerToDrone", &ThisClass::TeleportOwnerToDrone, FUNC_None)
    .Function("ToggleShowMesh", &ThisClass::ToggleShowMesh, FUNC_BlueprintCallable);

namespace
{
// A negative or not-a-number console value means the property applies.
bool IsSet(float Value) { return !std::isnan(Value) && Value >= 0.f; }

// Orbit angles are kept in degrees, like their speed and limits, and are converted only around the
// std trigonometry calls, which work in radians.
constexpr double DegreesToRadians(double Degrees) { return Degrees * 3.14159265358979323846 / 180.0; }
constexpr double RadiansToDegrees(double Radians) { return Radians * 180.0 / 3.14159265358979323846; }
}

ARZ_DronePawn::ARZ_DronePawn()
{
    PrimaryActorTick.bCanEverTick = true;
    // Free flight is driven by the movement component's own tick; ToggleFollowTarget switches the
    // actor tick on when there is a target to follow.
    PrimaryActorTick.bStartWithTickEnabled = false;
    bReplicates = false;

    CollisionComponent = CreateDefaultSubobject<USphereComponent>(TEXT("SphereComponent"));
    CollisionComponent->SetSphereRadius(35.f);
    CollisionComponent->SetCollisionProfileName(FName(TEXT("NoCollision")));
    // The sphere is the root and the component that gets moved, so the attached mesh travels with
    // it.
    RootComponent = CollisionComponent.Get();

    SkeletalMeshComponent = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("SkeletalMesh"));
    SkeletalMeshComponent->SetupAttachment(CollisionComponent);
    SkeletalMeshComponent->SetHiddenInGame(true, true);

    CinematicSequenceComponent = CreateDefaultSubobject<URZ_CinematicSequenceComponent>(TEXT("CinematicSequenceComponent"));

    MovementComponent = CreateDefaultSubobject<URZ_DroneMovementComponent>(TEXT("MovementComponent"));
    MovementComponent->SetUpdatedComponent(RootComponent);
    // This holds until the first scroll in free flight, which replaces it with a value derived
    // from GlobalSpeedModifier.
    MovementComponent->MaxSpeed = 10000.f;
}

// ---------------------------------------------------------------------------------------------
// Launch and ejection

void ARZ_DronePawn::InitializeDrone(APawn* InOriginalPawn, APlayerController* InPlayerController)
{
    // The pawn is stored first because the movement component measures its leash from it, and the
    // controller is taken before binding because BindDroneInput reads Controller.
    OriginalPawn = InOriginalPawn;
    TakeController(InPlayerController);
    // The client restart: a local player's drone gets its input once.
    if (InPlayerController && InPlayerController->IsLocalController() && !DroneInputComponent) BindDroneInput();
    if (IsValid(InPlayerController)) InPlayerController->SetViewTarget(this);
}

void ARZ_DronePawn::TakeController(AController* NewController)
{
    // The controller goes on possessing the gnome; the drone only borrows its input and view.
    const bool bChanged = Controller.Get() != NewController;
    Controller = NewController;
    SetOwner(NewController);
    // Controller and owner are already updated when the event fires, and a repeated call with the
    // same controller does not raise it again.
    if (bChanged) ProcessEventWithArgs(this, TEXT("ReceivePossessed"), NewController);
}

// Returns before creating DroneInputComponent when there is no local player or input subsystem, so
// a later InitializeDrone can still try again.
void ARZ_DronePawn::BindDroneInput()
{
    APlayerController* PlayerController = Cast<APlayerController>(Controller.Get());
    if (!IsValid(PlayerController) || !PlayerController->IsLocalController()) return;
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(PlayerController);
    if (!Input) return;
    DroneInputComponent = NewObject<UEnhancedInputComponent>(this, UEnhancedInputComponent::StaticClass(), FName(TEXT("DroneInputComponent")));
    UEnhancedInputComponent& Bindings = *DroneInputComponent;
    // Handles are kept so that ReleaseDroneInput can remove exactly these bindings.
    MovementHandle = Bindings.BindAction(MovementInputAction.Get(), ETriggerEvent::Triggered, this, &ThisClass::Move).GetHandle();
    LookHandle = Bindings.BindAction(LookInputAction.Get(), ETriggerEvent::Triggered, this, &ThisClass::Look).GetHandle();
    ScrollHandle = Bindings.BindAction(ScrollInputAction.Get(), ETriggerEvent::Triggered, this, &ThisClass::Scroll).GetHandle();
    // The switches use Started so that one press acts once; Triggered, used for the axes above, by
    // default fires every frame while the input is held.
    EjectDroneHandle = Bindings.BindAction(EjectDroneAction.Get(), ETriggerEvent::Started, this, &ThisClass::EjectDrone).GetHandle();
    ToggleShowMeshHandle = Bindings.BindAction(ToggleShowMeshAction.Get(), ETriggerEvent::Started, this, &ThisClass::ToggleShowMesh).GetHandle();
    FollowTargetHandle = Bindings.BindAction(FollowTargetAction.Get(), ETriggerEvent::Started, this, &ThisClass::ToggleFollowTarget).GetHandle();
    TeleportOwnerToDroneHandle =
        Bindings.BindAction(TeleportOwnerToDroneAction.Get(), ETriggerEvent::Started, this, &ThisClass::TeleportOwnerToDrone).GetHandle();
    if (InputMappingContext) Input->AddMappingContext(InputMappingContext.Get(), InputMappingPriority);
    Input->PushInputComponent(DroneInputComponent.Get());
}

// Ends following and takes the drone's input away from the player. It is run before the drone is
// destroyed, while the component and its bindings still exist.
void ARZ_DronePawn::ReleaseDroneInput(APlayerController* PlayerController)
{
    CurrentFollowTarget = nullptr;
    SetActorTickEnabled(false);
    if (DroneInputComponent)
    {
        for (uint32* Handle : {&MovementHandle, &LookHandle, &EjectDroneHandle, &ToggleShowMeshHandle, &ScrollHandle, &FollowTargetHandle,
                               &TeleportOwnerToDroneHandle})
        {
            // Zero marks a handle as unbound, so a second call finds no binding left to remove.
            if (*Handle != 0) DroneInputComponent->RemoveBindingByHandle(*Handle);
            *Handle = 0;
        }
    }
    // The bindings above belong to the drone and go even without a controller. The pushed
    // component and the mapping context are held by the local player's subsystem, which can only
    // be found through a valid controller.
    if (!IsValid(PlayerController)) return;
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(PlayerController))
    {
        if (DroneInputComponent) Input->PopInputComponent(DroneInputComponent.Get());
        if (InputMappingContext) Input->RemoveMappingContext(InputMappingContext.Get());
    }
}

void ARZ_DronePawn::EjectDrone()
{
    APlayerController* PlayerController = Cast<APlayerController>(Controller.Get());
    ReleaseDroneInput(PlayerController);
    // The camera reset exists on the character base class, so another kind of original pawn is
    // left as it is.
    if (ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(OriginalPawn.Get()); IsValid(Character))
    {
        Character->ResetCamera(false);
    }
    if (IsValid(PlayerController) && GetWorld())
    {
        // Ejecting is bound to an action on the drone's own input component. Waiting for the next
        // tick lets that callback return before the drone and the component are destroyed.
        GetWorld()->GetTimerManager().SetTimerForNextTick(this, &ThisClass::DestroyDrone);
    }
}

void ARZ_DronePawn::DestroyDrone() { Destroy(); }

// ---------------------------------------------------------------------------------------------
// Input

FRotator ARZ_DronePawn::GetControlRotation() const
{
    // The controller's own rotation is the player's view rotation in this engine.
    return IsValid(Controller.Get()) ? Controller->GetActorRotation() : FRotator::ZeroRotator;
}

// Without a world the step is zero, so orbit and look input then changes no angle.
float ARZ_DronePawn::GetFrameDeltaSeconds() const { return GetWorld() ? GetWorld()->GetDeltaSeconds() : 0.f; }

// Move and Look drop their input while this is true, so the player cannot steer against a running
// sequence. A missing sequence component counts as not playing.
bool ARZ_DronePawn::IsCinematicPlaying() const
{
    const URZ_CinematicSequenceComponent* Sequence = CinematicSequenceComponent.Get();
    return Sequence && Sequence->GetSequenceState() == ESequenceState::Playing;
}

void ARZ_DronePawn::Move(const FInputActionValue& Value)
{
    if (IsCinematicPlaying()) return;
    const FVector Axes = Value.Get<FVector>();
    if (IsFollowingTarget())
    {
        const float Dt = GetFrameDeltaSeconds();
        // Sideways input turns the orbit and forward input raises it. With OrbitSpeed 90 and a 0.1
        // second frame, a full axis is 9 degrees, so an elevation of 75 goes to 84 and is cut to
        // 80 if that is the maximum. The azimuth needs no wrapping because it is only used through
        // sine and cosine.
        OrbitAzimuth -= OrbitSpeed * static_cast<float>(Axes.Y) * Dt;
        OrbitElevation = std::clamp(OrbitElevation + OrbitSpeed * static_cast<float>(Axes.X) * Dt, OrbitMinElevation, OrbitMaxElevation);
        return;
    }
    if (!IsValid(MovementComponent.Get())) return;
    const FQuat Axis = GetControlRotation().Quaternion();
    const double Speed = GlobalSpeedModifier;
    // Directions come from the control rotation, so flight follows the view. The movement
    // component caps the summed input at length 1: with axis modifiers of 1, a speed modifier of
    // 0.5 gives half of MaxSpeed, while 2 gives no more than MaxSpeed itself.
    MovementComponent->AddInputVector(Axis.GetForwardVector() * (Axes.X * Speed * AxisModifiers.X));
    MovementComponent->AddInputVector(Axis.GetRightVector() * (Axes.Y * Speed * AxisModifiers.Y));
    MovementComponent->AddInputVector(Axis.GetUpVector() * (Axes.Z * Speed * AxisModifiers.Z));
}

void ARZ_DronePawn::Look(const FInputActionValue& Value)
{
    if (IsCinematicPlaying() || !IsValid(MovementComponent.Get())) return;
    const FVector2D Axes = Value.Get<FVector2D>();
    // The drone's own time runs at its custom dilation (a slowed drone turns slower too).
    const double Step = BaseTurnRate * GetFrameDeltaSeconds() * CustomTimeDilation;
    FRotator Rotation = GetControlRotation();
    Rotation.Yaw += Axes.X * Step;
    Rotation.Pitch += Axes.Y * Step;
    // The controller's rotation steers Move and is the starting point of the next Look, so it has
    // to change along with the drone's own. Changing only the drone would lose the turn at the
    // next input.
    if (IsValid(Controller.Get())) Controller->SetActorRotation(Rotation);
    SetActorRotation(Rotation);
}

void ARZ_DronePawn::Scroll(const FInputActionValue& Value)
{
    const float Amount = Value.Get<float>();
    if (IsFollowingTarget())
    {
        // Each unit of scroll moves the orbit 50 units closer: 300 becomes 250. The floor keeps
        // the radius positive, so 80 becomes 50 instead of 30 and the drone never scrolls through
        // the target.
        OrbitRadius = std::max(OrbitRadius - Amount * 50.f, 50.f);
        return;
    }
    if (!IsValid(MovementComponent.Get())) return;
    GlobalSpeedModifier = std::max(GlobalSpeedModifier + Amount * 0.1f, 0.1f);
    // The modifier counts twice at low values, since Move also scales input by it. At 0.4 the
    // product is 440, raised to 500, and full input on one axis with an axis modifier of 1 then
    // flies at 0.4 of that, 200. From 1 upwards the input is capped and speed grows through
    // MaxSpeed alone.
    MovementComponent->MaxSpeed = std::max(GlobalSpeedModifier * 1100.f, 500.f);
}

// ---------------------------------------------------------------------------------------------
// Following

FVector ARZ_DronePawn::GetEffectiveFollowOffset() const
{
    const float X = TarnwickConstructionCVars::DroneFollowOffsetX.GetValueOnGameThread();
    const float Y = TarnwickConstructionCVars::DroneFollowOffsetY.GetValueOnGameThread();
    const float Z = TarnwickConstructionCVars::DroneFollowOffsetZ.GetValueOnGameThread();
    // Only not-a-number means unset here, unlike in IsSet, because a negative offset is a valid
    // position. Each axis falls back on its own, so a console value for Z alone keeps the
    // property's X and Y.
    return FVector(std::isnan(X) ? FollowOffset.X : X, std::isnan(Y) ? FollowOffset.Y : Y, std::isnan(Z) ? FollowOffset.Z : Z);
}

// Stops following if a target is set; otherwise picks the nearest actor of FollowTargetClass in
// range and starts an orbit from the configured offset. With no class, world or candidate the
// drone stays in free flight.
void ARZ_DronePawn::ToggleFollowTarget()
{
    if (IsFollowingTarget())
    {
        CurrentFollowTarget = nullptr;
        SetActorTickEnabled(false);
        return;
    }
    UClass* TargetClass = FollowTargetClass.Get();
    if (!TargetClass || !TargetClass->IsChildOf(AActor::StaticClass()) || !GetWorld()) return;
    const float CVarRadius = TarnwickConstructionCVars::DroneFollowSearchRadius.GetValueOnGameThread();
    const double Radius = IsSet(CVarRadius) ? CVarRadius : FollowSearchRadius;

    AActor* Nearest = nullptr;
    // Starting from the squared radius lets one comparison test both range and nearness. With a
    // radius of 1000 the limit is 1000000; a candidate at 600 lowers it to 360000, so one at 800
    // is then passed over. The comparison is strict, so an actor exactly at the radius is not
    // taken.
    double NearestDistanceSquared = Radius * Radius;
    for (TActorIterator<AActor> It(GetWorld(), TargetClass); It; ++It)
    {
        AActor* Candidate = *It;
        if (!IsValid(Candidate) || Candidate == this) continue;
        const double DistanceSquared = FVector::DistSquared(Candidate->GetActorLocation(), GetActorLocation());
        if (DistanceSquared < NearestDistanceSquared)
        {
            Nearest = Candidate;
            NearestDistanceSquared = DistanceSquared;
        }
    }
    if (!Nearest) return;

    CurrentFollowTarget = Nearest;
    const FVector Offset = GetEffectiveFollowOffset();
    OrbitRadius = static_cast<float>(Offset.Size());
    if (OrbitRadius >= 0.0001f)
    {
        // Splits the offset into radius and angles that input can change separately. An offset of
        // (-300, 0, 300) gives radius 424.26, elevation 45 and azimuth 180. The clamp matters
        // because the radius was rounded to float: a ratio slightly above 1 would make asin return
        // not-a-number.
        OrbitElevation = static_cast<float>(RadiansToDegrees(std::asin(std::clamp(Offset.Z / OrbitRadius, -1.0, 1.0))));
        OrbitAzimuth = static_cast<float>(RadiansToDegrees(std::atan2(Offset.Y, Offset.X)));
    }
    else
    {
        // An offset of almost no length has no direction to derive angles from, so the orbit
        // starts level, 300 units out along the X axis.
        OrbitRadius = 300.f;
        OrbitElevation = 0.f;
        OrbitAzimuth = 0.f;
    }
    // Ticking starts last, once the target and all three orbit values are set.
    SetActorTickEnabled(true);
}

FVector ARZ_DronePawn::ComputeFollowGoal() const
{
    const AActor* Target = CurrentFollowTarget.Get();
    // Without a target the goal is the drone's own place, so moving to it changes nothing.
    if (!IsValid(Target)) return GetActorLocation();
    const double Elevation = DegreesToRadians(OrbitElevation);
    const double Azimuth = DegreesToRadians(OrbitAzimuth);
    // The reverse of the split in ToggleFollowTarget: radius 424.26, elevation 45 and azimuth 180
    // give (-300, 0, 300) again.
    FVector Orbit = FVector(std::cos(Elevation) * std::cos(Azimuth), std::cos(Elevation) * std::sin(Azimuth), std::sin(Elevation)) * OrbitRadius;
    const int32 CVarRelative = TarnwickConstructionCVars::DroneFollowOffsetRelativeToTarget.GetValueOnGameThread();
    // A negative console value leaves the choice to the property, 0 forces world axes and a
    // positive value forces the target's axes.
    const bool bRelative = CVarRelative >= 0 ? CVarRelative != 0 : bFollowOffsetRelativeToTarget;
    const USceneComponent* Root = Target->GetRootComponent();
    // Turning the orbit with the target keeps the drone on the same side of it: azimuth 180 stays
    // behind as the target turns. The full rotation is used, so pitch and roll tilt the orbit too.
    if (bRelative && Root) Orbit = Root->GetComponentQuat().RotateVector(Orbit);
    return (Root ? Root->GetComponentLocation() : Target->GetActorLocation()) + Orbit;
}

void ARZ_DronePawn::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // The target can go away between two ticks. Clearing it and stopping the tick returns the
    // drone to free flight.
    if (!IsFollowingTarget())
    {
        CurrentFollowTarget = nullptr;
        SetActorTickEnabled(false);
        return;
    }
    const FVector Goal = ComputeFollowGoal();
    const float CVarSpeed = TarnwickConstructionCVars::DroneFollowInterpSpeed.GetValueOnGameThread();
    const float Speed = IsSet(CVarSpeed) ? CVarSpeed : FollowInterpSpeed;
    const FVector Current = GetActorLocation();
    // Covers a share of the remaining distance each frame: speed 5 over 0.1 seconds goes half way.
    // The clamp stops a long frame from overshooting, as 0.5 seconds would otherwise give 2.5
    // times the distance. A speed of zero or less jumps straight to the goal.
    const FVector Next = Speed <= 0.f ? Goal : Current + (Goal - Current) * std::clamp(DeltaSeconds * Speed, 0.f, 1.f);
    SetActorLocation(Next, false);
}

// ---------------------------------------------------------------------------------------------
// Teleport and mesh

void ARZ_DronePawn::TeleportOwnerToDrone()
{
    if (!TarnwickConstructionCVars::DroneCanTeleportToDrone.GetValueOnGameThread()) return;
    APawn* Owner = OriginalPawn.Get();
    if (!IsValid(Owner) || !RootComponent) return;
    const FVector DroneLocation = RootComponent->GetComponentLocation();
    // A gnome goes through the server, which checks the request and the place; another pawn of
    // this machine's authority is moved here.
    if (ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(Owner))
    {
        Character->Server_TeleportToDrone(DroneLocation);
        return;
    }
    // Moving a pawn on a machine without authority over it would not move it on the server, so the
    // request is dropped.
    if (Owner->GetLocalRole() != ROLE_Authority) return;
    // The pawn arrives with its rotation reset to identity, raised above the drone by
    // DroneTeleportHeight, and is placed without a sweep, so obstacles on the way do not stop it.
    Owner->SetActorTransform(FTransform(FQuat::Identity, DroneLocation + FVector(0.0, 0.0, ARZ_CharacterBase::DroneTeleportHeight)), false);
}

void ARZ_DronePawn::ToggleShowMesh()
{
    if (GetLocalRole() != ROLE_Authority) return;
    MeshHiddenInGame = !MeshHiddenInGame;
    // The second argument passes the change on to components attached to the mesh.
    if (SkeletalMeshComponent) SkeletalMeshComponent->SetHiddenInGame(MeshHiddenInGame, true);
}

// Applies a value that has already changed, so unlike ToggleShowMesh it must not flip the flag
// again.
void ARZ_DronePawn::OnRep_bMeshHiddenInGame()
{
    if (SkeletalMeshComponent) SkeletalMeshComponent->SetHiddenInGame(MeshHiddenInGame, true);
}
