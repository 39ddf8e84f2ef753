#pragma once

#include "CoreMinimal.h"
#include "PCGVolume.h"

// A generation volume placed by a map document: its component runs the graph of a graph document
// of the content folder and generates only when asked (the world-generation tasks start it). The
// graph is read when the volume is spawned; a path that leaves the content folder, or a document
// that is not a valid graph, leaves the component without a graph and is logged as an error.
class ATarnwickContentPCGVolume : public APCGVolume
{
    DECLARE_CLASS(ATarnwickContentPCGVolume, APCGVolume)

public:
    ATarnwickContentPCGVolume();

    // The graph document, relative to the content folder ("PCG/WorldGeneration.json").
    FString GraphFile;

    void PostInitializeComponents() override;
};
