/*
 * Checks two library functions that behaviour code calls with an AI controller: one creates an AI
 * task of a requested class, the other reads where the controller's current path ends. The fixture
 * adds a spawned controller to the game world of its base class, and the tests call the static
 * functions directly. Refusals show up as a null task, or as false with the output left alone.
 */
#include "AI/AITask.h"
#include "AI/PathFollowingComponent.h"
#include "AIController.h"
#include "Engine/World.h"
#include "AISystem/TarnwickAIFunctionLibrary.h"
#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

class UTwMoveAlongTask : public UAITask
{
    DECLARE_CLASS(UTwMoveAlongTask, UAITask)
};

class UTwAbstractAITask : public UAITask
{
    DECLARE_CLASS(UTwAbstractAITask, UAITask)
};

IMPLEMENT_CLASS(UTwMoveAlongTask);
// The abstract flag makes this a class that derives from the task class and still cannot be
// instantiated, which is a different refusal from a class of the wrong type.
IMPLEMENT_CLASS(UTwAbstractAITask).Abstract();

namespace
{
class FAITaskLibrary : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Controller, nullptr);
    }

    AAIController* Controller = nullptr;
};

TEST_F(FAITaskLibrary, CreatesTheRequestedTaskClassAsAHighPriorityTaskOfTheController)
{
    struct FCase
    {
        const char* Name;
        UClass* TaskType;
        UClass* Expected; // nullptr: no task
    };
    const FCase Cases[] = {
        {"no class named: the base task", nullptr, UAITask::StaticClass()},
        {"the base task", UAITask::StaticClass(), UAITask::StaticClass()},
        {"a task subclass", UTwMoveAlongTask::StaticClass(), UTwMoveAlongTask::StaticClass()},
        {"not a task class", UObject::StaticClass(), nullptr},
        {"an abstract task class", UTwAbstractAITask::StaticClass(), nullptr},
    };
    for (const FCase& Case : Cases)
    {
        UAITask* Task = UTarnwickAIFunctionLibrary::CreateAITask(Case.TaskType, Controller, FName(TEXT("Wander")));
        if (!Case.Expected)
        {
            EXPECT_EQ(Task, nullptr) << Case.Name;
            continue;
        }
        // A fatal assertion, since the lines below dereference the task; a failure here ends the
        // whole test and skips the remaining rows.
        ASSERT_NE(Task, nullptr) << Case.Name;
        EXPECT_EQ(Task->GetClass(), Case.Expected) << Case.Name;
        EXPECT_EQ(Task->GetOuter(), GetTransientPackage()) << Case.Name;
        EXPECT_EQ(Task->GetInstanceName(), FName(TEXT("Wander"))) << Case.Name;
        EXPECT_EQ(Task->GetPriority(), 192) << Case.Name;
        EXPECT_EQ(Task->GetAIController(), Controller) << Case.Name;
        EXPECT_EQ(Task->GetOwnerActor(), Controller) << Case.Name;
    }

    EXPECT_EQ(UTarnwickAIFunctionLibrary::CreateAITask(UTwMoveAlongTask::StaticClass(), nullptr, FName(TEXT("Wander"))), nullptr);
    // Destroyed but not yet collected, so the pointer is still non-null; the function has to look
    // at the actor's state and not just compare with null.
    Controller->Destroy();
    EXPECT_EQ(UTarnwickAIFunctionLibrary::CreateAITask(nullptr, Controller, FName(TEXT("Wander"))), nullptr) << "a destroyed controller";
}

TEST_F(FAITaskLibrary, PathEndPointIsTheLastPointOfTheCurrentPath)
{
    const FVector Untouched(1.0, 2.0, 3.0);
    FVector EndPoint = Untouched;
    EXPECT_FALSE(UTarnwickAIFunctionLibrary::GetAIPathEndPoint(nullptr, EndPoint));
    EXPECT_FALSE(UTarnwickAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint)) << "no current path";
    // Neither refusal wrote to the output, so a caller keeps whatever it passed in.
    EXPECT_EQ(EndPoint, Untouched);

    ASSERT_NE(Controller->GetPathFollowingComponent(), nullptr);
    TSharedPtr<FNavigationPath> Path = MakeShared<FNavigationPath>();
    Path->PathPoints = {{FVector(0.0, 0.0, 0.0)}, {FVector(100.0, 0.0, 0.0)}, {FVector(100.0, 250.0, 10.0)}};
    Controller->GetPathFollowingComponent()->SetPath(Path);
    EXPECT_TRUE(UTarnwickAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint));
    EXPECT_EQ(EndPoint, FVector(100.0, 250.0, 10.0));

    // The component shares this path object, so emptying it here changes the current path without
    // another SetPath. The call still returns true, because a path exists, and the caller has to
    // check the location itself.
    Path->PathPoints.Reset();
    EXPECT_TRUE(UTarnwickAIFunctionLibrary::GetAIPathEndPoint(Controller, EndPoint));
    EXPECT_EQ(EndPoint, FAISystem::InvalidLocation) << "a path without points ends nowhere";
}
}
