/*
 * Samples fractal Perlin noise at the location of each input point and stores the result in a
 * float attribute or, when no attribute name is set, in the point's density. The element copies
 * metadata and points into new data, so the input stays as it was. FractalNoise sums octaves of
 * PerlinNoise3D, which hashes lattice corners through one shared permutation table. That table is
 * built once from a fixed seed, so a location and settings give the same value on every call.
 */
#include "PCG/PCGNoise3D.h"

#include "Math/RandomStream.h"
#include "Metadata/PCGMetadata.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

#include <array>
#include <cmath>

namespace
{
const FName PointsPin(TEXT("Points"));

// A fixed permutation of 0..255, repeated once so that lookups need no wrap.
const std::array<uint8, 512>& Permutation()
{
    // Built on first use; the language makes the initialisation of a local static thread-safe, and
    // the table is only read afterwards.
    static const std::array<uint8, 512> Table = []
    {
        std::array<uint8, 512> Result{};
        for (int32 Index = 0; Index < 256; ++Index) Result[Index] = static_cast<uint8>(Index);
        const FRandomStream Stream(0x5EED);
        // A Fisher-Yates shuffle: swapping keeps every value 0..255 present exactly once. Changing
        // the seed or the loop order changes all noise output.
        for (int32 Index = 255; Index > 0; --Index) std::swap(Result[Index], Result[Stream.RandRange(0, Index)]);
        for (int32 Index = 0; Index < 256; ++Index) Result[256 + Index] = Result[Index];
        return Result;
    }();
    return Table;
}

double Fade(double T)
{
    // The quintic fade has zero first and second derivatives at 0 and 1, so neighbouring cells
    // join without visible creases. Fade(0.5) is 0.125 * (0.5 * -12 + 10) = 0.5.
    return T * T * T * (T * (T * 6.0 - 15.0) + 10.0);
}

double Gradient(uint8 Hash, double X, double Y, double Z)
{
    // The low four bits choose two of the axes and their signs, which is a dot product with a
    // cube-edge direction without a gradient table. A hash of 12 gives Y + X, and 1 gives -X + Y.
    const int32 H = Hash & 15;
    const double U = H < 8 ? X : Y;
    const double V = H < 4 ? Y : (H == 12 || H == 14 ? X : Z);
    return ((H & 1) == 0 ? U : -U) + ((H & 2) == 0 ? V : -V);
}

class FPCGNoise3DElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const UPCGNoise3DSettings* Settings = Context->GetInputSettings<UPCGNoise3DSettings>();
        if (!Settings) return true;
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(PointsPin))
        {
            const UPCGPointData* Input = Cast<UPCGPointData>(Item.Data);
            if (!Input) continue;
            UPCGPointData* Output = Context->NewData<UPCGPointData>();
            UPCGMetadata* Metadata = Output->MutableMetadata();
            if (!Metadata) continue;
            // Must come before the points are written: they carry entry keys that refer to the
            // rows of the input's metadata.
            Metadata->CopyFrom(*Input->ConstMetadata());
            FPCGMetadataAttribute<float>* Attribute = nullptr;
            if (!Settings->OutputAttribute.IsNone())
            {
                // A null result is reported and drops this input only; the loop goes on with the
                // next one.
                Attribute = Metadata->CreateAttribute<float>(Settings->OutputAttribute, 0.0f);
                if (!Attribute)
                {
                    PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                                       FString::Printf(TEXT("Attribute '%s' exists with another type; the input is skipped"), *Settings->OutputAttribute.ToString()));
                    continue;
                }
            }
            TArray<FPCGPoint> Points = Input->GetPoints();
            for (FPCGPoint& Point : Points)
            {
                const float Value = RZNoise3D::FractalNoise(*Settings, Point.Transform.GetLocation());
                // A negative key means the point has no metadata row yet. Without one of its own,
                // the value could not be stored for this point alone.
                if (Point.MetadataEntry < 0) Point.MetadataEntry = Metadata->AddEntry();
                if (Attribute)
                {
                    Attribute->SetValue(Point.MetadataEntry, Value);
                }
                else
                {
                    Point.Density = Value;
                }
            }
            Output->SetPoints(MoveTemp(Points));
            Context->OutputData.Add(Output, PointsPin, Item.Tags);
        }
        return true;
    }
};
}

namespace RZNoise3D
{
float PerlinNoise3D(const FVector& Location)
{
    const std::array<uint8, 512>& P = Permutation();
    const double FloorX = std::floor(Location.X);
    const double FloorY = std::floor(Location.Y);
    const double FloorZ = std::floor(Location.Z);
    // The lattice repeats every 256 cells; the cast of a huge or non-finite coordinate is kept in range.
    auto Cell = [](double Floor) { return std::isfinite(Floor) ? static_cast<int32>(static_cast<int64>(std::fmod(Floor, 256.0) + 256.0) & 255) : 0; };
    // Cell wraps negatives upwards: -1 becomes 255, and 256 becomes 0. The results lie in 0..255,
    // as the table lookups below require.
    const int32 X = Cell(FloorX);
    const int32 Y = Cell(FloorY);
    const int32 Z = Cell(FloorZ);
    const double FX = Location.X - FloorX;
    const double FY = Location.Y - FloorY;
    const double FZ = Location.Z - FloorZ;
    const double U = Fade(FX);
    const double V = Fade(FY);
    const double W = Fade(FZ);
    // Chained lookups hash the corners of the cell. The largest index is 255 + 255 + 1 = 511, the
    // last slot of the doubled table.
    const int32 A = P[X] + Y;
    const int32 AA = P[A] + Z;
    const int32 AB = P[A + 1] + Z;
    const int32 B = P[X + 1] + Y;
    const int32 BA = P[B] + Z;
    const int32 BB = P[B + 1] + Z;
    // Blends the eight corner gradients along X, then Y, then Z. When all three coordinates are
    // whole numbers, the only corner with weight has zero offsets, so the noise there is 0.
    const double Value = FMath::Lerp(
        FMath::Lerp(FMath::Lerp(Gradient(P[AA], FX, FY, FZ), Gradient(P[BA], FX - 1, FY, FZ), U),
                    FMath::Lerp(Gradient(P[AB], FX, FY - 1, FZ), Gradient(P[BB], FX - 1, FY - 1, FZ), U), V),
        FMath::Lerp(FMath::Lerp(Gradient(P[AA + 1], FX, FY, FZ - 1), Gradient(P[BA + 1], FX - 1, FY, FZ - 1), U),
                    FMath::Lerp(Gradient(P[AB + 1], FX, FY - 1, FZ - 1), Gradient(P[BB + 1], FX - 1, FY - 1, FZ - 1), U), V),
        W);
    return static_cast<float>(FMath::Clamp(Value, -1.0, 1.0));
}

float FractalNoise(const UPCGNoise3DSettings& Settings, const FVector& Location)
{
    // Settings are forced into a usable range here: at least one octave, a positive scale so that
    // the division holds, and a frequency that does not fall from octave to octave.
    const int32 Octaves = FMath::Max(Settings.Octaves, 1);
    const double Scale = 1.0 / FMath::Max(static_cast<double>(Settings.NoiseScale), 0.0001);
    const float Persistence = FMath::Clamp(Settings.Persistence, 0.0f, 1.0f);
    const float Lacunarity = FMath::Max(Settings.Lacunarity, 1.0f);
    float Sum = 0.0f;
    float Amplitude = 1.0f;
    float Total = 0.0f;
    float Frequency = 1.0f;
    for (int32 Octave = 0; Octave < Octaves; ++Octave)
    {
        Sum += PerlinNoise3D(Location * (Scale * Frequency)) * Amplitude;
        Total += Amplitude;
        Amplitude *= Persistence;
        Frequency *= Lacunarity;
    }
    // Dividing by the summed amplitudes keeps the result within [-1, 1] whatever the octave count.
    // Three octaves at persistence 0.5 have a Total of 1 + 0.5 + 0.25 = 1.75.
    return Total > 0.0001f ? Sum / Total : Sum;
}
}

TArray<FPCGPinProperties> UPCGNoise3DSettings::InputPinProperties() const
{
    return {FPCGPinProperties(PointsPin, EPCGDataType::Point)};
}

TArray<FPCGPinProperties> UPCGNoise3DSettings::OutputPinProperties() const
{
    return {FPCGPinProperties(PointsPin, EPCGDataType::Point)};
}

FPCGElementPtr UPCGNoise3DSettings::CreateElement() const
{
    return MakeShared<FPCGNoise3DElement>();
}

IMPLEMENT_CLASS(UPCGNoise3DSettings)
    .Property("NoiseScale", &ThisClass::NoiseScale, CPF_Edit)
    .Property("Octaves", &ThisClass::Octaves, CPF_Edit)
    .Property("Persistence", &ThisClass::Persistence, CPF_Edit)
    .Property("Lacunarity", &ThisClass::Lacunarity, CPF_Edit)
    .Property("OutputAttribute", &ThisClass::OutputAttribute, CPF_Edit);
