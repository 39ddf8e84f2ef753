#pragma once

// What the smart-object activity tests share: a bench with the game's smart-object component, an
// activity class, a flat floor, and navigation that projects onto it.
#include "AI/NavigationData.h"
#include "AISystem/SmartObjects/RZ_SmartObjectActivityDefinition.h"
#include "AISystem/SmartObjects/RZ_SmartObjectComponent.h"
#include "Components/BoxComponent.h"
#include "GameFramework/Actor.h"
#include "GameplayTagsManager.h"
#include "SmartObjectSlotValidationFilter.h"

class ATwActivityBench : public AActor
{
    DECLARE_CLASS(ATwActivityBench, AActor)

public:
    ATwActivityBench();
    TObjectPtr<URZ_SmartObjectComponent> SmartObject;
};

// Owner activity answered by the test.
class UTwActiveSmartObject : public URZ_SmartObjectComponent
{
    DECLARE_CLASS(UTwActiveSmartObject, URZ_SmartObjectComponent)

public:
    bool GetIsOwnerActive_Implementation() override { return true; }
};

class ATwActiveBench : public AActor
{
    DECLARE_CLASS(ATwActiveBench, AActor)

public:
    ATwActiveBench();
    TObjectPtr<UTwActiveSmartObject> SmartObject;
};

class UTwActivity : public URZ_SmartObjectActivityDefinition
{
    DECLARE_CLASS(UTwActivity, URZ_SmartObjectActivityDefinition)

public:
    UTwActivity() = default;
};

// A box that blocks everything: the floor or an obstacle.
class ATwBlock : public AActor
{
    DECLARE_CLASS(ATwBlock, AActor)

public:
    ATwBlock();
    TObjectPtr<UBoxComponent> Box;
};

// Walkable everywhere on the plane z = 0 within 1000 of the origin, except where x > Hole.
class ATwPlaneNavigation : public ANavigationData
{
    DECLARE_CLASS(ATwPlaneNavigation, ANavigationData)

public:
    bool ProjectPoint(const FVector& Point, FVector& OutLocation, const FVector& Extent, UClass* FilterClass, const AActor* Querier) const override;
    double Hole = 1.0e9;
    mutable int32 Projections = 0;
};

class UTwValidationFilter : public USmartObjectSlotValidationFilter
{
    DECLARE_CLASS(UTwValidationFilter, USmartObjectSlotValidationFilter)

public:
    UTwValidationFilter();
};

namespace ActivityTest
{
FGameplayTag Tag(const char* Name);
UTwActivity* Configure(UTwActivity* Made, const char* TagName);
UTwActivity* Activity(const char* TagName);
}
