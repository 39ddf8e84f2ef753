/*
 * Makes and edits PCG point sets: a grid source, per-point edits of density, position, attributes
 * and surface placement, and a gate that holds a graph until voxel terrain is ready. Settings
 * objects at the bottom create the elements, and the elements have no fields, so what a run needs
 * comes from the context passed to it. The editing elements hand a lambda to ForEachPointInput,
 * which fills an output array from an input and leaves the input's points unchanged. Randomness
 * comes from mixing the context seed with the seed stored in a point, so the seeds set by the grid
 * steer the later noise and offset steps.
 */
#include "Elements/PCGBasicElements.h"

#include "Elements/PCGPointInputs.h"
#include "Math/RandomStream.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelSubsystem.h"
#include "VoxelWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
using PCGPointInputs::ForEachPointInput;

// Lays points on a flat lattice whose nodes sit at whole multiples of the cell size from the world
// origin, not from the corner of the bounds. That is what lets separately generated areas agree on
// where points belong.
class FPCGCreatePointsGridElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGCreatePointsGridSettings* Settings = Context->GetInputSettings<UPCGCreatePointsGridSettings>();
        // Sizes below 1 are replaced by 1. This keeps the divisions below away from zero and stops
        // a tiny size from producing a huge number of points.
        const double Cell = Settings->CellSize >= 1.0f ? Settings->CellSize : 1.0;
        FBox Bounds = Context->GenerationBounds;
        // Without valid generation bounds, the grid covers a box centred on the origin that
        // reaches GridExtents to either side.
        if (!Bounds.IsValid) Bounds = FBox(-Settings->GridExtents, Settings->GridExtents);
        UPCGPointData* Output = Context->NewData<UPCGPointData>();
        TArray<FPCGPoint>& Points = Output->GetMutablePoints();
        // A world-aligned lattice over [Min, Max): neighbouring cells line up and share no point.
        const int64 MinX = static_cast<int64>(std::ceil(Bounds.Min.X / Cell));
        // The upper edge is excluded by taking the ceiling and stepping back one. With a cell of
        // 100 and X from -150 to 200, MinX is ceil(-1.5) = -1 and MaxX is ceil(2) - 1 = 1, giving
        // points at -100, 0 and 100. The point at 200 belongs to the neighbour that starts there.
        const int64 MaxX = static_cast<int64>(std::ceil(Bounds.Max.X / Cell)) - 1;
        const int64 MinY = static_cast<int64>(std::ceil(Bounds.Min.Y / Cell));
        const int64 MaxY = static_cast<int64>(std::ceil(Bounds.Max.Y / Cell)) - 1;
        // Bounds that lie between two lattice lines give an empty range: X from 10 to 90 with a
        // cell of 100 yields MinX 1 and MaxX 0. The loops then add nothing, and the test keeps an
        // empty or negative count out of Reserve.
        if (MaxX >= MinX && MaxY >= MinY) Points.Reserve(static_cast<int32>((MaxX - MinX + 1) * (MaxY - MinY + 1)));
        const FVector Extent(Settings->PointExtent, Settings->PointExtent, Settings->PointExtent);
        for (int64 X = MinX; X <= MaxX; ++X)
        {
            for (int64 Y = MinY; Y <= MaxY; ++Y)
            {
                FPCGPoint& Point = Points.AddDefaulted_GetRef();
                // X and Y are snapped to the lattice, but Z is simply the bottom of the bounds, so
                // the whole grid lies in one plane.
                const FVector Location(static_cast<double>(X) * Cell, static_cast<double>(Y) * Cell, Bounds.Min.Z);
                Point.Transform.SetLocation(Location);
                // The seed depends on the position and not on the loop index, so a lattice point
                // keeps its seed when the bounds grow or shift in X or Y.
                Point.Seed = PCGHelpers::ComputeSeedFromPosition(Location);
                Point.SetLocalBounds(FBox(-Extent, Extent));
            }
        }
        Context->OutputData.Add(Output, PCGPinConstants::DefaultOutputLabel());
        return true;
    }
};

// Overwrites the density of each point with a random value between DensityMin and DensityMax; the
// incoming density has no influence.
class FPCGDensityNoiseElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGDensityNoiseSettings* Settings = Context->GetInputSettings<UPCGDensityNoiseSettings>();
        const int32 Seed = Context->GetSeed();
        ForEachPointInput(Context, [&](const UPCGPointData& Input, TArray<FPCGPoint>& Out, UPCGPointData&)
                          {
                              // One pass: each point is changed as it is copied.
                              Out.Reserve(Input.GetNumPoints());
                              for (const FPCGPoint& Source : Input.GetPoints())
                              {
                                  FPCGPoint& Point = Out.Add_GetRef(Source);
                                  // A new stream per point makes the result independent of point
                                  // order and of which other points are present. Point.Seed itself
                                  // is not advanced, so another step that mixes the same two seeds
                                  // starts with the same random sequence.
                                  const FRandomStream Stream(PCGHelpers::ComputeSeed(Seed, Point.Seed));
                                  // Linear blend: with a minimum of 0.2, a maximum of 0.6 and a
                                  // draw of 0.5, the density is 0.2 + 0.4 * 0.5 = 0.4.
                                  Point.Density = Settings->DensityMin + (Settings->DensityMax - Settings->DensityMin) * Stream.FRand();
                              }
                          });
        return true;
    }
};

// Keeps the points whose density lies inside a range, or outside it when inverted. It counts first
// and copies second, so that an input that passes whole needs no copying.
class FPCGDensityFilterElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGDensityFilterSettings* Settings = Context->GetInputSettings<UPCGDensityFilterSettings>();
        auto Keeps = [Settings](const FPCGPoint& Point)
        {
            // Both bounds are inclusive, so a density equal to either one counts as inside. If
            // LowerBound exceeds UpperBound nothing is inside, and only the inverted filter keeps
            // points.
            const bool bInside = Point.Density >= Settings->LowerBound && Point.Density <= Settings->UpperBound;
            // The inequality acts as an exclusive or. With a range of 0.5 to 1, a density of 0.7
            // gives true != false, so it is kept; with inversion on it gives true != true, so it
            // is dropped.
            return bInside != Settings->bInvertFilter;
        };
        ForEachPointInput(Context, [&](const UPCGPointData& Input, TArray<FPCGPoint>& Out, UPCGPointData& Output)
                          {
                              const TArray<FPCGPoint>& Points = Input.GetPoints();
                              const int32 Kept = static_cast<int32>(std::count_if(Points.begin(), Points.end(), Keeps));
                              // An empty input also takes this branch, since 0 equals 0.
                              if (Kept == Points.Num())
                              {
                                  // Every point passes: the output shares the input's points (Out is not used again).
                                  Output.SharePoints(Input);
                                  return;
                              }
                              Out.Reserve(Kept);
                              for (const FPCGPoint& Point : Points)
                              {
                                  if (Keeps(Point)) Out.Add(Point);
                              }
                          });
        return true;
    }
};

// Moves each point by its own random offset, drawn separately per axis between OffsetMin and
// OffsetMax. Rotation, scale and Point.Seed stay as they were, so the seed still reflects where
// the point came from rather than where it ends up.
class FPCGTransformPointsElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGTransformPointsSettings* Settings = Context->GetInputSettings<UPCGTransformPointsSettings>();
        const int32 Seed = Context->GetSeed();
        ForEachPointInput(Context, [&](const UPCGPointData& Input, TArray<FPCGPoint>& Out, UPCGPointData&)
                          {
                              Out.Reserve(Input.GetNumPoints());
                              for (const FPCGPoint& Source : Input.GetPoints())
                              {
                                  FPCGPoint& Point = Out.Add_GetRef(Source);
                                  const FRandomStream Stream(PCGHelpers::ComputeSeed(Seed, Point.Seed));
                                  const FVector& A = Settings->OffsetMin;
                                  const FVector& B = Settings->OffsetMax;
                                  // The three draws come from one stream, so their order is part
                                  // of the result: swapping or adding a draw would move existing
                                  // points. Equal minimum and maximum on an axis give a fixed
                                  // shift there.
                                  const double X = A.X + (B.X - A.X) * Stream.FRand();
                                  const double Y = A.Y + (B.Y - A.Y) * Stream.FRand();
                                  const double Z = A.Z + (B.Z - A.Z) * Stream.FRand();
                                  // The offset is added to the location directly and is not turned
                                  // by the point's rotation.
                                  Point.Transform.SetLocation(Point.Transform.GetLocation() + FVector(X, Y, Z));
                              }
                          });
        return true;
    }
};

// Writes one constant float to a named attribute on every point. The value lives in the output's
// metadata, and a point refers to it through its MetadataEntry.
class FPCGAddAttributeElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGAddAttributeSettings* Settings = Context->GetInputSettings<UPCGAddAttributeSettings>();
        ForEachPointInput(Context, [&](const UPCGPointData& Input, TArray<FPCGPoint>& Out, UPCGPointData& Data)
                          {
                              UPCGMetadata* Metadata = Data.MutableMetadata();
                              FPCGMetadataAttribute<float>* Attribute = Metadata->CreateAttribute<float>(Settings->AttributeName, 0.0f);
                              // No attribute means no value can be written, so the points are
                              // copied across unchanged. The return leaves only the lambda; the
                              // element still reports success.
                              if (!Attribute)
                              {
                                  PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                                                     FString::Printf("Attribute '%s' exists with another type", *Settings->AttributeName.ToString()));
                                  Out = Input.GetPoints();
                                  return;
                              }
                              Out.Reserve(Input.GetNumPoints());
                              for (const FPCGPoint& Source : Input.GetPoints())
                              {
                                  FPCGPoint& Point = Out.Add_GetRef(Source);
                                  // A negative entry marks a point that has no metadata row yet.
                                  // An existing entry is reused, so the point stays tied to the
                                  // row it already refers to.
                                  if (Point.MetadataEntry < 0) Point.MetadataEntry = Metadata->AddEntry();
                                  Attribute->SetValue(Point.MetadataEntry, Settings->Value);
                              }
                          });
        return true;
    }
};

// Returns null in three cases that callers cannot tell apart: no voxel subsystem, no world found
// for the stack, or a world still processing a new state. The gate element answers null by
// waiting, the projection element by passing its input through.
const AVoxelWorld* FindReadyVoxelWorld(const FPCGContext* Context, const UVoxelLayerStack* Stack)
{
    const UVoxelSubsystem* Voxel = UVoxelSubsystem::Get(Context->GetWorld());
    const AVoxelWorld* VoxelWorld = Voxel ? Voxel->FindVoxelWorld(Stack) : nullptr;
    return VoxelWorld && !VoxelWorld->IsProcessingNewState() ? VoxelWorld : nullptr;
}

// Holds back whatever is connected to it until a voxel world is ready, then forwards it untouched.
class FPCGWaitForVoxelWorldElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        // In PCG, returning false means the element has not finished and is to be executed again
        // later. The output is left unset until then.
        if (!FindReadyVoxelWorld(Context, nullptr)) return false;
        Context->OutputData = Context->InputData;
        return true;
    }
};

// Moves points onto the surface of a voxel layer and can tilt them to match it. It does not wait
// for the terrain itself: a world that is still processing leads to the warning path, so a graph
// that depends on the result needs the waiting element upstream.
class FPCGVoxelProjectionElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGVoxelProjectionSettings* Settings = Context->GetInputSettings<UPCGVoxelProjectionSettings>();
        const AVoxelWorld* VoxelWorld = FindReadyVoxelWorld(Context, Settings->Layer.Stack.Get());
        // The shared pointer is held until the function ends, which keeps this terrain alive for
        // all the queries below.
        const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld ? VoxelWorld->GetTerrain() : nullptr;
        // The order of the tests matters, as HasLayer may only be called on a terrain that exists.
        // Returning true after forwarding the input lets the graph go on with unprojected points.
        if (!Terrain || !Terrain->HasLayer(Settings->Layer.Layer.Get()))
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("No voxel terrain with the layer to project on"));
            Context->OutputData = Context->InputData;
            return true;
        }
        const UVoxelLayer* Layer = Settings->Layer.Layer.Get();
        const TArray<const UVoxelMetadata*> NoMetadata;
        ForEachPointInput(Context, [&](const UPCGPointData& Input, TArray<FPCGPoint>& Out, UPCGPointData&)
                          {
                              const TArray<FPCGPoint>& Points = Input.GetPoints();
                              TArray<FVector> Locations;
                              Locations.Reserve(Points.Num());
                              for (const FPCGPoint& Point : Points) Locations.Add(Point.Transform.GetLocation());
                              // All locations go into one query, and results are matched to points
                              // by index, so Locations must keep the order of Points with no entry
                              // skipped. The last argument is non-zero only when rotation is
                              // wanted, the one case in which the normal is read.
                              const FVoxelQueryResults Surfaces = Terrain->Query(Layer, Locations, NoMetadata, Settings->bUpdateRotation ? 10.0 : 0.0);
                              Out.Reserve(Points.Num());
                              for (int32 Index = 0; Index < Points.Num(); ++Index)
                              {
                                  const FVoxelQueryResult& Surface = Surfaces[Index];
                                  FPCGPoint Projected = Points[Index];
                                  Projected.Transform.SetLocation(Surface.Position);
                                  if (Settings->bUpdateRotation)
                                  {
                                      // This replaces the point's rotation instead of adding to
                                      // it, so an earlier yaw is lost. A normal pointing straight
                                      // up gives the identity rotation.
                                      Projected.Transform.SetRotation(FQuat::FindBetweenNormals(FVector(0.0, 0.0, 1.0), Surface.Normal));
                                  }
                                  Out.Add(Projected);
                              }
                          });
        return true;
    }
};
}

// Each call makes a fresh element. The settings are not handed over here, as elements that need
// them fetch them from the context while executing.
FPCGElementPtr UPCGCreatePointsGridSettings::CreateElement() const { return MakeShared<FPCGCreatePointsGridElement>(); }
FPCGElementPtr UPCGDensityNoiseSettings::CreateElement() const { return MakeShared<FPCGDensityNoiseElement>(); }
FPCGElementPtr UPCGDensityFilterSettings::CreateElement() const { return MakeShared<FPCGDensityFilterElement>(); }
FPCGElementPtr UPCGTransformPointsSettings::CreateElement() const { return MakeShared<FPCGTransformPointsElement>(); }
FPCGElementPtr UPCGAddAttributeSettings::CreateElement() const { return MakeShared<FPCGAddAttributeElement>(); }
FPCGElementPtr UPCGWaitForVoxelWorldSettings::CreateElement() const { return MakeShared<FPCGWaitForVoxelWorldElement>(); }
FPCGElementPtr UPCGVoxelProjectionSettings::CreateElement() const { return MakeShared<FPCGVoxelProjectionElement>(); }

// The waiting element copies its input data without looking at it, so its pins accept any type
// rather than just points.
TArray<FPCGPinProperties> UPCGWaitForVoxelWorldSettings::InputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultInputLabel(), EPCGDataType::Any)};
}

TArray<FPCGPinProperties> UPCGWaitForVoxelWorldSettings::OutputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel(), EPCGDataType::Any)};
}

// The registrations below tie a text name to a member and mark it editable. The name is a plain
// string, so renaming a member does not rename its property.
IMPLEMENT_CLASS(UPCGCreatePointsGridSettings)
    .Property("CellSize", &ThisClass::CellSize, CPF_Edit)
    .Property("GridExtents", &ThisClass::GridExtents, CPF_Edit)
    .Property("PointExtent", &ThisClass::PointExtent, CPF_Edit);
IMPLEMENT_CLASS(UPCGDensityNoiseSettings)
    .Property("DensityMin", &ThisClass::DensityMin, CPF_Edit)
    .Property("DensityMax", &ThisClass::DensityMax, CPF_Edit);
IMPLEMENT_CLASS(UPCGDensityFilterSettings)
    .Property("LowerBound", &ThisClass::LowerBound, CPF_Edit)
    .Property("UpperBound", &ThisClass::UpperBound, CPF_Edit)
    .Property("bInvertFilter", &ThisClass::bInvertFilter, CPF_Edit);
IMPLEMENT_CLASS(UPCGTransformPointsSettings)
    .Property("OffsetMin", &ThisClass::OffsetMin, CPF_Edit)
    .Property("OffsetMax", &ThisClass::OffsetMax, CPF_Edit);
IMPLEMENT_CLASS(UPCGAddAttributeSettings)
    .Property("AttributeName", &ThisClass::AttributeName, CPF_Edit)
    .Property("Value", &ThisClass::Value, CPF_Edit);
// No properties are listed because the waiting element reads no settings.
IMPLEMENT_CLASS(UPCGWaitForVoxelWorldSettings);
IMPLEMENT_CLASS(UPCGVoxelProjectionSettings)
    .Property("Layer", &ThisClass::Layer, CPF_Edit)
    .Property("Tolerance", &ThisClass::Tolerance, CPF_Edit)
    .Property("KillDistance", &ThisClass::KillDistance, CPF_Edit)
    .Property("MaxSteps", &ThisClass::MaxSteps, CPF_Edit)
    .Property("bUpdateRotation", &ThisClass::bUpdateRotation, CPF_Edit)
    .Property("bForceDirection", &ThisClass::bForceDirection, CPF_Edit);
