#pragma once

#include "Containers/ArrayView.h"
#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtrTemplates.h"

// The per-world significance manager: every frame the game hands it the view points of its players
// (Update), and it rates each registered object by its own function against those view points; the
// object's significance is the best rating over all view points (0 without any). Game worlds only.
// Game thread only.
class USignificanceManager : public UWorldSubsystem
{
    DECLARE_CLASS(USignificanceManager, UWorldSubsystem)

public:
    // Rates one object from one view point; higher is more significant.
    using FSignificanceFunction = TFunction<float(const UObject& Object, const FTransform& Viewpoint)>;

    USignificanceManager() = default;

    // The manager of that world, or null (none outside game worlds).
    static USignificanceManager* Get(const UWorld* World);

    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Deinitialize() override;

    // Registers the object under Tag, rated by Function from the next Update on; registering it again
    // replaces its tag and function. An object without a function is refused.
    void RegisterObject(UObject* Object, FName Tag, FSignificanceFunction Function);
    void UnregisterObject(const UObject* Object);
    bool IsRegistered(const UObject* Object) const;
    // The object's significance at the last Update; 0 when it is not registered or was not rated yet.
    float GetSignificance(const UObject* Object) const;
    // The registered objects of a tag, in registration order.
    TArray<UObject*> GetObjects(FName Tag) const;

    // Takes the frame's view points and rates every registered object against them; objects that are
    // gone are dropped.
    virtual void Update(TArrayView<const FTransform> Viewpoints);
    // The view points of the last Update, in the order given.
    const TArray<FTransform>& GetViewpoints() const { return Viewpoints; }
    // How many times Update ran.
    int32 GetUpdateCount() const { return UpdateCount; }

private:
    struct FManagedObject
    {
        TWeakObjectPtr<UObject> Object;
        FName Tag;
        FSignificanceFunction Function;
        float Significance = 0.0f;
    };
    FManagedObject* Find(const UObject* Object);
    const FManagedObject* Find(const UObject* Object) const;

    TArray<FManagedObject> Objects;
    TArray<FTransform> Viewpoints;
    int32 UpdateCount = 0;
};
