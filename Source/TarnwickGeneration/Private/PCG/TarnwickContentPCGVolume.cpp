/*
 * Loads the volume's PCG graph from a content file once its components are initialised, and leaves
 * the start of generation to an explicit request.
 */
#include "PCG/TarnwickContentPCGVolume.h"

#include "PCGComponent.h"
#include "PCGGraph.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

ATarnwickContentPCGVolume::ATarnwickContentPCGVolume()
{
    // An on-load component would start generating on its own once play begins.
    PCGComponent->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
}

void ATarnwickContentPCGVolume::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Without a file name the component keeps whatever graph it has; a failed load below does the
    // same, after logging the reason.
    if (!PCGComponent || GraphFile.IsEmpty()) return;
    FString Error;
    UPCGGraph* Graph = UPCGGraph::LoadFromContentFile(GraphFile, PCGComponent, Error);
    if (!Graph)
    {
        UE_LOG(LogTarnwick, Error, TEXT("PCG volume '%s': the graph '%s' could not be loaded: %s"), *GetName(), *GraphFile, *Error);
        return;
    }
    PCGComponent->SetGraph(Graph);
}

IMPLEMENT_CLASS(ATarnwickContentPCGVolume)
    .Property("GraphFile", &ThisClass::GraphFile, CPF_Edit);
