/*
 * Runs a node's element once, without a world, for tests that only need settings, input data and
 * outputs. Objects made through Keep, MakeSettings and MakeData are rooted so that garbage
 * collection leaves them alone, and TearDown unroots and collects them. Run stores its context in
 * the fixture, where it stays until the next Run or the end of the test.
 */
#pragma once

#include "PCGContext.h"
#include "PCGData.h"
#include "PCGSettings.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <initializer_list>

inline FPCGPoint PCGTestPointAt(double X, double Y, double Z)
{
    FPCGPoint Point;
    Point.Transform.SetLocation(FVector(X, Y, Z));
    return Point;
}

inline TArray<FPCGPoint> PCGTestPointsAt(std::initializer_list<FVector> Locations)
{
    TArray<FPCGPoint> Points;
    for (const FVector& Location : Locations) Points.Add(PCGTestPointAt(Location.X, Location.Y, Location.Z));
    return Points;
}

// Runs a game node's element once over given inputs, without a world; what a test makes stays
// alive until it ends.
class FPCGNodeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The context points at the kept objects, so it goes first, while they are still alive.
        Context.reset();
        for (UObject* Object : Kept) Object->RemoveFromRoot();
        Kept.Reset();
        CollectGarbage();
    }

    // Takes each object once: TearDown walks the list and unroots every entry. Returns the same
    // pointer so that it can wrap a NewObject call.
    template <typename T>
    T* Keep(T* Object)
    {
        Object->AddToRoot();
        Kept.Add(Object);
        return Object;
    }

    template <typename T>
    T* MakeSettings()
    {
        return Keep(NewObject<T>(GetTransientPackage()));
    }

    UPCGPointData* MakeData(const TArray<FPCGPoint>& Points)
    {
        UPCGPointData* Data = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
        Data->SetPoints(Points);
        return Data;
    }

    // The output items on OutputPin after one execution (which must finish in one call).
    TArray<FPCGTaggedData> Run(UPCGSettings* Settings, const TArray<TPair<FName, const UPCGData*>>& Inputs, FName OutputPin)
    {
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        for (const TPair<FName, const UPCGData*>& Input : Inputs) Context->InputData.Add(Input.Value, Input.Key);
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        // The total must equal the count on the wanted pin, so a stray output on another pin fails
        // here instead of being dropped by the filter below.
        EXPECT_EQ(Context->OutputData.TaggedData.Num(), Context->OutputData.GetInputsByPin(OutputPin).Num()) << "outputs on another pin";
        return Context->OutputData.GetInputsByPin(OutputPin);
    }

    TArray<UObject*> Kept;
    TUniquePtr<FPCGContext> Context;
};
