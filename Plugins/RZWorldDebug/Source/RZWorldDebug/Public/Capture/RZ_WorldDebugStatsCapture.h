#pragma once

// The statistics capture of one world: at most once a second it copies every registered table
// template, runs the providers once more over the whole world with a record counter in place of
// the frame's observations, runs the tables' builders, the resource providers and the content
// statistics, and keeps the result; every captured frame receives a copy of the last result.
// Game thread only.

#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Subsystems/WorldSubsystem.h"

struct FRZ_WorldDebugFrame;

class URZ_WorldDebugStatsCapture : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_WorldDebugStatsCapture, UWorldSubsystem)

public:
    URZ_WorldDebugStatsCapture() = default;
    ~URZ_WorldDebugStatsCapture() override;
    // The worlds of the capture services: game worlds and the editor world, while the debugger is enabled.
    bool ShouldCreateSubsystem(UObject* Outer) const override;

    // Rebuilds when the query asks for statistics and a second has passed since the last rebuild
    // (or none ran); then the frame's Stats become a copy of the last tables, and a selected
    // statistics row that no observation stands for is added as one observation.
    void CaptureStats(FRZ_WorldDebugFrame& Frame);

    double GetLastStatsTime() const { return LastStatsTime; }
    const TArray<FRZ_WorldDebugStatGroup>& GetTables() const { return Tables; }

private:
    void Rebuild(FRZ_WorldDebugFrame& Frame);

    double LastStatsTime = 0.0;
    TArray<FRZ_WorldDebugStatGroup> Tables;
};
