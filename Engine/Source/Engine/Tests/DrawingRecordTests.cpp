/*
 * Checks the state that drawing reads, without drawing: material parameters and slots, montage
 * plays, camera fades and the end of a spring arm. Most tests use bare objects without a world and
 * pass time by hand through calls such as Update and UpdateAnimation, so the expected numbers
 * follow from those steps alone. The spring arm has to trace against collision, so its test runs
 * in a world with two small actor classes, one carrying the arm and one blocking it.
 */
#include "Animation/AnimInstance.h"
#include "Animation/AnimMontage.h"
#include "Camera/CameraFade.h"
#include "Components/BoxComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "GameFramework/SpringArmComponent.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

#include <gtest/gtest.h>

// An actor with a spring arm at its root, and a box to block the arm.
class ASpringArmTestActor : public AActor
{
    DECLARE_CLASS(ASpringArmTestActor, AActor)

public:
    ASpringArmTestActor()
    {
        // With the arm as root, the actor's spawn location is also the arm's origin.
        Arm = CreateDefaultSubobject<USpringArmComponent>(TEXT("Arm"));
        RootComponent = Arm.Get();
    }
    TObjectPtr<USpringArmComponent> Arm;
};
IMPLEMENT_CLASS(ASpringArmTestActor)
    .Property("Arm", &ThisClass::Arm, CPF_None);

// A blocking box centred on the spawn location, because the box is the root. The test sets its
// extent after spawning.
class ADrawingTestWall : public AActor
{
    DECLARE_CLASS(ADrawingTestWall, AActor)

public:
    ADrawingTestWall()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ADrawingTestWall)
    .Property("Box", &ThisClass::Box, CPF_None);

TEST(DrawingRecords, MaterialInstanceRecordsParametersOverItsParent)
{
    UMaterial* Base = NewObject<UMaterial>();
    // Without a parent there is nothing to build on, so the result is null rather than an empty
    // instance.
    EXPECT_EQ(UMaterialInstanceDynamic::Create(nullptr, nullptr), nullptr);
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Base, nullptr);
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->GetBaseMaterial(), Base);
    Instance->SetScalarParameterValue(TEXT("Opacity"), 0.25f);
    // Writing the same name again replaces the value, so 0.5 is read back below.
    Instance->SetScalarParameterValue(TEXT("Opacity"), 0.5f);
    Instance->SetVectorParameterValue(TEXT("Tint"), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("Opacity")), 0.5f);
    // The second argument is what a name without a value gives back.
    EXPECT_EQ(Instance->K2_GetScalarParameterValue(TEXT("Missing"), 7.0f), 7.0f);
    EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("Tint")).R, 1.0f);
    Instance->ClearParameterValues();
    EXPECT_FALSE(Instance->HasScalarParameterValue(TEXT("Opacity")));
}

TEST(DrawingRecords, SkeletalMeshSlotsFallBackToTheMeshMaterials)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    UMaterial* Skin = NewObject<UMaterial>();
    UMaterial* Cloth = NewObject<UMaterial>();
    UMaterial* Override = NewObject<UMaterial>();
    Mesh->Materials = {Skin, Cloth};
    USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>();
    Component->SetSkeletalMesh(Mesh);
    // Storing index 1 makes the override list two long with an empty entry 0, and an empty entry
    // lets the mesh's material through. Index 2 is past both lists and gives null.
    Component->SetMaterial(1, Override);
    EXPECT_EQ(Component->GetMaterial(0), Skin);
    EXPECT_EQ(Component->GetMaterial(1), Override);
    EXPECT_EQ(Component->GetMaterial(2), nullptr);
    EXPECT_EQ(Component->GetNumMaterials(), 2);
    Component->SetMaterial(-1, Override);
    // Still two entries: the negative index was ignored and did not grow the list.
    EXPECT_EQ(Component->GetOverrideMaterials().Num(), 2);
}

TEST(DrawingRecords, MontagePlaysAdvanceEndAndInterrupt)
{
    USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>();
    // Setting the class creates the instance at once, so no world or tick is needed before asking
    // for it.
    Component->SetAnimInstanceClass(UAnimInstance::StaticClass());
    UAnimInstance* Anim = Component->GetAnimInstance();
    ASSERT_NE(Anim, nullptr);
    EXPECT_EQ(Anim->GetOwningComponent(), Component);
    UAnimMontage* Wave = NewObject<UAnimMontage>();
    Wave->SequenceLength = 1.0f;
    UAnimMontage* Jump = NewObject<UAnimMontage>();

    // A play returns the time it will take: 1.0 long at rate 2.0 gives 0.5 seconds. A null montage
    // or a zero rate returns 0 and leaves no record, which the count of three further down depends
    // on.
    EXPECT_EQ(Anim->Montage_Play(nullptr), 0.0f);
    EXPECT_EQ(Anim->Montage_Play(Wave, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Anim->Montage_Play(Wave, 2.0f), 0.5f);
    // 0.2 seconds at rate 2.0 moves the position to 0.4.
    Anim->UpdateAnimation(0.2f);
    EXPECT_FLOAT_EQ(Anim->Montage_GetPosition(Wave), 0.4f);
    EXPECT_TRUE(Anim->Montage_IsPlaying(Wave));
    // Another 0.4 seconds would reach 0.4 + 0.8 = 1.2, so the position stops at the length, 1.0.
    // The ended play stays on record and can still be asked for its position.
    Anim->UpdateAnimation(0.4f);
    EXPECT_FALSE(Anim->Montage_IsPlaying(Wave));
    EXPECT_FLOAT_EQ(Anim->Montage_GetPosition(Wave), 1.0f);

    Anim->Montage_Play(Wave);
    Anim->Montage_Play(Jump);
    // The records are the finished Wave, the second Wave and Jump. Index 1 is the second Wave,
    // which was still running when Jump took over.
    ASSERT_EQ(Anim->GetMontagePlays().Num(), 3);
    EXPECT_TRUE(Anim->GetMontagePlays()[1].bInterrupted);
    EXPECT_EQ(Anim->GetCurrentActiveMontage(), Jump);
    // Nothing counts as playing straight after the stop, although a blend-out time is passed and
    // no update has run.
    Anim->Montage_Stop(0.1f);
    EXPECT_FALSE(Anim->IsAnyMontagePlaying());
}

TEST(DrawingRecords, CameraFadeAnimatesHoldsOrEnds)
{
    FCameraFade Fade;
    // Fades from 0 to 1 over 2 seconds, and the last argument holds the end value. After 0.5
    // seconds a quarter is done: amount 0.25 with 1.5 seconds left.
    Fade.StartCameraFade(0.0f, 1.0f, 2.0f, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    Fade.Update(0.5f);
    EXPECT_FLOAT_EQ(Fade.FadeAmount, 0.25f);
    EXPECT_FLOAT_EQ(Fade.FadeTimeRemaining, 1.5f);
    // Longer than the 1.5 seconds left: the amount stops at 1.0 instead of running on to 1.25.
    Fade.Update(2.0f);
    EXPECT_FLOAT_EQ(Fade.FadeAmount, 1.0f);
    EXPECT_TRUE(Fade.bEnableFading) << "held when finished";

    // The same without holding: an update that lands exactly on the end finishes the fade and
    // switches fading off.
    Fade.StartCameraFade(1.0f, 0.0f, 1.0f, FLinearColor(), false, false);
    Fade.Update(1.0f);
    EXPECT_FLOAT_EQ(Fade.FadeAmount, 0.0f);
    EXPECT_FALSE(Fade.bEnableFading);

    // A manual fade enables fading but not the animation over time, so it is ended by hand;
    // stopping also sets the amount back to 0.
    Fade.SetManualCameraFade(1.0f, FLinearColor(), true);
    EXPECT_TRUE(Fade.bEnableFading);
    EXPECT_FALSE(Fade.bAutoAnimateFade);
    Fade.StopCameraFade();
    EXPECT_FALSE(Fade.bEnableFading);
    EXPECT_EQ(Fade.FadeAmount, 0.0f);
}

class FSpringArmTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the world is made; World is ready for the test body
        // after that.
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
};

TEST_F(FSpringArmTest, ArmEndsBehindItsOriginAndIsPulledInByAWall)
{
    ASpringArmTestActor* Actor = World->SpawnActor<ASpringArmTestActor>(ASpringArmTestActor::StaticClass(), FVector(0.0, 0.0, 500.0),
                                                                         FRotator::ZeroRotator);
    USpringArmComponent* Arm = Actor->Arm;
    Arm->TargetArmLength = 300.0f;
    Arm->SocketOffset = FVector(0.0, 0.0, 20.0);
    // The arguments after the trace turn off location and rotation lag, so one call puts the arm
    // at its final place. With no rotation the arm runs back along X: (0, 0, 500) less 300 in X,
    // plus the socket's 20 in Z, is (-300, 0, 520).
    Arm->UpdateDesiredArmLocation(true, false, false, 1.0f / 30.0f);
    EXPECT_TRUE(Arm->GetSocketTransform().GetLocation().Equals(FVector(-300.0, 0.0, 520.0), 1e-3))
        << *Arm->GetSocketTransform().GetLocation().ToString();
    EXPECT_FALSE(Arm->IsCollisionFixApplied());

    // A wall 100 behind the origin: the camera stops with the probe's radius in front of it.
    ADrawingTestWall* Wall = World->SpawnActor<ADrawingTestWall>(ADrawingTestWall::StaticClass(), FVector(-150.0, 0.0, 500.0), FRotator::ZeroRotator);
    // Centred at X = -150 with a half size of 50, the wall covers -200 to -100. Its near face is
    // at -100, between the origin and the arm's full length.
    Wall->Box->SetBoxExtent(FVector(50.0, 500.0, 500.0));
    // Without the socket offset the unblocked end is (-300, 0, 500), the value expected of the
    // unfixed position below.
    Arm->SocketOffset = FVector::ZeroVector;
    Arm->UpdateDesiredArmLocation(true, false, false, 1.0f / 30.0f);
    EXPECT_TRUE(Arm->IsCollisionFixApplied());
    EXPECT_NEAR(Arm->GetSocketTransform().GetLocation().X, -100.0 + Arm->ProbeSize, 0.01);
    // The place the camera would have had without the wall is kept beside the corrected one.
    EXPECT_TRUE(Arm->GetUnfixedCameraPosition().Equals(FVector(-300.0, 0.0, 500.0), 1e-3));

    // Without the trace the wall is ignored.
    Arm->UpdateDesiredArmLocation(false, false, false, 1.0f / 30.0f);
    EXPECT_NEAR(Arm->GetSocketTransform().GetLocation().X, -300.0, 1e-3);
}

TEST(DrawingRecords, StaticMeshSlotsFallBackToTheMeshMaterials)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    UMaterial* Stone = NewObject<UMaterial>();
    UMaterial* Moss = NewObject<UMaterial>();
    UMaterial* Override = NewObject<UMaterial>();
    for (UMaterial* Material : {Stone, Moss})
    {
        // The returned reference is used before the next add, which may move the array's elements.
        FStaticMaterial& Slot = Mesh->StaticMaterials.AddDefaulted_GetRef();
        Slot.MaterialInterface = Material;
    }
    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>();
    // Slots come from the mesh, so a component without mesh or overrides has none.
    EXPECT_EQ(Component->GetNumMaterials(), 0);
    Component->SetStaticMesh(Mesh);
    Component->SetMaterial(1, Override);
    EXPECT_EQ(Component->GetMaterial(0), Stone);
    EXPECT_EQ(Component->GetMaterial(1), Override);
    EXPECT_EQ(Component->GetMaterial(2), nullptr);
    EXPECT_EQ(Component->GetNumMaterials(), 2);
    // An override past the mesh's slots adds a slot.
    Component->SetMaterial(3, Override);
    // Index 3 needs four slots. Slot 2 lies between the mesh's two and the override, has a
    // material from neither, and gives null.
    EXPECT_EQ(Component->GetNumMaterials(), 4);
    EXPECT_EQ(Component->GetMaterial(2), nullptr);
}

TEST(DrawingRecords, MaterialInstancesAreNamedAfterTheirParentAndExposeItsParameters)
{
    // Any object can be the outer; the component is here just to own the instances.
    UObject* Outer = NewObject<UStaticMeshComponent>();
    UMaterial* Base = NewObject<UMaterial>(GetTransientPackage(), FName(TEXT("M_Stone")));
    Base->ScalarParameterDefaults.Add(FName(TEXT("Wetness")), 0.25f);
    UMaterialInstanceDynamic* First = UMaterialInstanceDynamic::Create(Base, Outer);
    // Parent and outer are the same as before, yet the name must differ, because object names are
    // unique within an outer. A name passed by the caller, as with "Given" below, is used as it
    // is.
    UMaterialInstanceDynamic* Second = UMaterialInstanceDynamic::Create(Base, Outer);
    ASSERT_TRUE(First && Second);
    EXPECT_TRUE(First->GetName().StartsWith(TEXT("MID_M_Stone"))) << TCHAR_TO_UTF8(*First->GetName());
    EXPECT_NE(First->GetFName(), Second->GetFName());
    EXPECT_EQ(First->GetOuter(), Outer);
    EXPECT_EQ(UMaterialInstanceDynamic::Create(Base, Outer, FName(TEXT("Given")))->GetName(), TEXT("Given"));

    float Value = 0.0f;
    EXPECT_TRUE(Base->GetScalarParameterDefaultValue(FName(TEXT("Wetness")), Value));
    EXPECT_EQ(Value, 0.25f);
    // An instance exposes what its parent declares; a value set on it declares nothing.
    First->SetScalarParameterValue(FName(TEXT("Gloss")), 1.0f);
    // Cleared so that the 0.25 expected next must come from this call and not from the one on
    // Base.
    Value = 0.0f;
    EXPECT_TRUE(First->GetScalarParameterDefaultValue(FName(TEXT("Wetness")), Value));
    EXPECT_EQ(Value, 0.25f);
    EXPECT_FALSE(First->GetScalarParameterDefaultValue(FName(TEXT("Gloss")), Value));
    // The parent here is itself an instance, so the lookup has to climb two levels to reach Base's
    // default.
    UMaterialInstanceDynamic* OfInstance = UMaterialInstanceDynamic::Create(First, Outer);
    EXPECT_TRUE(OfInstance->GetScalarParameterDefaultValue(FName(TEXT("Wetness")), Value));
    EXPECT_FALSE(NewObject<UMaterial>()->GetScalarParameterDefaultValue(FName(TEXT("Wetness")), Value));
}
