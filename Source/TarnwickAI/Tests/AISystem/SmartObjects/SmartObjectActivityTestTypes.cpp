/*
 * Builds the benches, activities, floor and navigation that the smart-object tests put in a world.
 * Each bench constructor makes its smart-object component the root, so the bench's transform is
 * the component's. Activity gives each definition a package of its own and hands the new object to
 * Configure, which sets the tag, the slot filter and the user capsule. Configure and
 * UTwValidationFilter use the same capsule numbers and must change together.
 */
#include "SmartObjectActivityTestTypes.h"

#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

ATwActivityBench::ATwActivityBench()
{
    SmartObject = CreateDefaultSubobject<URZ_SmartObjectComponent>(TEXT("SmartObject"));
    SmartObject->SetIsReplicatedByDefault(true);
    RootComponent = SmartObject.Get();
    bReplicates = true;
}
IMPLEMENT_CLASS(ATwActivityBench).Property("SmartObject", &ThisClass::SmartObject);

IMPLEMENT_CLASS(UTwActiveSmartObject);

ATwActiveBench::ATwActiveBench()
{
    SmartObject = CreateDefaultSubobject<UTwActiveSmartObject>(TEXT("SmartObject"));
    RootComponent = SmartObject.Get();
}
IMPLEMENT_CLASS(ATwActiveBench).Property("SmartObject", &ThisClass::SmartObject);

IMPLEMENT_CLASS(UTwActivity);

ATwBlock::ATwBlock()
{
    Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
    RootComponent = Box.Get();
}
IMPLEMENT_CLASS(ATwBlock).Property("Box", &ThisClass::Box);

bool ATwPlaneNavigation::ProjectPoint(const FVector& Point, FVector& OutLocation, const FVector& Extent, UClass*, const AActor*) const
{
    // Counted before the checks, so refused points count as well.
    ++Projections;
    // Only Z of Extent is used. With Extent.Z 100, the point (60, 0, 80) lands on (60, 0, 0), but
    // with Hole at 50 it is refused and OutLocation stays untouched.
    if (std::abs(Point.X) > 1000.0 || std::abs(Point.Y) > 1000.0 || std::abs(Point.Z) > Extent.Z || Point.X > Hole) return false;
    OutLocation = FVector(Point.X, Point.Y, 0.0);
    return true;
}
IMPLEMENT_CLASS(ATwPlaneNavigation);

UTwValidationFilter::UTwValidationFilter()
{
    EntryParameters.UserCapsule = FSmartObjectUserCapsuleParams{20.0f, 80.0f, 20.0f};
    EntryParameters.SearchExtents = FVector(50.0, 50.0, 100.0);
}
IMPLEMENT_CLASS(UTwValidationFilter);

namespace ActivityTest
{
FGameplayTag Tag(const char* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    // The tag was added just above, so the lookup needs no tag table.
    return FGameplayTag::RequestGameplayTag(FName(Name), false);
}

// Made as a loaded content asset would be, so that peers name it by its path.
UTwActivity* Activity(const char* TagName)
{
    // Kept across tests, so package names never repeat within one run.
    static int32 Made = 0;
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/Tests/Activities/Activity%d"), ++Made));
    Package->SetFlags(RF_WasLoaded);
    UTwActivity* Activity = NewObject<UTwActivity>(Package, FName(TEXT("Activity")));
    Activity->SetFlags(RF_WasLoaded);
    return Configure(Activity, TagName);
}
}

namespace ActivityTest
{
UTwActivity* Configure(UTwActivity* Made, const char* TagName)
{
    Made->ActivityTag = Tag(TagName);
    Made->SmartObjectSlotValidationFilter = UTwValidationFilter::StaticClass();
    Made->SmartObjectUserCapsuleParams = FSmartObjectUserCapsuleParams{20.0f, 80.0f, 20.0f};
    return Made;
}
}
