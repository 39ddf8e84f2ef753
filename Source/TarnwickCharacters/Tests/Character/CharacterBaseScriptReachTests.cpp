// What scripts reach of the character base, the character component base and the base movement
// component: every name compiles from one generated script; a script marks a character dead, has
// it ignore an actor and walks it on a branch.

#include "Character/RZ_CharacterActorComponent.h"
#include "Character/RZ_BaseCharacterMovementComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

// Hands the scenario's character and the actor it is to ignore to scripts.
class UCharacterBaseScriptTestLibrary : public UObject
{
    // The embedded scripts reach these statics as CharacterBaseScriptTestLibrary, which is the
    // class name without its leading U. Renaming the class or a getter therefore still compiles in
    // C++ and shows up when a script is loaded.
    DECLARE_CLASS(UCharacterBaseScriptTestLibrary, UObject)

public:
    // Returns whatever the running test stored. The tests store a character before they call a
    // script and put null back at their end, so a script must not call this outside that span.
    static ARZ_CharacterBase* GetCharacter() { return Character; }
    static AActor* GetCrate() { return Crate; }
    // Looks the component up again on each call instead of keeping a pointer. The result is null
    // when no character is stored, and also when the character was built with a different movement
    // class. The scripts below call straight through the result, so the test that uses it checks
    // the same cast in C++ first.
    static URZ_BaseCharacterMovementComponent* GetMovement() { return Character ? Cast<URZ_BaseCharacterMovementComponent>(Character->GetCharacterMovement()) : nullptr; }
    // These statics belong to the process and not to one test. They are plain pointers that do not
    // keep an actor alive, so they have to be cleared before the world that owns the actors goes
    // away.
    static inline ARZ_CharacterBase* Character = nullptr;
    static inline AActor* Crate = nullptr;
};
// Registers the three getters with reflection under the names the scripts use. The two pointers
// are left out, so scripts read them through the getters and cannot assign them.
IMPLEMENT_CLASS(UCharacterBaseScriptTestLibrary)
    .Function("GetCharacter", &UCharacterBaseScriptTestLibrary::GetCharacter, FUNC_BlueprintCallable)
    .Function("GetCrate", &UCharacterBaseScriptTestLibrary::GetCrate, FUNC_BlueprintCallable)
    .Function("GetMovement", &UCharacterBaseScriptTestLibrary::GetMovement, FUNC_BlueprintCallable);

namespace
{
// Class names as reflection spells them, with their prefix, used as the first field of the entries
// below. A local variable named Movement in a later test hides the constant of that name there.
constexpr const char* Character = "ARZ_CharacterBase";
constexpr const char* Component = "URZ_CharacterActorComponent";
constexpr const char* Movement = "URZ_BaseCharacterMovementComponent";
// Each entry pairs a class with statements in which Self is an object of that class. Arguments and
// receiving variables are typed on purpose, so a changed parameter or return type fails as well as
// a missing name. Entries for one class declare names such as B more than once, so an entry has to
// declare what it uses and cannot lean on a variable from its neighbour.
const FScriptReachEntry CharacterBaseReach[] = {
    {Character, "UCharacterPrimaryDataAsset@ D = Self.GetCharacterDataAsset();"},
    {Character, "UAbilitySystemComponent@ A = Self.GetTarnwickAbilitySystemComponent();"},
    {Character, "bool B = Self.GetIsDead(); Self.SetIsDead(!B);"},
    {Character, "FVector V = Self.GetCharacterHeadOffset();"},
    {Character, "UPrimitiveComponent@ P = Self.DoGetMovementBase(); Self.SetMovementBase(P, FName(\"Bone\"), true);"},
    {Character, "FGameplayTag T = Self.GetCharacterTag();"},
    {Character, "Self.IgnoreActorWhenMoving(null, true);"},
    {Character, "Self.OnPlayerStateChange.AddUFunction(null, FName(\"X\"));"},
    {Character, "FGameplayTagContainer Tags; Self.GetOwnedGameplayTags(Tags);"},
    {Movement, "ELandingMode M = Self.GetCurrentLandingMode(); bool B = Self.GetIsFallingFast();"},
    {Movement, "Self.ForceCriticalLandingModeUntilLanded(); Self.ResetCriticalLandingModeUntilLanded(); Self.ResetFallingFast();"},
    {Movement, "float T = Self.GetStartedFallingTimeStamp() + Self.GetWalkableFloorAngleBase(); FVector L = Self.GetLastLandLocation();"},
    {Movement, "Self.StartBranchWalking(60.0f); Self.EndBranchWalking(); Self.UpdateCurrentFloor(false);"},
    {Movement, "FVector V; Self.ScriptRequestDirectMove(V, true); Self.SetExtraRootMotionVelocity(Self.GetExtraRootMotionVelocity());"},
    {Movement, "Self.SetJumpZVelocity(Self.GetJumpZVelocity()); bool B = Self.GetHasAnimRootMotion() || Self.GetCurrentRootMotionHasOverrideVelocity();"},
    {Component, "bool B = Self.CacheOwnerAsBaseCharacter() && Self.CacheTarnwickCharacterMovementComponent();"},
    {Component, "bool B = Self.CacheDarerOroriCharacterMovementComponent() && Self.CacheTarnwickAbilitySystemComponent();"},
    {Component, "ARZ_CharacterBase@ C = Self.GetAsBaseCharacter();"},
    {Component, "UActorComponent@ A = Self.GetAsCharacterMovementComponent(); UActorComponent@ B = Self.GetAsDarerOroriCharacterMovementComponent();"},
};

// Adds nothing to the base game mode. It gives these tests a class of their own to start the loop
// with, and the characters are spawned by hand.
class ACharacterBaseScriptTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ACharacterBaseScriptTestGameMode, AGameModeBase)
};

// A character with an identity component, to be named by its identity.
class ACharacterBaseScriptTestSpeaker : public ARZ_CharacterBase
{
    DECLARE_CLASS(ACharacterBaseScriptTestSpeaker, ARZ_CharacterBase)

public:
    // The identity is made in the constructor, so a spawned speaker has the component from the
    // start. It holds no runtime data yet, and the test relies on that when it first expects an
    // empty name.
    ACharacterBaseScriptTestSpeaker() { Identity = CreateDefaultSubobject<URZ_TovelkIdentityComponent>(TEXT("Identity")); }
    TObjectPtr<URZ_TovelkIdentityComponent> Identity;
};
// The character base, its components and data assets, the movement components, the camera and
// the customization data, component and configurator.
const FScriptNameEntry CharacterNames[] = {
    {"URZ_CharacterCustomizationConfigurator", "CharacterType", EScriptName::AssignableProperty},
    {"URZ_CharacterCustomizationConfigurator", "CharacterGender", EScriptName::AssignableProperty},
    {"URZ_CharacterCustomizationConfigurator", "CharacterMeshDeform", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationCollectionEntry", "EntryId", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationCollectionEntry", "EntryGenderTag", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationCollectionEntry", "EntryAsset", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationCollectionSlotMap", "Map", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotEntry", "EntryComponent", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotEntry", "EntrySlotTag", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotEntry", "SlotSkeletalMesh", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotEntry", "SlotParameters", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotEntry", "SlotAttachSocket", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotEntry", "SlotOwnsComponentLifetime", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotDescriptor", "SlotTag", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotDescriptor", "SlotMesh", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotDescriptor", "SlotParameters", EScriptName::AssignableProperty},
    {"FRZ_CustomizationSlotDescriptor", "SlotAttachSocket", EScriptName::AssignableProperty},
    {"FRZ_MorphTarget", "MorphTargetName", EScriptName::AssignableProperty},
    {"FRZ_MorphTarget", "MorphTargetValue", EScriptName::AssignableProperty},
    {"FRZ_CustomizationDeformData", "MorphTargets", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationDescriptor", "CharacterType", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationDescriptor", "DeformName", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationDescriptor", "SkinOverrideParameters", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationDescriptor", "CharacterScale", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationDescriptor", "CustomizationSlots", EScriptName::AssignableProperty},
    {"FRZ_CharacterCustomizationDescriptor", "DeformData", EScriptName::AssignableProperty},
    {"FRZ_CustomizationMorphTarget", "MorphTargetName", EScriptName::AssignableProperty},
    {"FRZ_CustomizationMorphTarget", "MorphTargetMinValue", EScriptName::AssignableProperty},
    {"FRZ_CustomizationMorphTarget", "MorphTargetMaxValue", EScriptName::AssignableProperty},
    {"ATarnwickExternalMover", "ActorLeavesMover", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "PhysClimbingDelegate", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "PhysFlightDelegate", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "PhysSlideDelegate", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "PhysExternalDelegate", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "OnSwimImmersionUpdated", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "OnZiplineSnap", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "OnZiplineRopeChange", EScriptName::Event},
    {"URZ_DarerOroriCharacterMovementComponent", "WaterNormal", EScriptName::AssignableProperty},
    {"URZ_DarerOroriCharacterMovementComponent", "SwimStreamVelocity", EScriptName::AssignableProperty},
    {"URZ_DarerOroriCharacterMovementComponent", "TarnwickAbilitySystemComponent", EScriptName::AssignableProperty},
    {"URZ_DarerOroriCharacterMovementComponent", "WantsToSprint", EScriptName::Property},
    {"URZ_DarerOroriCharacterMovementComponent", "WantsToClimb", EScriptName::Property},
    {"URZ_DarerOroriCharacterMovementComponent", "WantsToClimbDash", EScriptName::Property},
    {"URZ_DarerOroriCharacterMovementComponent", "WantsToFly", EScriptName::Property},
    {"URZ_DarerOroriCharacterMovementComponent", "WantsToSlowWalk", EScriptName::Property},
    {"URZ_DarerOroriCharacterMovementComponent", "ZiplineInputDirection", EScriptName::AssignableProperty},
    {"URZ_DarerOroriCharacterMovementComponent", "ReceiveSetupInput", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "UpdateZiplineInputDirection", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "SnapToZiplineRotation", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "SnapToZiplineLocation", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "RedirectVelocityToZipline", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "AlignVelocityWithZipline", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "TryGetNextZipline", EScriptName::Override},
    {"URZ_DarerOroriCharacterMovementComponent", "ServerSetCrouch", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "ServerSetSprint", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "ServerSetWalk", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "InitializeFromDataAsset", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "AddMappingContext", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "AddMappingContextNoOptions", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "RemoveMappingContext", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetMaxWalkSpeedAndAcceleration", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetMaxSprintSpeedAndAcceleration", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetMaxClimbingSpeedAndAcceleration", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetMaxSlideSpeedAndAcceleration", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetMaxFlightSpeed", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetMaxFlightAcceleration", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetMaxClimbingSpeed", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetMaxFlightSpeed", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetMaxFlightAcceleration", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetMaxWalkingSpeed", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetShouldSprint", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetWantToSprint", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetWantToWalk", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetWantToClimb", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetWantToFlyTrue", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetWantToFlyFalse", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StartCrouch", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StopCrouch", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetSwimImmersionDepth", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetSwimImmersionDepth", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "SetSwimFluidFriction", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "IsSliding", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "IsInFlight", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "IsZiplining", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "IsParachuting", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "IsExternalMovement", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StartSlide", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "EndSlide", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StartExternalMovement", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "EndExternalMovement", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StartParachuting", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StopParachuting", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StartZiplining", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "StopZiplining", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetCurrentLocationOnZipline", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetDirectionAlongZipline", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetDirectionToOtherEndOfZipline", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetIsCloserToStartOfZiplineRope", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetZiplineSpeedAbsolute", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetZiplineSpeedNormalized", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetIsZiplineBraking", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetIsZiplineAccelerating", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "GetIsZiplineClimbing", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "DoMoveAlongFloor", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "DoMoveComponent", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "DoStartFalling", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "DoAdjustFloorHeight", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "DoApplyRootMotionToVelocity", EScriptName::Function},
    {"URZ_DarerOroriCharacterMovementComponent", "DoRestorePreAdditiveRootMotionVelocity", EScriptName::Function},
    {"URZ_ActorComponent", "ReceivePreInitialize", EScriptName::Override},
    {"URZ_ActorComponent", "ReceivePostInitialize", EScriptName::Override},
    {"URZ_CharacterActorComponent", "ReceiveRestart", EScriptName::Override},
    {"URZ_CharacterActorComponent", "ReceiveSetupInput", EScriptName::Override},
    {"URZ_CharacterActorComponent", "CacheOwnerAsBaseCharacter", EScriptName::Function},
    {"URZ_CharacterActorComponent", "CacheTarnwickCharacterMovementComponent", EScriptName::Function},
    {"URZ_CharacterActorComponent", "CacheDarerOroriCharacterMovementComponent", EScriptName::Function},
    {"URZ_CharacterActorComponent", "CacheTarnwickAbilitySystemComponent", EScriptName::Function},
    {"URZ_CharacterActorComponent", "GetAsBaseCharacter", EScriptName::Function},
    {"URZ_CharacterActorComponent", "GetAsCharacterMovementComponent", EScriptName::Function},
    {"URZ_CharacterActorComponent", "GetAsDarerOroriCharacterMovementComponent", EScriptName::Function},
    {"FInventoryItem", "ItemAssetId", EScriptName::AssignableProperty},
    {"FInventoryItem", "Amount", EScriptName::AssignableProperty},
    {"ARZ_CharacterBase", "OnPlayerStateChange", EScriptName::Event},
    {"ARZ_CharacterBase", "Server_ClientReady", EScriptName::Override},
    {"ARZ_CharacterBase", "ClientRefreshMeshBlend", EScriptName::Override},
    {"ARZ_CharacterBase", "OnSpawned", EScriptName::Override},
    {"ARZ_CharacterBase", "OnDespawned", EScriptName::Override},
    {"ARZ_CharacterBase", "ResetCamera", EScriptName::Override},
    {"ARZ_CharacterBase", "GetDialogueViewTransform", EScriptName::Override},
    {"ARZ_CharacterBase", "ReceiveGetSpeakerTag", EScriptName::Override},
    {"ARZ_CharacterBase", "ReceiveGetSpeakerName", EScriptName::Override},
    {"ARZ_CharacterBase", "ReceivePostInitializeComponents", EScriptName::Override},
    {"ARZ_CharacterBase", "ReceiveRestart", EScriptName::Override},
    {"ARZ_CharacterBase", "ReceiveSetupPlayerInputComponent", EScriptName::Override},
    {"ARZ_CharacterBase", "ReceiveOnPlayerStateChanged", EScriptName::Override},
    {"ARZ_CharacterBase", "GetCharacterDataAsset", EScriptName::Function},
    {"ARZ_CharacterBase", "GetTarnwickAbilitySystemComponent", EScriptName::Function},
    {"ARZ_CharacterBase", "GetIsDead", EScriptName::Function},
    {"ARZ_CharacterBase", "GetCharacterHeadOffset", EScriptName::Function},
    {"ARZ_CharacterBase", "DoGetMovementBase", EScriptName::Function},
    {"ARZ_CharacterBase", "GetCharacterTag", EScriptName::Function},
    {"ARZ_CharacterBase", "SetIsDead", EScriptName::Function},
    {"ARZ_CharacterBase", "SetMovementBase", EScriptName::Function},
    {"ARZ_CharacterBase", "IgnoreActorWhenMoving", EScriptName::Function},
    {"UTarnwickCameraComponent", "InitializeDataAssetBP", EScriptName::Override},
    {"URZ_BaseCharacterMovementComponent", "ReceiveRestart", EScriptName::Override},
    {"URZ_BaseCharacterMovementComponent", "GetCurrentLandingMode", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetIsFallingFast", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "ForceCriticalLandingModeUntilLanded", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "ResetCriticalLandingModeUntilLanded", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "ResetFallingFast", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetStartedFallingTimeStamp", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetLastLandLocation", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetWalkableFloorAngleBase", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "StartBranchWalking", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "EndBranchWalking", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "UpdateCurrentFloor", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "ScriptRequestDirectMove", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetExtraRootMotionVelocity", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "SetExtraRootMotionVelocity", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetJumpZVelocity", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "SetJumpZVelocity", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetHasAnimRootMotion", EScriptName::Function},
    {"URZ_BaseCharacterMovementComponent", "GetCurrentRootMotionHasOverrideVelocity", EScriptName::Function},
};
}
// The class sits in the unnamed namespace above, whose names are visible to the enclosing scope,
// so the macro can stand outside it.
IMPLEMENT_CLASS(ACharacterBaseScriptTestGameMode);
// Registering Identity makes the reference visible to reflection and so to garbage collection,
// which does not see an unregistered member.
IMPLEMENT_CLASS(ACharacterBaseScriptTestSpeaker).Property("Identity", &ThisClass::Identity);

// The whole table goes through one compile, so a single entry that does not match its class fails
// the test.
TEST(CharacterBaseScripts, EveryNameTheBasesGiveScriptsCompiles)
{
    // No engine loop is started here. Compiling needs the registered classes but no world and no
    // actor.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("CharacterBaseReach"), CharacterBaseReach));
}

// A script marks a character dead, has its movement ignore an actor and walks it on a branch.
TEST(CharacterBaseScripts, AScriptMarksACharacterDeadIgnoresAnActorAndWalksABranch)
{
    // Loop is declared before the other locals and is therefore destroyed after them, including
    // the guard that resets the movement class.
    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = ACharacterBaseScriptTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    // This has to come before the spawn, because the gnome gets its movement component when it is
    // built. The setting is static and would otherwise stay in force after this test.
    ACharacter::SetMovementComponentClass(ARZ_CharacterBase::StaticClass(), URZ_BaseCharacterMovementComponent::StaticClass());
    // Characters spawned by later tests get their own movement class again, also when this one stops early.
    struct FMovementClassReset
    {
        // ASSERT macros leave the function with a return, which would skip a plain statement at
        // the end. A destructor runs on those paths too. Passing null removes the replacement
        // class.
        ~FMovementClassReset() { ACharacter::SetMovementComponentClass(ARZ_CharacterBase::StaticClass(), nullptr); }
    } MovementClassReset;
    // Spawned through the native class directly, so the dead flag, the ignore list and the
    // movement component under test are those of the base and not of a subclass.
    ARZ_CharacterBase* Gnome = Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
    AActor* Crate = Loop.GetWorld()->SpawnActor<AActor>(AActor::StaticClass(), FVector(200.0, 0.0, 100.0), FRotator::ZeroRotator);
    ASSERT_NE(Gnome, nullptr);
    ASSERT_NE(Crate, nullptr);
    // Null here means the class set above was not used for the gnome. Checking it now gives a
    // clear failure before a script calls through GetMovement(). The pointer is const because the
    // test only reads the movement and leaves the changes to the script.
    const auto* Movement = Cast<URZ_BaseCharacterMovementComponent>(Gnome->GetCharacterMovement());
    ASSERT_NE(Movement, nullptr);
    // Both pointers must be set before the script runs, since main fetches the gnome and the crate
    // through the library.
    UCharacterBaseScriptTestLibrary::Character = Gnome;
    UCharacterBaseScriptTestLibrary::Crate = Crate;
    {
        // The inner block ends the host's life before the world's. The checks after the block then
        // show that the dead flag and the ignored actor stay on the character once the script host
        // is gone.
        FScriptHost Host;
        // main returns at once if the gnome is already dead. The call could still succeed in that
        // case, but the floor angle would not become 75 and the checks below would fail, so the
        // test also relies on a fresh character being alive. Ending the branch walk is a function
        // of its own, which lets C++ look at the state in between.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Fall"), TEXT("Fall.as"), R"(
            void main()
            {
                ARZ_CharacterBase@ Gnome = CharacterBaseScriptTestLibrary::GetCharacter();
                if (Gnome.GetIsDead()) return;
                Gnome.SetIsDead(true);
                Gnome.IgnoreActorWhenMoving(CharacterBaseScriptTestLibrary::GetCrate(), true);
                CharacterBaseScriptTestLibrary::GetMovement().StartBranchWalking(75.0f);
            }
            void Off()
            {
                CharacterBaseScriptTestLibrary::GetMovement().EndBranchWalking();
            }
        )"));
        // A function is picked by module name and full declaration, so the text must follow the
        // script if the return type or the parameters change.
        EXPECT_TRUE(Host.CallFunction(TEXT("Fall"), TEXT("void main()")));
        // The 75 passed to StartBranchWalking is now the walkable floor angle, so steeper ground
        // counts as floor than before.
        EXPECT_FLOAT_EQ(Movement->GetWalkableFloorAngle(), 75.0f);
        // Branch walking also turns off walking over ledges, which keeps the character on the
        // branch. Off has to undo both settings.
        EXPECT_FALSE(Movement->bCanWalkOffLedges);
        EXPECT_TRUE(Host.CallFunction(TEXT("Fall"), TEXT("void Off()")));
        // Compared with the component's own base angle and not with a number, so the check holds
        // whatever the default angle is.
        EXPECT_FLOAT_EQ(Movement->GetWalkableFloorAngle(), Movement->GetWalkableFloorAngleBase());
        EXPECT_TRUE(Movement->bCanWalkOffLedges);
    }
    // Read from C++ after the host was destroyed: the script's call changed the native character
    // itself.
    EXPECT_TRUE(Gnome->GetIsDead());
    // The ignore is kept in two places. This one is what the character's movement is asked about.
    EXPECT_TRUE(Gnome->IsIgnoringActorWhenMoving(Crate));
    // This one is the replicated list, from which other machines take over the ignored actors. A
    // call that filled just one of the two would leave server and clients colliding differently.
    EXPECT_TRUE(Gnome->MoveIgnoreActorsReplicated.Contains(Crate));

    // Cleared before Loop.Exit(), so the statics do not point at actors of a world that has been
    // shut down when the next test starts.
    UCharacterBaseScriptTestLibrary::Character = nullptr;
    UCharacterBaseScriptTestLibrary::Crate = nullptr;
    Loop.Exit();
}

// A script character class hears its own set-up and restart, resets its camera and names the
// speaker's tag and the dialogue view.
TEST(CharacterBaseScripts, AScriptCharacterOverridesTheCharacterEvents)
{
    // Here the host is declared before the loop and so outlives it. The hero is an instance of a
    // class defined by the script, and that class has to last as long as the world that holds the
    // hero.
    FScriptHost Host;
    // The counters are UPROPERTY fields so that C++ can find them by name. Two overrides test
    // their argument as well as the call: ResetCamera counts when SkipCameraBlend is true, and the
    // input set-up counts when the component is not null. The two getters return values that no
    // native body would give by chance, the name Hero and a height of 321.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Hero"), TEXT("Hero.as"), R"(
        class AScriptHero : ARZ_CharacterBase
        {
            UPROPERTY() int PostInits = 0;
            UPROPERTY() int Restarts = 0;
            UPROPERTY() int CameraResets = 0;
            UPROPERTY() int InputSetups = 0;
            void ReceivePostInitializeComponents() override { PostInits += 1; }
            void ReceiveRestart() override { Restarts += 1; }
            void ResetCamera(bool SkipCameraBlend) override { if (SkipCameraBlend) CameraResets += 1; }
            void ReceiveSetupPlayerInputComponent(UEnhancedInputComponent@ PlayerInputComponent) override
            {
                if (PlayerInputComponent !is null) InputSetups += 1;
            }
            FText ReceiveGetSpeakerName() const override { return FText("Hero"); }
            FTransform GetDialogueViewTransform() const override
            {
                FVector Eye;
                Eye.Z = 321.0;
                FTransform View;
                View.Translation = Eye;
                return View;
            }
        }
    )"));
    // The script class has no C++ type, so it is looked up by its script name. Null means the
    // class was not created, and nothing below could be spawned.
    UClass* HeroClass = Host.FindScriptClass(TEXT("AScriptHero"));
    ASSERT_NE(HeroClass, nullptr);

    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = ACharacterBaseScriptTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    // The native base serves as the static type while HeroClass decides what is built. Calls
    // through this pointer reach the script's overrides.
    ARZ_CharacterBase* Hero = Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(HeroClass, FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
    // Reads a counter from the hero through reflection, afresh on each call. A missing property or
    // a missing hero gives -1, which no counter can hold, so a misspelled name fails the
    // comparison instead of reading through null.
    const auto Count = [&](const TCHAR* Name) {
        const FIntProperty* Property = CastField<FIntProperty>(HeroClass->FindPropertyByName(Name));
        return Property && Hero ? *Property->ContainerPtrToValuePtr<int32>(Hero) : -1;
    };
    // A hero that did not spawn is recorded as a failure in the else branch and the test goes on,
    // so the native characters below are still checked.
    if (Hero)
    {
        // The test makes no call for this one. Spawning already ran the component initialization,
        // and it must have reached the script exactly once.
        EXPECT_EQ(Count(TEXT("PostInits")), 1);
        // The native Restart has to forward to the script's ReceiveRestart.
        Hero->Restart();
        EXPECT_EQ(Count(TEXT("Restarts")), 1);
        // Two calls but one count: true raises the counter to 1 and false leaves it there. This
        // shows that the argument arrives unchanged.
        Hero->ResetCamera(true);
        Hero->ResetCamera(false);
        EXPECT_EQ(Count(TEXT("CameraResets")), 1);
        // Null goes in, yet the script counts a set-up only when it is given a component. The
        // expected 1 therefore means the hook receives a real enhanced input component even here.
        Hero->SetupPlayerInputComponent(nullptr);
        EXPECT_EQ(Count(TEXT("InputSetups")), 1);
        // The script moved only Z, to 321, far from the spawn height of 100, so the native body
        // cannot have answered.
        EXPECT_DOUBLE_EQ(Hero->GetDialogueViewTransform().GetTranslation().Z, 321.0);
        EXPECT_EQ(Hero->ReceiveGetSpeakerName().ToString(), FString(TEXT("Hero")));
    }
    else
    {
        ADD_FAILURE() << "the script character did not spawn";
    }
    // A native character keeps the native bodies: its root's transform.
    ARZ_CharacterBase* Plain = Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 50.0), FRotator::ZeroRotator);
    ASSERT_NE(Plain, nullptr);
    // Compared with the actor's present height and not with the 50 it was spawned at, so the check
    // is about the two agreeing and not about where the spawn put it.
    EXPECT_DOUBLE_EQ(Plain->GetDialogueViewTransform().GetTranslation().Z, Plain->GetActorLocation().Z);
    // This character has no script override and no identity component, so there is nothing to take
    // a name from and the text is empty.
    EXPECT_TRUE(Plain->ReceiveGetSpeakerName().IsEmpty());
    // The native speaker's name is its attached identity's.
    auto* Speaker = Loop.GetWorld()->SpawnActor<ACharacterBaseScriptTestSpeaker>(ACharacterBaseScriptTestSpeaker::StaticClass(), FVector(0.0, 300.0, 50.0),
                                                                                  FRotator::ZeroRotator);
    ASSERT_NE(Speaker, nullptr);
    ASSERT_NE(Speaker->Identity, nullptr);
    // An identity component alone gives no name. The name has to come from runtime data, which is
    // attached next.
    EXPECT_TRUE(Speaker->ReceiveGetSpeakerName().IsEmpty());
    // The runtime data holds the display name. It is stored on the component and then told which
    // actor is its avatar. Nothing is checked between these two steps, so the test does not say
    // whether one of them alone would be enough.
    URZ_TovelkIdentityRuntimeData* Bramble = NewObject<URZ_TovelkIdentityRuntimeData>(Speaker);
    Bramble->TovelkDisplayName = FText::FromString(TEXT("Bramble"));
    Speaker->Identity->IdentityRuntime = Bramble;
    Bramble->SetCurrentAvatar(Speaker);
    EXPECT_EQ(Speaker->ReceiveGetSpeakerName().ToString(), FString(TEXT("Bramble")));
    Loop.Exit();
}

// A script's watcher, bound to a character's player-state announcement, hears the possessing
// controller's player state and then none when the controller lets go.
TEST(CharacterBaseScripts, AScriptHearsTheCharactersPlayerStateChange)
{
    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = ACharacterBaseScriptTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    UWorld* World = Loop.GetWorld();
    ARZ_CharacterBase* Gnome = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
    AController* Controller = World->SpawnActor<APlayerController>();
    ASSERT_NE(Gnome, nullptr);
    ASSERT_NE(Controller, nullptr);
    // The player state must exist before Possess below, because that is the state the announcement
    // should carry.
    Controller->InitPlayerState();
    APlayerState* State = Controller->GetPlayerState<APlayerState>();
    ASSERT_NE(State, nullptr);
    // The script compares the announced pawn with this pointer, so it has to stay set until the
    // last announcement has been heard.
    UCharacterBaseScriptTestLibrary::Character = Gnome;
    {
        // The watcher's class and its StateChanged function live in this host, so both
        // announcements are raised inside the block.
        FScriptHost Host;
        // StateChanged takes the same two arguments that OnPlayerStateChange announces. Heard
        // counts calls, WithState counts those with a player state, and FromGnome counts those
        // whose pawn is the very same object as the library's character. Binding is by function
        // name, so StateChanged must be spelled alike in the class and in Watch.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("StateWatch"), TEXT("StateWatch.as"), R"(
            class UStateWatcher : UObject
            {
                UPROPERTY() int Heard = 0;
                UPROPERTY() int WithState = 0;
                UPROPERTY() int FromGnome = 0;
                void StateChanged(APawn@ InPawn, APlayerState@ InNewPlayerState)
                {
                    Heard += 1;
                    if (InNewPlayerState !is null) WithState += 1;
                    if (InPawn is CharacterBaseScriptTestLibrary::GetCharacter()) FromGnome += 1;
                }
            }
            void Watch(UObject@ Watcher)
            {
                CharacterBaseScriptTestLibrary::GetCharacter().OnPlayerStateChange.AddUFunction(Watcher, FName("StateChanged"));
            }
        )"));
        UClass* WatcherClass = Host.FindScriptClass(TEXT("UStateWatcher"));
        ASSERT_NE(WatcherClass, nullptr);
        // Built as a plain UObject of the script class, since C++ has no type for it. The counters
        // are reached through reflection.
        UObject* Watcher = NewObject<UObject>(World, WatcherClass);
        // Binding comes before Possess. If it came later the first announcement would be missed,
        // and Heard would be 1 at the end instead of 2.
        const bool bWatching = RunScriptFunction(Host, TEXT("StateWatch"), "void Watch(UObject@)", {Watcher});
        ASSERT_TRUE(bWatching);
        // The same reading by name as in the test above. A property that cannot be found gives -1
        // and so matches none of the expected counts.
        const auto Count = [&](const TCHAR* Name) {
            const FIntProperty* Property = CastField<FIntProperty>(WatcherClass->FindPropertyByName(Name));
            return Property ? *Property->ContainerPtrToValuePtr<int32>(Watcher) : -1;
        };

        // First announcement: the pawn is the gnome and the state is the controller's, so all
        // three counters go from 0 to 1.
        Controller->Possess(Gnome);
        EXPECT_EQ(Gnome->GetPlayerState(), State);
        EXPECT_EQ(Count(TEXT("Heard")), 1);
        EXPECT_EQ(Count(TEXT("WithState")), 1);
        EXPECT_EQ(Count(TEXT("FromGnome")), 1);
        // Second announcement: the pawn is still named but its state is now null. Heard and
        // FromGnome go to 2 while WithState stays at 1.
        Controller->UnPossess();
        EXPECT_EQ(Count(TEXT("Heard")), 2);
        EXPECT_EQ(Count(TEXT("WithState")), 1) << "the second announcement has no player state";
        EXPECT_EQ(Count(TEXT("FromGnome")), 2);
    }
    // The announcements are over, so the library lets go of the gnome before the world is shut
    // down.
    UCharacterBaseScriptTestLibrary::Character = nullptr;
    Loop.Exit();
}

TEST(CharacterBaseScripts, EveryNameTheCharacterPiecesGiveScriptsIsReachable)
{
    // The third field of an entry says what a script must be able to do with the name: assign or
    // read a property, bind an event, override a function or call it. The names that fail come
    // back as a list, so comparing with an empty array checks the whole table at once. A new
    // script-facing name has to be added to the table to be covered.
    EXPECT_EQ(FindNamesScriptsCannotReach(CharacterNames), TArray<FString>());
}
